// Terminal back end: raw mode with termios, the grid diffed against what the
// terminal shows, each presentation built in one buffer and sent with one write.
// Only the colour count comes from terminfo; the bytes are our own.
#include "platform/terminal_console.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/signals.h"
#include "platform/terminal_output.h"

TerminalOutputStats terminalOutputStats;

namespace {

constexpr auto tooSmallNotice = "Fenster zu klein: bitte mindestens 80 x 25 Zeichen"_cp437;
constexpr auto endWhileTooSmallNotice = "Strg+C beendet das Programm."_cp437;

constexpr int keyRingSize = 256;
constexpr int restoreCapacity = 64;
constexpr int looksPerTick = 4;

struct TerminalState {
    int inFd = -1;
    int outFd = -1;
    volatile std::sig_atomic_t rawActive = 0;
    // Set when a stop gave the terminal back; the continue takes it again.
    volatile std::sig_atomic_t heldBeforeStop = 0;
    bool atExitRegistered = false;
    termios saved{};
    TerminalAbilities abilities;
    int rows = screenRows;
    int columns = screenColumns;
    // What the terminal shows now.
    bool shownValid = false;  // false: the next presentation clears and redraws everything
    bool noticeShown = false;
    TerminalModel model;
    // Keys decoded but not yet read.
    KeyDecoder decoder;
    PcKey ring[keyRingSize];
    int ringHead = 0;
    int ringCount = 0;
    int keysBeforeNotice = 0;  // keys typed before the notice came; later ones are dropped
    bool inputClosed = false;
    // The cursor as last presented: with no cell changed either, nothing to send.
    int presentedColumn = -1;
    int presentedRow = -1;
    std::uint8_t presentedStart = 0;
    std::uint8_t presentedEnd = 0;
    // Looks at the terminal by the key check in the current tick of the coarse clock.
    std::int64_t lookTick = -1;
    int looksThisTick = 0;
    // Sent by RestoreTerminalConsole; built beforehand, as a signal handler may send it.
    char restore[restoreCapacity] = {};
    int restoreLength = 0;
};
TerminalState term;

TerminalBytes output;

void Append(const char* text) {
    const int length = static_cast<int>(std::strlen(text));
    if (output.length + length <= terminalOutputCapacity) {
        std::memcpy(output.bytes + output.length, text, static_cast<std::size_t>(length));
        output.length += length;
    }
}

// Sends the buffer with one write (more only when the terminal takes it in parts).
void Flush() {
    if (output.length == 0) {
        return;
    }
    int sent = 0;
    long writes = 0;
    while (sent < output.length) {
        const ssize_t n =
            write(term.outFd, output.bytes + sent, static_cast<std::size_t>(output.length - sent));
        ++writes;
        if (n > 0) {
            sent += static_cast<int>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd wait{.fd = term.outFd, .events = POLLOUT, .revents = 0};
            poll(&wait, 1, 100);
        } else if (!(n < 0 && errno == EINTR)) {
            break;  // the terminal is gone; nothing to show it on
        }
    }
    ++terminalOutputStats.presentations;
    terminalOutputStats.writes += writes;
    terminalOutputStats.bytes += output.length;
    terminalOutputStats.lastBytes = output.length;
    output.length = 0;
}

void BuildRestoreSequence() {
    // The cursor goes to the first row below the grid, or to its last row on a
    // terminal of exactly 25 rows, so the last screen stays in view.
    const int row = term.rows > screenRows ? screenRows + 1 : (term.rows < 1 ? 1 : term.rows);
    char* p = term.restore;
    const auto put = [&](const char* text) {
        while (*text != '\0' && p < term.restore + restoreCapacity - 1) {
            *p++ = *text++;
        }
    };
    put("\x1b[0m\x1b[?25h\x1b[");
    char digits[4] = {static_cast<char>('0' + row / 10), static_cast<char>('0' + row % 10), '\0', '\0'};
    put(row >= 10 ? digits : digits + 1);
    put(";1H");
    term.restoreLength = static_cast<int>(p - term.restore);
}

void QuerySize() {
    winsize size{};
    if (ioctl(term.outFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        term.rows = size.ws_row;
        term.columns = size.ws_col;
    } else {
        term.rows = screenRows;
        term.columns = screenColumns;
    }
    BuildRestoreSequence();
}

bool TooSmall() { return term.rows < screenRows || term.columns < screenColumns; }

void ForgetTerminalState() {
    term.shownValid = false;
    ForgetTerminalModel(term.model);
}

void AppendNoticeLine(std::string_view text) {
    const int length = static_cast<int>(text.size());
    for (int i = 0; i < length && i < term.columns; ++i) {
        AppendGlyphBytes(output, static_cast<std::uint8_t>(text[i]));
    }
}

void PresentNotice() {
    if (term.noticeShown || term.rawActive == 0) {
        return;
    }
    Append("\x1b[0m\x1b[H\x1b[2J");
    AppendNoticeLine(tooSmallNotice);
    if (term.rows > 1) {
        Append("\x1b[2;1H");
        AppendNoticeLine(endWhileTooSmallNotice);
    }
    Flush();
    term.noticeShown = true;
    term.keysBeforeNotice = term.ringCount;
    ForgetTerminalState();
}

void EnterRawMode();

// After a stop the shell has had the terminal: raw mode, the size and the whole
// screen are taken back, as after a resize. A SIGSTOP gave nothing back, but the
// shell may have changed the modes all the same.
void TakeBackAfterContinue() {
    if (continuePending == 0) {
        return;
    }
    continuePending = 0;
    if (term.rawActive == 0 && term.heldBeforeStop == 0) {
        return;  // the terminal was not ours when the program stopped
    }
    term.heldBeforeStop = 0;
    QuerySize();
    ForgetTerminalState();
    term.noticeShown = false;
    EnterRawMode();
}

// Takes a resize or a continue into account; true while the window is too small
// for the grid.
bool WindowTooSmall() {
    TakeBackAfterContinue();
    if (resizePending != 0) {
        resizePending = 0;
        QuerySize();
        ForgetTerminalState();
        term.noticeShown = false;
    }
    return TooSmall();
}

// True when the terminal shows the grid as it is: no cell and no cursor changed
// since the last presentation.
bool NothingToPresent() {
    return term.shownValid && !consoleGrid.cellsChanged && consoleGrid.cursorColumn == term.presentedColumn &&
           consoleGrid.cursorRow == term.presentedRow && consoleGrid.cursorStart == term.presentedStart &&
           consoleGrid.cursorEnd == term.presentedEnd;
}

void PresentTerminal() {
    if (term.rawActive == 0) {
        return;
    }
    if (WindowTooSmall()) {
        PresentNotice();
        return;
    }
    term.noticeShown = false;
    if (NothingToPresent()) {
        return;
    }
    if (!term.shownValid) {
        Append("\x1b[0m\x1b[H\x1b[2J");
        ForgetTerminalState();
        term.model.cursorKnown = true;  // at home after the clear
        term.model.cursorRow = 0;
        term.model.cursorColumn = 0;
    }
    AppendGridChanges(term.model, term.abilities, consoleGrid, output);
    term.shownValid = true;
    consoleGrid.cellsChanged = false;
    term.presentedColumn = consoleGrid.cursorColumn;
    term.presentedRow = consoleGrid.cursorRow;
    term.presentedStart = consoleGrid.cursorStart;
    term.presentedEnd = consoleGrid.cursorEnd;
    Flush();
}

void EnterRawMode() {
    termios raw = term.saved;
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    // Ctrl+C stays a signal so a long calculation hears the break at once; the
    // quit and suspend keys become ordinary keys. Typed-ahead keys survive the break.
    raw.c_lflag |= ISIG | NOFLSH;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(term.inFd, TCSAFLUSH, &raw);
    term.rawActive = 1;
}

// Ring of decoded keys.
void PushKey(PcKey key) {
    if (term.ringCount == keyRingSize) {
        return;  // reading stops before the ring can fill
    }
    term.ring[(term.ringHead + term.ringCount) % keyRingSize] = key;
    ++term.ringCount;
}

PcKey PopKey() {
    const PcKey key = term.ring[term.ringHead];
    term.ringHead = (term.ringHead + 1) % keyRingSize;
    --term.ringCount;
    return key;
}

void WriteBell() {
    const char bell = KeyChar::Bell;
    [[maybe_unused]] const ssize_t n = write(term.outFd, &bell, 1);
}

void TakeDecoded(const DecodedKey* keys, int count) {
    for (int i = 0; i < count; ++i) {
        switch (keys[i].kind) {
            case DecodedKind::Key:
                PushKey(keys[i].key);
                break;
            case DecodedKind::Beep:
                WriteBell();
                break;
            case DecodedKind::Break:
                breakPending = 1;
                break;
        }
    }
}

void ExpireDecoder() {
    DecodedKey keys[keyDecoderMaxOutput];
    TakeDecoded(keys, ExpireKeyDecoder(term.decoder, MonotonicMs(), keys));
}

// Waits up to timeoutMs (-1: without limit) for input and decodes what came.
// Returns false when interrupted by a signal: a signal that comes just before the
// wait ends it too, through the signals' wake pipe.
bool ReadInput(int timeoutMs) {
    pollfd waits[2] = {{.fd = term.inFd, .events = POLLIN, .revents = 0},
                       {.fd = SignalWakeFd(), .events = POLLIN, .revents = 0}};
    const int ready = poll(waits, waits[1].fd >= 0 ? 2 : 1, timeoutMs);
    if (ready < 0) {
        return errno != EINTR;
    }
    if (ready == 0) {
        ExpireDecoder();
        return true;
    }
    if (waits[1].revents != 0) {
        DrainSignalWake();
        if (waits[0].revents == 0) {
            return false;
        }
    }
    constexpr int readSize = 64;
    std::uint8_t bytes[readSize];
    const int room = (keyRingSize - term.ringCount) / keyDecoderMaxOutput;
    const int want = room < readSize ? room : readSize;
    if (want <= 0) {
        return true;
    }
    const ssize_t n = read(term.inFd, bytes, static_cast<std::size_t>(want));
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        term.inputClosed = true;
        return true;
    }
    if (n < 0) {
        return true;
    }
    // A read that filled the buffer may have left more waiting.
    const bool drained = n < want;
    DecodedKey keys[readSize * keyDecoderMaxOutput];
    TakeDecoded(keys, FeedKeyRead(term.decoder, bytes, static_cast<int>(n), drained, MonotonicMs(), keys));
    return true;
}

// Keys that come while the notice covers the screen would act unseen: they are
// dropped with the bell. The break ends the program then, as the notice says,
// the way a hang-up does (a changed sheet goes to a rescue file).
void DropKeysWhileTooSmall() {
    if (term.ringCount > term.keysBeforeNotice) {
        term.ringCount = term.keysBeforeNotice;
        WriteBell();
    }
    if (breakPending != 0 && abnormalEndSignal == 0) {
        RunAbnormalEnd(SIGHUP);
    }
}

// The terminal hung up (its input ended or failed): the abnormal end, once, run
// directly so that a blocked SIGHUP cannot keep the program alive. Should its hook
// let the program go on, key reads keep answering slowly so that no loop spins.
PcKey InputClosed() {
    if (abnormalEndSignal == 0) {
        RunAbnormalEnd(SIGHUP);
    }
    Delay(20);
    return PcKey{0, 0};
}

int TerminalDisplayMode() { return term.abilities.displayMode; }

// While the window is too small: the notice, typed keys dropped, a wait for input
// or a resize. False when the program is ending and the read should give up.
bool WaitWhileTooSmall() {
    PresentNotice();
    DropKeysWhileTooSmall();
    if (abnormalEndSignal != 0) {
        return false;
    }
    if (term.ringCount < keyRingSize && !term.inputClosed) {
        ReadInput(KeyDecoderWaitMs(term.decoder, MonotonicMs()));
    } else {
        poll(nullptr, 0, 100);  // nothing can be read: wait for the resize
    }
    return true;
}

PcKey TerminalReadKey() {
    const bool breakBefore = breakPending != 0;
    for (;;) {
        if (WindowTooSmall()) {
            if (!WaitWhileTooSmall()) {
                return InputClosed();
            }
            continue;
        }
        if (term.ringCount > 0) {
            return PopKey();
        }
        if (term.inputClosed) {
            return InputClosed();
        }
        PresentTerminal();
        ReadInput(KeyDecoderWaitMs(term.decoder, MonotonicMs()));
        if (!breakBefore && breakPending != 0) {
            return PcKey{0, 0};
        }
    }
}

// A loop that asks for keys after every small step (printing each cell) looks at
// the terminal a few times per tick of the coarse clock, not once per step: a key
// typed is still seen within a few milliseconds.
bool TerminalLookDue() {
    const std::int64_t now = CoarseMonotonicMs();
    if (now != term.lookTick) {
        term.lookTick = now;
        term.looksThisTick = 0;
    }
    return ++term.looksThisTick <= looksPerTick;
}

// Reads what is waiting without presenting; keys wait while the window is too small.
bool TerminalKeyPressed() {
    const bool tooSmall = WindowTooSmall();
    if (tooSmall) {
        PresentNotice();
    }
    if ((term.ringCount == 0 || tooSmall) && term.ringCount < keyRingSize && !term.inputClosed &&
        (tooSmall || TerminalLookDue())) {
        ReadInput(0);
    }
    if (tooSmall) {
        DropKeysWhileTooSmall();
        return false;
    }
    return term.ringCount > 0;
}

void TerminalShutDown() {
    PresentTerminal();
    RestoreTerminalConsole();
}

constexpr ConsoleBackEnd terminalBackEnd = {
    .displayMode = TerminalDisplayMode,
    .present = PresentTerminal,
    .readKey = TerminalReadKey,
    .keyPressed = TerminalKeyPressed,
    .beep = WriteBell,
    .shutDown = TerminalShutDown,
};

// Before the program stops: the terminal goes back to the shell. Async-signal-safe.
void SuspendTerminalConsole() {
    if (term.rawActive != 0) {
        term.heldBeforeStop = 1;
        RestoreTerminalConsole();
    }
}

void ShutDownAtExit() {
    if (term.rawActive != 0) {
        TerminalShutDown();
    }
}

TerminalAbilities TerminfoAbilities(int fd);

int ChooseDisplayMode(int colours) {
    const char* noColor = std::getenv("NO_COLOR");
    if (noColor != nullptr && *noColor != '\0') {
        return 7;
    }
    return colours < 8 ? 7 : 3;
}

}  // namespace

bool InstallTerminalConsole() { return InstallTerminalConsoleOn(STDIN_FILENO, STDOUT_FILENO); }

bool InstallTerminalConsoleOn(int inFd, int outFd) {
    if (isatty(inFd) == 0 || isatty(outFd) == 0) {
        return false;
    }
    RestoreTerminalConsole();
    termios saved{};
    if (tcgetattr(inFd, &saved) != 0) {
        return false;
    }
    const bool atExitRegistered = term.atExitRegistered;
    term = TerminalState{};
    term.atExitRegistered = atExitRegistered;
    term.inFd = inFd;
    term.outFd = outFd;
    term.saved = saved;
    term.abilities = TerminfoAbilities(outFd);
    term.abilities.displayMode = ChooseDisplayMode(term.abilities.colours);
    ResetKeyDecoder(term.decoder, EscDelayFromEnvironment(std::getenv("ESCDELAY")));
    QuerySize();
    InstallSignalHandlers(RestoreTerminalConsole, SuspendTerminalConsole);
    EnterRawMode();
    if (!term.atExitRegistered) {
        std::atexit(ShutDownAtExit);
        term.atExitRegistered = true;
    }
    console = terminalBackEnd;
    return true;
}

void RestoreTerminalConsole() {
    if (term.rawActive == 0) {
        return;
    }
    term.rawActive = 0;
    // Only async-signal-safe calls from here on: this also runs in signal handlers.
    [[maybe_unused]] const ssize_t n =
        write(term.outFd, term.restore, static_cast<std::size_t>(term.restoreLength));
    tcsetattr(term.inFd, TCSADRAIN, &term.saved);
}

void ResumeTerminalConsole() {
    if (term.rawActive != 0 || term.inFd < 0) {
        return;
    }
    QuerySize();
    ForgetTerminalState();
    term.noticeShown = false;
    ResetKeyDecoder(term.decoder, term.decoder.escDelayMs);
    EnterRawMode();
}

bool TerminalConsoleActive() { return term.rawActive != 0; }

void ClearTerminalScreen() {
    std::fputs("\x1b[2J\x1b[H", stdout);
    std::fflush(stdout);
}

void InvalidateTerminalScreen() {
    ForgetTerminalState();
    term.noticeShown = false;
}

// terminfo's header defines macros named like ordinary words (columns, lines,
// bell), so it comes last, after everything that might use those words.
#include <curses.h>
#include <term.h>

namespace {

// What the terminal description promises; no colours and nothing else when it
// cannot be read.
TerminalAbilities TerminfoAbilities(int fd) {
    int error = 0;
    if (setupterm(nullptr, fd, &error) != OK) {
        return TerminalAbilities{.colours = 0};
    }
    const auto has = [](const char* name) {
        const char* value = tigetstr(const_cast<char*>(name));
        return value != nullptr && value != reinterpret_cast<char*>(-1);
    };
    const int colours = tigetnum(const_cast<char*>("colors"));
    const TerminalAbilities abilities{
        .displayMode = 3,
        .colours = colours > 0 ? colours : 0,
        .backColourErase = tigetflag(const_cast<char*>("bce")) > 0,
        .eraseCharacters = has("ech"),
    };
    del_curterm(cur_term);
    return abilities;
}

}  // namespace
