// A pseudo-terminal of 80 x 25 as the console, its output read away as a terminal
// would so that no write ever blocks. The terminal back end writes to it; keys come
// from the terminal, or from the test script after TakeKeysFromScript().
#pragma once

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "platform/console.h"
#include "platform/terminal_console.h"

struct Pty {
    int master = -1;
    int slave = -1;
    std::atomic<bool> stop{false};
    std::thread reader;

    Pty() {
        setenv("TERM", "xterm-256color", 1);
        unsetenv("NO_COLOR");
        winsize size{.ws_row = 25, .ws_col = 80, .ws_xpixel = 0, .ws_ypixel = 0};
        if (openpty(&master, &slave, nullptr, nullptr, &size) != 0 ||
            !InstallTerminalConsoleOn(slave, slave)) {
            std::abort();
        }
        reader = std::thread([this] {
            char buffer[65536];
            pollfd wait{.fd = master, .events = POLLIN, .revents = 0};
            while (!stop) {
                if (poll(&wait, 1, 10) > 0 && read(master, buffer, sizeof buffer) <= 0) {
                    break;
                }
            }
        });
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    ~Pty() {
        console.shutDown();
        InstallTestConsole();
        stop = true;
        reader.join();
        close(slave);
        close(master);
    }

    // Keys from the test script, presentation still on the terminal.
    static void TakeKeysFromScript() {
        const ConsoleBackEnd terminal = console;
        InstallTestConsole({}, 3);
        console.displayMode = terminal.displayMode;
        console.present = terminal.present;
        console.shutDown = terminal.shutDown;
    }
};
