// Terminal back end: raw mode with termios, the grid diffed against what the
// terminal shows, each presentation built in one buffer and sent with one write.
// Only the colour count comes from terminfo; the bytes are our own.
#include "terminal_console.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "clock.h"
#include "console.h"
#include "cp437.h"
#include "key_decoder.h"
#include "signals.h"

TerminalOutputStats terminalOutputStats;

namespace {

constexpr auto tooSmallNotice = "Fenster zu klein: bitte mindestens 80 x 25 Zeichen"_cp437;
constexpr auto endWhileTooSmallNotice = "Strg+C beendet das Programm."_cp437;

// PC colour number -> ANSI colour number (the PC counts blue 1 and red 4).
constexpr int ansiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int keyRingSize = 256;
// A full screen where every cell changes colour: position, attributes, glyph.
constexpr int outputCapacity = screenRows * screenColumns * 40 + 1024;
constexpr int restoreCapacity = 64;

struct TerminalState {
    int inFd = -1;
    int outFd = -1;
    volatile std::sig_atomic_t rawActive = 0;
    bool atExitRegistered = false;
    termios saved{};
    int displayMode = 3;
    int colours = 8;
    int rows = screenRows;
    int columns = screenColumns;
    // What the terminal shows now.
    bool shownValid = false;  // false: the next presentation redraws everything
    bool noticeShown = false;
    ScreenCell shown[screenRows][screenColumns];
    int attribute = -1;       // attribute in effect on the terminal, -1 unknown
    bool cursorKnown = false; // terminal cursor position known (not after the last column)
    int cursorRow = 0;
    int cursorColumn = 0;
    int cursorVisible = -1;   // -1 unknown
    // Keys decoded but not yet read.
    KeyDecoder decoder;
    PcKey ring[keyRingSize];
    int ringHead = 0;
    int ringCount = 0;
    int keysBeforeNotice = 0;  // keys typed before the notice came; later ones are dropped
    bool inputClosed = false;
    // Sent by RestoreTerminalConsole; built beforehand, as a signal handler may send it.
    char restore[restoreCapacity] = {};
    int restoreLength = 0;
};
TerminalState term;

struct OutputBuffer {
    char bytes[outputCapacity];
    int length = 0;
};
OutputBuffer output;

void Append(const char* text, int length) {
    if (output.length + length > outputCapacity) {
        return;  // cannot happen within the bound above; never overrun
    }
    std::memcpy(output.bytes + output.length, text, static_cast<std::size_t>(length));
    output.length += length;
}
void Append(const char* text) { Append(text, static_cast<int>(std::strlen(text))); }

void AppendNumber(int value) {
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < 11);
    while (n > 0) {
        Append(&digits[--n], 1);
    }
}

// Code page 437 byte as its Unicode glyph; 0 shows as a blank.
void AppendGlyph(std::uint8_t ch) {
    const char32_t cp = ch == 0 ? U' ' : cp437ToUnicode[ch];
    char utf8[3];
    if (cp < 0x80) {
        utf8[0] = static_cast<char>(cp);
        Append(utf8, 1);
    } else if (cp < 0x800) {
        utf8[0] = static_cast<char>(0xC0 | (cp >> 6));
        utf8[1] = static_cast<char>(0x80 | (cp & 0x3F));
        Append(utf8, 2);
    } else {
        utf8[0] = static_cast<char>(0xE0 | (cp >> 12));
        utf8[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        utf8[2] = static_cast<char>(0x80 | (cp & 0x3F));
        Append(utf8, 3);
    }
}

void AppendCursorTo(int row, int column) {
    Append("\x1b[");
    AppendNumber(row + 1);
    Append(";");
    AppendNumber(column + 1);
    Append("H");
    term.cursorKnown = true;
    term.cursorRow = row;
    term.cursorColumn = column;
}

void AppendSgr(std::uint8_t attr) {
    const std::string sgr = AttributeSgr(attr, term.displayMode, term.colours);
    Append(sgr.data(), static_cast<int>(sgr.size()));
    term.attribute = attr;
}

// Sends the buffer with one write (more only when the terminal takes it in parts).
void Flush() {
    if (output.length == 0) {
        return;
    }
    int sent = 0;
    long writes = 0;
    while (sent < output.length) {
        const ssize_t n = write(term.outFd, output.bytes + sent, static_cast<std::size_t>(output.length - sent));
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
    term.attribute = -1;
    term.cursorKnown = false;
    term.cursorVisible = -1;
}

void AppendNoticeLine(std::string_view text) {
    const int length = static_cast<int>(text.size());
    for (int i = 0; i < length && i < term.columns; ++i) {
        AppendGlyph(static_cast<std::uint8_t>(text[i]));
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

// Skips a few unchanged cells on the cursor's row by writing them again, which is
// shorter than a cursor position; false when that does not pay or would show
// them in another attribute.
bool AppendShortGap(int row, int column) {
    constexpr int longestGap = 4;
    if (!term.cursorKnown || term.cursorRow != row || column < term.cursorColumn ||
        column - term.cursorColumn > longestGap) {
        return false;
    }
    for (int c = term.cursorColumn; c < column; ++c) {
        if (term.shown[row][c].attr != term.attribute) {
            return false;
        }
    }
    for (int c = term.cursorColumn; c < column; ++c) {
        AppendGlyph(term.shown[row][c].ch);
    }
    term.cursorColumn = column;
    return true;
}

// Appends the cells that differ from what the terminal shows; true when any did.
bool AppendChangedCells(bool everything) {
    bool changed = false;
    for (int row = 0; row < screenRows; ++row) {
        for (int column = 0; column < screenColumns; ++column) {
            const ScreenCell cell = consoleGrid.cells[row][column];
            ScreenCell& shown = term.shown[row][column];
            if (!everything && cell.ch == shown.ch && cell.attr == shown.attr) {
                continue;
            }
            if (!changed && term.cursorVisible != 0) {
                Append("\x1b[?25l");  // no cursor flashing across the screen while drawing
                term.cursorVisible = 0;
            }
            changed = true;
            if (!term.cursorKnown || term.cursorRow != row || term.cursorColumn != column) {
                if (!AppendShortGap(row, column)) {
                    AppendCursorTo(row, column);
                }
            }
            if (term.attribute != cell.attr) {
                AppendSgr(cell.attr);
            }
            AppendGlyph(cell.ch);
            shown = cell;
            // After the last column the terminal waits to wrap: position unknown.
            term.cursorColumn = column + 1;
            term.cursorKnown = column + 1 < screenColumns;
        }
    }
    return changed;
}

void AppendCursor() {
    const int row = consoleGrid.cursorRow < 0 ? 0 : consoleGrid.cursorRow >= screenRows ? screenRows - 1 : consoleGrid.cursorRow;
    const int column = consoleGrid.cursorColumn < 0 ? 0
                       : consoleGrid.cursorColumn >= screenColumns ? screenColumns - 1
                                                                   : consoleGrid.cursorColumn;
    // Start line with bit 5 set is the PC's invisible cursor (32 as the programs use it).
    const int visible = (consoleGrid.cursorStart & 0x20) == 0 ? 1 : 0;
    if (visible == 1 && (!term.cursorKnown || term.cursorRow != row || term.cursorColumn != column)) {
        AppendCursorTo(row, column);
    }
    if (term.cursorVisible != visible) {
        Append(visible == 1 ? "\x1b[?25h" : "\x1b[?25l");
        term.cursorVisible = visible;
    }
}

// Takes a resize into account; true while the window is too small for the grid.
bool WindowTooSmall() {
    if (resizePending != 0) {
        resizePending = 0;
        QuerySize();
        ForgetTerminalState();
        term.noticeShown = false;
    }
    return TooSmall();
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
    const bool everything = !term.shownValid;
    if (everything) {
        Append("\x1b[0m\x1b[H\x1b[2J");
        ForgetTerminalState();
    }
    AppendChangedCells(everything);
    AppendCursor();
    term.shownValid = true;
    Flush();
}

void EnterRawMode() {
    termios raw = term.saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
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
// Returns false when interrupted by a signal.
bool ReadInput(int timeoutMs) {
    pollfd wait{.fd = term.inFd, .events = POLLIN, .revents = 0};
    const int ready = poll(&wait, 1, timeoutMs);
    if (ready < 0) {
        return errno != EINTR;
    }
    if (ready == 0) {
        ExpireDecoder();
        return true;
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
        raise(SIGHUP);
    }
}

// The terminal hung up: the abnormal end, once. Should its hook let the program
// go on, key reads keep answering slowly so that no loop spins.
PcKey InputClosed() {
    if (abnormalEndSignal == 0) {
        raise(SIGHUP);
    }
    Delay(20);
    return PcKey{0, 0};
}

int TerminalDisplayMode() { return term.displayMode; }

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

// Reads what is waiting without presenting; keys wait while the window is too small.
bool TerminalKeyPressed() {
    const bool tooSmall = WindowTooSmall();
    if (tooSmall) {
        PresentNotice();
    }
    if ((term.ringCount == 0 || tooSmall) && term.ringCount < keyRingSize && !term.inputClosed) {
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

void ShutDownAtExit() {
    if (term.rawActive != 0) {
        TerminalShutDown();
    }
}

int TerminfoColours(int fd);

int ChooseDisplayMode(int colours) {
    const char* noColor = std::getenv("NO_COLOR");
    if (noColor != nullptr && *noColor != '\0') {
        return 7;
    }
    return colours < 8 ? 7 : 3;
}

}  // namespace

std::string AttributeSgr(std::uint8_t attr, int displayMode, int colours) {
    const int foreground = attr & 7;
    const bool bright = (attr & 8) != 0;
    const int background = (attr >> 4) & 7;
    const bool blink = (attr & 0x80) != 0;
    std::string sgr = "\x1b[0";
    if (displayMode == 7) {
        sgr += bright ? ";1" : "";
        sgr += foreground == 1 && background == 0 ? ";4" : "";
        sgr += blink ? ";5" : "";
        sgr += background != 0 ? ";7" : "";
        return sgr + "m";
    }
    if (bright && colours < 16) {
        sgr += ";1";
    }
    sgr += blink ? ";5" : "";
    sgr += ";" + std::to_string((bright && colours >= 16 ? 90 : 30) + ansiOfPc[foreground]);
    sgr += ";" + std::to_string(40 + ansiOfPc[background]);
    return sgr + "m";
}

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
    term.colours = TerminfoColours(outFd);
    term.displayMode = ChooseDisplayMode(term.colours);
    ResetKeyDecoder(term.decoder, EscDelayFromEnvironment(std::getenv("ESCDELAY")));
    QuerySize();
    InstallSignalHandlers();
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
    [[maybe_unused]] const ssize_t n = write(term.outFd, term.restore, static_cast<std::size_t>(term.restoreLength));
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

void InvalidateTerminalScreen() {
    ForgetTerminalState();
    term.noticeShown = false;
}

// terminfo's header defines macros named like ordinary words (columns, lines,
// bell), so it comes last, after everything that might use those words.
#include <curses.h>
#include <term.h>

namespace {

// Colours the terminal description promises; 0 when it cannot be read.
int TerminfoColours(int fd) {
    int error = 0;
    if (setupterm(nullptr, fd, &error) != OK) {
        return 0;
    }
    const int colours = tigetnum(const_cast<char*>("colors"));
    del_curterm(cur_term);
    return colours > 0 ? colours : 0;
}

}  // namespace
