// A program in a fresh process on its own pseudo-terminal of 80 x 25 (TERM
// xterm-256color, colours on), in a given folder: its start, its output read until
// the terminal rests, and its end by its quit keys.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

struct TerminalChild {
    pid_t pid = -1;
    int master = -1;  // non-blocking: the terminal side
};

// Starts argv in `folder`; pid < 0 when the terminal could not be made.
inline TerminalChild StartOnTerminal(const std::vector<std::string>& argv, const std::string& folder) {
    TerminalChild child;
    winsize size{.ws_row = 25, .ws_col = 80, .ws_xpixel = 0, .ws_ypixel = 0};
    child.pid = forkpty(&child.master, nullptr, nullptr, &size);
    if (child.pid == 0) {
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        setenv("TERM", "xterm-256color", 1);
        unsetenv("NO_COLOR");
        if (chdir(folder.c_str()) != 0) {
            _exit(127);
        }
        execv(args[0], args.data());
        _exit(127);
    }
    if (child.pid > 0) {
        fcntl(child.master, F_SETFL, fcntl(child.master, F_GETFL) | O_NONBLOCK);
    }
    return child;
}

// Reads the terminal until its output has rested for quietMs; the time of the last
// byte read (`since` when nothing came). The bytes are added to `output` if given.
inline std::chrono::steady_clock::time_point LastOutput(int master,
                                                        std::chrono::steady_clock::time_point since,
                                                        int quietMs, std::string* output = nullptr) {
    auto last = since;
    char buffer[65536];
    pollfd wait{.fd = master, .events = POLLIN, .revents = 0};
    while (poll(&wait, 1, quietMs) > 0) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        last = std::chrono::steady_clock::now();
        if (output != nullptr) {
            output->append(buffer, static_cast<std::size_t>(n));
        }
    }
    return last;
}

// Nanoseconds the child has run on a processor so far (the scheduler's count);
// 0 when it cannot be read.
inline long long ChildCpuNanoseconds(const TerminalChild& child) {
    std::ifstream stat("/proc/" + std::to_string(child.pid) + "/schedstat");
    long long nanoseconds = 0;
    stat >> nanoseconds;
    return nanoseconds;
}

// Ends the child with its quit keys, by SIGKILL when it has not ended after
// endWaitMs; closes the terminal. Its peak resident memory in kilobytes.
inline long EndChild(TerminalChild& child, const std::string& quitKeys, int endWaitMs = 2000) {
    (void)!write(child.master, quitKeys.data(), quitKeys.size());
    rusage usage{};
    int status = 0;
    bool ended = false;
    for (int waited = 0; waited < endWaitMs && !ended; waited += 10) {
        char buffer[4096];
        while (read(child.master, buffer, sizeof buffer) > 0) {
        }
        ended = wait4(child.pid, &status, WNOHANG, &usage) == child.pid;
        if (!ended) {
            usleep(10000);
        }
    }
    if (!ended) {
        kill(child.pid, SIGKILL);
        wait4(child.pid, &status, 0, &usage);
    }
    close(child.master);
    child = {};
    return usage.ru_maxrss;
}
