// The terminal back end on a pseudo-terminal: what it sends for a presentation,
// the restore, a too small window, and keys read from the terminal.
#include "platform/terminal_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/signals.h"

namespace {

class TerminalConsole : public testing::Test {
protected:
    int master = -1;
    int slave = -1;
    termios before{};

    void SetUp() override {
        setenv("TERM", "xterm-256color", 1);
        unsetenv("NO_COLOR");
        unsetenv("ESCDELAY");
        winsize size{.ws_row = 25, .ws_col = 80, .ws_xpixel = 0, .ws_ypixel = 0};
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
        ASSERT_EQ(tcgetattr(slave, &before), 0);
        ResetConsoleGrid();
        ResetSignals();
    }
    void TearDown() override {
        RestoreTerminalConsole();
        InstallTestConsole();
        close(slave);
        close(master);
    }
    void Install() {
        ASSERT_TRUE(InstallTerminalConsoleOn(slave, slave));
        Drain();
    }
    // Everything the terminal has been sent so far.
    std::string Drain() {
        std::string text;
        char buffer[4096];
        pollfd wait{.fd = master, .events = POLLIN, .revents = 0};
        while (poll(&wait, 1, 20) > 0) {
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            text.append(buffer, static_cast<std::size_t>(n));
        }
        return text;
    }
    void Type(std::string_view bytes) {
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void PutText(int column, int row, std::string_view cp437, std::uint8_t attr) {
        for (std::size_t i = 0; i < cp437.size(); ++i) {
            PutGridCell(column + static_cast<int>(i), row, static_cast<std::uint8_t>(cp437[i]), attr);
        }
    }
    void Resize(unsigned short rows, unsigned short columns) {
        winsize size{.ws_row = rows, .ws_col = columns, .ws_xpixel = 0, .ws_ypixel = 0};
        ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
        resizePending = 1;
    }
};

TEST_F(TerminalConsole, NotATerminalIsRefused) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    EXPECT_FALSE(InstallTerminalConsoleOn(pipeFds[0], pipeFds[1]));
    EXPECT_FALSE(TerminalConsoleActive());
    close(pipeFds[0]);
    close(pipeFds[1]);
}

TEST_F(TerminalConsole, FirstScreenIsOneWriteWithUnicodeGlyphs) {
    Install();
    PutText(0, 0, "╔═ Größe ═╗"_cp437, 0x1E);  // yellow on blue
    PutGridCell(0, 1, 0x10, 7);                // ►, a graphic below 32
    PutGridCell(1, 1, 0x00, 7);                // 0 shows as a blank
    const TerminalOutputStats start = terminalOutputStats;
    PresentConsole();
    const std::string sent = Drain();
    EXPECT_EQ(terminalOutputStats.writes - start.writes, 1);
    EXPECT_EQ(static_cast<long>(sent.size()), terminalOutputStats.lastBytes);
    EXPECT_NE(sent.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(sent.find("\x1b[0;93;44m╔═ Größe ═╗"), std::string::npos) << sent;
    // The blank after it is sent as a blank or erased with the rest of the row.
    EXPECT_TRUE(sent.find("► ") != std::string::npos || sent.find("►\x1b[K") != std::string::npos) << sent;
    EXPECT_EQ(sent.find('\0'), std::string::npos);
    EXPECT_EQ(sent.find("\x1b[?1049h"), std::string::npos);  // no alternate screen
}

TEST_F(TerminalConsole, OnlyChangedCellsAreSent) {
    Install();
    PutText(0, 0, "Tabelle"_cp437, 7);
    PresentConsole();
    Drain();
    const TerminalOutputStats start = terminalOutputStats;
    PresentConsole();  // nothing changed: nothing sent
    EXPECT_EQ(terminalOutputStats.writes, start.writes);
    EXPECT_EQ(Drain(), "");

    PutGridCell(4, 2, 0x84, 0x70);  // ä, black on grey
    PresentConsole();
    const std::string sent = Drain();
    EXPECT_EQ(terminalOutputStats.writes - start.writes, 1);
    // Position, the colours that differ from those in effect, the glyph.
    EXPECT_NE(sent.find("\x1b[3;5H\x1b[30;47mä"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("Tabelle"), std::string::npos);
    EXPECT_LT(sent.size(), 48u);
}

TEST_F(TerminalConsole, CursorMoveAndShape) {
    Install();
    PresentConsole();
    Drain();
    consoleGrid.cursorColumn = 9;
    consoleGrid.cursorRow = 4;
    PresentConsole();
    const std::string moved = Drain();
    EXPECT_EQ(moved, "\x1b[5;10H");

    consoleGrid.cursorStart = 32;  // hidden
    PresentConsole();
    EXPECT_EQ(Drain(), "\x1b[?25l");
    PutGridCell(0, 0, 'x', 7);  // drawing keeps it hidden
    PresentConsole();
    EXPECT_EQ(Drain().find("\x1b[?25h"), std::string::npos);

    consoleGrid.cursorStart = 11;
    consoleGrid.cursorColumn = 80;  // one past the window, as PutString leaves it
    PresentConsole();
    const std::string shown = Drain();
    EXPECT_NE(shown.find("\x1b[5;80H"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\x1b[?25h"), std::string::npos);
}

TEST_F(TerminalConsole, LastColumnDoesNotLeaveTheCursorGuessing) {
    Install();
    PresentConsole();
    Drain();
    PutGridCell(79, 0, 'a', 7);
    PutGridCell(0, 1, 'b', 7);
    PresentConsole();
    const std::string sent = Drain();
    // After the last column the terminal's cursor is pending a wrap; the next
    // cell is reached by carriage return and line feed, never by the wrap.
    EXPECT_NE(sent.find("a\r\nb"), std::string::npos) << sent;
}

TEST_F(TerminalConsole, RestoreGivesTheTerminalBackOnce) {
    Install();
    termios raw{};
    tcgetattr(slave, &raw);
    EXPECT_EQ(raw.c_lflag & ICANON, 0u);
    EXPECT_EQ(raw.c_lflag & ECHO, 0u);
    EXPECT_EQ(raw.c_iflag & IXON, 0u);  // Ctrl+S and Ctrl+Q are keys
    PresentConsole();
    Drain();

    RestoreTerminalConsole();
    termios after{};
    tcgetattr(slave, &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(Drain(), "\x1b[0m\x1b[?25h\x1b[25;1H");
    EXPECT_FALSE(TerminalConsoleActive());
    RestoreTerminalConsole();
    EXPECT_EQ(Drain(), "");

    ResumeTerminalConsole();  // taken again: everything is redrawn
    EXPECT_TRUE(TerminalConsoleActive());
    PresentConsole();
    EXPECT_NE(Drain().find("\x1b[2J"), std::string::npos);
}

TEST_F(TerminalConsole, ShutDownPresentsTheLastScreenFirst) {
    Install();
    PresentConsole();
    Drain();
    PutText(2, 0, "8.31451 J/K/mol$"_cp437, 7);
    console.shutDown();
    const std::string sent = Drain();
    const std::size_t text = sent.find("8.31451 J/K/mol$");
    ASSERT_NE(text, std::string::npos) << sent;
    EXPECT_GT(sent.find("\x1b[?25h"), text);
    EXPECT_FALSE(TerminalConsoleActive());
}

TEST_F(TerminalConsole, TooSmallShowsANoticeUntilLargeEnough) {
    Install();
    PutText(0, 0, "Inhalt"_cp437, 7);
    Resize(20, 40);
    PresentConsole();
    const std::string small = Drain();
    EXPECT_NE(small.find("Fenster zu klein"), std::string::npos) << small;
    EXPECT_EQ(small.find("Inhalt"), std::string::npos);
    EXPECT_EQ(small.find("\x1b[41"), std::string::npos);  // nothing beyond 40 columns
    PresentConsole();
    EXPECT_EQ(Drain(), "");  // the notice is sent once

    Resize(30, 100);
    PresentConsole();
    const std::string large = Drain();
    EXPECT_NE(large.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(large.find("Inhalt"), std::string::npos);
    RestoreTerminalConsole();
    EXPECT_EQ(Drain(), "\x1b[0m\x1b[?25h\x1b[26;1H");  // below the grid
}

TEST_F(TerminalConsole, KeysTypedWhileTooSmallAreDroppedWithTheBell) {
    Install();
    Type("a");  // typed while the screen could be seen: it waits
    EXPECT_TRUE(console.keyPressed());
    Resize(20, 70);
    PresentConsole();
    const std::string notice = Drain();
    EXPECT_NE(notice.find("Fenster zu klein"), std::string::npos) << notice;
    EXPECT_NE(notice.find("Strg+C beendet das Programm."), std::string::npos) << notice;
    Type("9\r\x1b[20~");
    EXPECT_FALSE(console.keyPressed());
    EXPECT_EQ(Drain(), "\a");
    Resize(25, 80);
    PresentConsole();
    Drain();
    EXPECT_TRUE(console.keyPressed());
    EXPECT_EQ(console.readKey(), CharKey('a'));
    EXPECT_FALSE(console.keyPressed());
    Type("x");
    EXPECT_EQ(console.readKey(), CharKey('x'));
}

// Thirty F9s in one write while the program takes longer than the Esc delay for
// each key: the sequence cut between two reads still counts as F9.
TEST_F(TerminalConsole, TypedAheadSequencesSurviveASlowProgram) {
    Install();
    std::string burst;
    for (int i = 0; i < 30; ++i) {
        burst += "\x1b[20~";
    }
    Type(burst);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(console.readKey(), ExtKey(ScanCode::F9));
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    EXPECT_FALSE(console.keyPressed());
}

TEST_F(TerminalConsole, DisplayModeFollowsNoColor) {
    Install();
    EXPECT_EQ(console.displayMode(), 3);
    RestoreTerminalConsole();
    setenv("NO_COLOR", "1", 1);
    Install();
    EXPECT_EQ(console.displayMode(), 7);
    unsetenv("NO_COLOR");
    RestoreTerminalConsole();
    setenv("TERM", "dumb", 1);  // a terminal without colours
    Install();
    EXPECT_EQ(console.displayMode(), 7);
}

TEST_F(TerminalConsole, KeysFromTheTerminal) {
    Install();
    EXPECT_FALSE(console.keyPressed());
    Type("\x1b[1;5H\xc3\xa4\r");
    EXPECT_TRUE(console.keyPressed());
    EXPECT_EQ(console.readKey(), ExtKey(ScanCode::CtrlHome));
    EXPECT_EQ(console.readKey(), CharKey(0x84));
    EXPECT_EQ(console.readKey(), CharKey(KeyChar::Enter));
    Type("\x1b");  // a lone Esc comes after the delay
    EXPECT_EQ(console.readKey(), CharKey(KeyChar::Esc));
}

// A loop asking after every small step looks at the terminal only a few times per
// tick, yet a key typed later is still seen within a few milliseconds.
TEST_F(TerminalConsole, AKeyTypedAfterABurstOfChecksIsSeen) {
    Install();
    for (int i = 0; i < 10000; ++i) {
        ASSERT_FALSE(console.keyPressed());
    }
    Type("a");
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_TRUE(console.keyPressed());
    EXPECT_EQ(console.readKey(), CharKey('a'));
}

// Asking whether a key waits sends nothing: keys typed ahead are handled before
// the screen is presented again, and the read that finds none presents it.
TEST_F(TerminalConsole, KeysWaitingComeBeforeThePresentation) {
    Install();
    PresentConsole();
    Drain();
    Type("ab");
    PutText(0, 0, "neu"_cp437, 7);
    EXPECT_TRUE(console.keyPressed());
    EXPECT_EQ(console.readKey(), CharKey('a'));
    EXPECT_EQ(console.readKey(), CharKey('b'));
    EXPECT_EQ(Drain(), "");
    const pthread_t reader = pthread_self();
    std::thread interrupter([reader] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pthread_kill(reader, SIGINT);
    });
    breakPending = 0;
    EXPECT_EQ(console.readKey(), (PcKey{0, 0}));  // none waits: the screen goes out first
    interrupter.join();
    breakPending = 0;
    EXPECT_NE(Drain().find("neu"), std::string::npos);
}

TEST_F(TerminalConsole, MissingCharacterBeeps) {
    Install();
    PresentConsole();
    Drain();
    Type("\xe2\x82\xac");  // the euro sign is not in code page 437
    EXPECT_FALSE(console.keyPressed());
    EXPECT_EQ(Drain(), "\a");
}

TEST_F(TerminalConsole, InterruptDuringAKeyWaitIsTheBreak) {
    Install();
    breakPending = 0;
    const pthread_t reader = pthread_self();
    std::thread interrupter([reader] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pthread_kill(reader, SIGINT);
    });
    const PcKey key = console.readKey();
    interrupter.join();
    EXPECT_EQ(key, (PcKey{0, 0}));
    EXPECT_EQ(breakPending, 1);
    breakPending = 0;
}

struct SgrCase {
    std::uint8_t attr;
    int mode;
    int colours;
    const char* expected;
};

TEST(AttributeSgr, ColourAndMonochromeRendering) {
    const SgrCase cases[] = {
        {.attr = 0x07, .mode = 3, .colours = 256, .expected = "\x1b[0;37;40m"},
        {.attr = 0x1E, .mode = 3, .colours = 256, .expected = "\x1b[0;93;44m"},  // yellow on blue
        {.attr = 0x41, .mode = 3, .colours = 256, .expected = "\x1b[0;34;41m"},  // blue on red
        {.attr = 0x36, .mode = 3, .colours = 256, .expected = "\x1b[0;33;46m"},  // brown on cyan
        {.attr = 0x5D, .mode = 3, .colours = 16, .expected = "\x1b[0;95;45m"},
        {.attr = 0x8C, .mode = 3, .colours = 256, .expected = "\x1b[0;5;91;40m"},  // blinking
        {.attr = 0x1E, .mode = 3, .colours = 8, .expected = "\x1b[0;1;33;44m"},    // bright as bold
        {.attr = 0x07, .mode = 7, .colours = 0, .expected = "\x1b[0m"},
        {.attr = 0x0F, .mode = 7, .colours = 0, .expected = "\x1b[0;1m"},
        {.attr = 0x70, .mode = 7, .colours = 0, .expected = "\x1b[0;7m"},
        {.attr = 0x01, .mode = 7, .colours = 0, .expected = "\x1b[0;4m"},
        {.attr = 0x09, .mode = 7, .colours = 0, .expected = "\x1b[0;1;4m"},
        {.attr = 0x71, .mode = 7, .colours = 0, .expected = "\x1b[0;7m"},  // underline only on black
        {.attr = 0xF0, .mode = 7, .colours = 256, .expected = "\x1b[0;5;7m"},
    };
    for (const SgrCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "attr " << int{c.attr} << " mode " << c.mode << " colours " << c.colours);
        EXPECT_EQ(AttributeSgr(c.attr, c.mode, c.colours), c.expected);
    }
}

}  // namespace

// The shell had the terminal while the program was stopped: on continuing, raw mode
// and the whole screen come back.
TEST_F(TerminalConsole, ContinueTakesRawModeAndTheWholeScreenBack) {
    Install();
    PutText(0, 0, "Zelle", 0x07);
    console.present();
    Drain();
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &before), 0);  // the shell's cooked mode
    continuePending = 1;
    console.present();
    const std::string sent = Drain();
    EXPECT_NE(sent.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(sent.find("Zelle"), std::string::npos);
    termios now{};
    ASSERT_EQ(tcgetattr(slave, &now), 0);
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(continuePending, 0);
}

bool hungUp = false;
bool RecordHangUp(int signalNumber) {
    hungUp = signalNumber == SIGHUP;
    return true;
}

// A terminal that is gone ends the input: that is the hang-up, even where SIGHUP
// is blocked and would never arrive.
TEST_F(TerminalConsole, EndOfInputIsTheHangUpWithSigHupBlocked) {
    sigset_t hup;
    sigset_t before;
    sigemptyset(&hup);
    sigaddset(&hup, SIGHUP);
    ASSERT_EQ(sigprocmask(SIG_BLOCK, &hup, &before), 0);
    hungUp = false;
    SetAbnormalEndHook(RecordHangUp);
    Install();
    close(master);
    master = -1;
    EXPECT_EQ(console.readKey(), (PcKey{0, 0}));
    EXPECT_TRUE(hungUp);
    EXPECT_EQ(abnormalEndSignal, SIGHUP);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}
