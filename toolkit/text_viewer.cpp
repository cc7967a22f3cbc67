// Text viewer, counted-line file reader and the spreadsheet's help viewer. The viewer
// draws into its own window (1-based, window-relative rows and columns); line indexes
// are 0-based.
#include "toolkit/text_viewer.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/allocation.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/outside_file.h"
#include "platform/printer.h"
#include "platform/results.h"
#include "platform/search_path.h"
#include "toolkit/message_line.h"
#include "toolkit/printer_check.h"

namespace {

constexpr auto helpFileName = "RINDOINF.INF"_cp437;
constexpr auto helpOpenErrorText = "Fehler bei Öffnen der Hilfesdatei!"_cp437;
// PrintHelpLines sends this before a line's text, not after it, so the last line is closed by
// printoutEnd.
constexpr std::string_view lineEnd = "\n\r";
constexpr std::string_view printoutEnd = "\n\r\n\r\n\r";
constexpr std::uint8_t frameLineChar = 205;  // ═ behind the position counters

// The help's table of contents: entry line 14 + k leads to the topic at topicLines[k].
constexpr int contentsFirst = 14;
constexpr int contentsLast = 28;
constexpr std::array<int, contentsLast - contentsFirst + 1> topicLines = {
    31, 63, 106, 78, 93, 155, 188, 172, 142, 130, 49, 197, 213, 231, 242};
constexpr int helpStartLine = 14;
constexpr int helpStartRow = 15;
constexpr int screenColumns = 80;
constexpr int helpPositionOffset = 20;  // the counters stand this far right of the help window's left edge

// Column value that the limit step turns into the line's last character.
constexpr int endOfLineColumn = 1 << 16;

constexpr int headerBytes = 2;

// Reads the mode without asking for it, so a toolkit call that runs EnsureVideo must come first.
// HelpViewer's guard and PrintHelpLines' GetAttribute see to that.
bool Monochrome() { return toolkit.videoMode == videoModeMonochrome; }

// ---- Drawing ----

int WindowWidth(const TextViewerState& state) { return state.windowRight - state.windowLeft + 1; }
// Both edges belong to the window: rows 3 to 21 make 19.
int WindowHeight(const TextViewerState& state) { return state.windowBottom - state.windowTop + 1; }

// An index outside the text and a slot without a block both give an empty text that is present, so
// drawing and printing need no test of their own.
std::string_view LineText(std::span<char* const> lines, int count, int index) {
    if (index < 0 || index >= count || static_cast<std::size_t>(index) >= lines.size() ||
        lines[static_cast<std::size_t>(index)] == nullptr) {
        return std::string_view("", 0);
    }
    return std::string_view(lines[static_cast<std::size_t>(index)]);
}

// Row r of the window shows line top + r - 1 (blank past the end), cut at the right edge.
void DrawViewerRow(const TextViewerState& state, std::span<char* const> lines, int count, int row) {
    // Uses the colours and the window in force; the caller must have set both.
    PutField(1, row, WindowWidth(state), LineText(lines, count, state.top + row - 1));
}

void DrawViewerRows(const TextViewerState& state, std::span<char* const> lines, int count) {
    SetColors(state.foreground, state.background);
    // Rows below visibleRows exist when the text is shorter than the window; they keep the blanks
    // from ClearWindow.
    for (int row = 1; row <= state.visibleRows; ++row) {
        DrawViewerRow(state, lines, count, row);
    }
}

// The marked range is not coloured as a whole: a line in it is highlighted while the cursor stands
// on it.
bool CursorLineMarked(const TextViewerState& state) {
    return state.marked && state.line >= state.firstMarked && state.line <= state.lastMarked;
}

void DrawCursorLine(const TextViewerState& state, std::span<char* const> lines, int count, bool highlighted) {
    if (highlighted) {
        SetColors(state.markForeground, state.markBackground);
    } else {
        SetColors(state.foreground, state.background);
    }
    DrawViewerRow(state, lines, count, state.row);
    // The text colours come back at once, since DeleteLine and InsertLine blank the freed row in
    // the current attribute.
    SetColors(state.foreground, state.background);
}

// ---- Cursor rules ----

// The cursor may stand on the line's characters, at least column 1, and never right
// of the window (a line longer than the window is shown cut).
void LimitColumn(TextViewerState& state, std::span<char* const> lines, int count) {
    const int length = static_cast<int>(LineText(lines, count, state.line).size());
    // On a line of 5 characters endOfLineColumn becomes column 5 with columnIndex 4; an empty line
    // gives column 1 and index 0.
    const int limit = std::max(1, std::min(length, WindowWidth(state)));
    state.column = std::clamp(state.column, 1, limit);
    state.columnIndex = state.column - 1;
}

// Brings a state from the caller within the text and the window.
void NormaliseViewerState(TextViewerState& state, int count) {
    // Needs a count of at least 1. Since visibleRows does not exceed count, lowestTop cannot be
    // negative.
    state.visibleRows = std::max(1, std::min(WindowHeight(state), count));
    const int last = count - 1;
    const int lowestTop = count - state.visibleRows;
    // A line past the end, as after a jump into a shorter text, turns into the last line at the
    // bottom of the last page.
    if (state.line > last) {
        state.line = last;
        state.row = state.visibleRows;
        state.top = lowestTop;
    }
    state.line = std::max(state.line, 0);
    state.top = std::max(state.top, 0);
    // A row below the window moves to the bottom row, and the line follows it.
    if (state.row > state.visibleRows) {
        state.row = state.visibleRows;
        state.line = std::min(state.top + state.visibleRows - 1, last);
    }
    state.row = std::max(state.row, 1);
    // Keep the cursor line on its row, so that it is always visible.
    if (state.top + state.row - 1 != state.line) {
        state.top = std::max(state.line - state.row + 1, 0);
        state.row = state.line - state.top + 1;
    }
    state.bottomLine = state.top + state.visibleRows - 1;
}

void MoveDown(TextViewerState& state, std::span<char* const> lines, int count) {
    if (state.line >= count - 1) {
        return;
    }
    ++state.line;
    // While the cursor is above the bottom row it just moves, and nothing is redrawn.
    if (state.row < state.visibleRows) {
        ++state.row;
        return;
    }
    const int lowestTop = count - state.visibleRows;
    if (state.top < lowestTop) {
        // On the bottom row the window scrolls by one and a single new row is drawn. DeleteLine
        // moves the full window height, which fits because a text that can scroll here fills the
        // window.
        DeleteLine(1);
        ++state.top;
        DrawViewerRow(state, lines, count, state.visibleRows);
    }
}

void MoveUp(TextViewerState& state, std::span<char* const> lines, int count) {
    if (state.line <= 0) {
        return;
    }
    --state.line;
    // On the top row the text scrolls down by one, and the line that comes into view is drawn on
    // row 1. Further down the cursor moves alone.
    if (state.row == 1 && state.top > 0) {
        InsertLine(1);
        --state.top;
        DrawViewerRow(state, lines, count, 1);
    } else if (state.row > 1) {
        --state.row;
    }
}

// One line up or down: a highlighted cursor line goes back to the text colours first.
void MoveOneLine(TextViewerState& state, std::span<char* const> lines, int count, bool down) {
    // Must run before the move, while state.row and state.line still name the old line. The loop
    // in TextViewer highlights the line the cursor ends on, also when it could not move.
    if (CursorLineMarked(state)) {
        DrawCursorLine(state, lines, count, false);
    }
    if (down) {
        MoveDown(state, lines, count);
    } else {
        MoveUp(state, lines, count);
    }
}

void PageDown(TextViewerState& state, int count) {
    const int lowestTop = count - state.visibleRows;
    // With 100 lines and 20 rows lowestTop is 80: top 70 goes to 80, not 90. A top of 90, possible
    // after a jump to a topic, comes back to 80, the last full page.
    state.top = std::max(std::min(state.top + state.visibleRows, lowestTop), std::min(state.top, lowestTop));
    state.line = std::min(state.top + state.row - 1, count - 1);
}

void PageUp(TextViewerState& state) {
    state.top = std::max(state.top - state.visibleRows, 0);
    // The cursor keeps its row, so on the first page PgUp changes nothing.
    state.line = state.top + state.row - 1;
}

void TextStart(TextViewerState& state, int count) {
    state.top = 0;
    state.line = std::min(state.marked ? state.firstMarked : 0, count - 1);
    state.row = state.line + 1;
    if (state.row > state.visibleRows) {  // a window lower than the start line: show it at the bottom
        state.row = state.visibleRows;
        state.top = state.line - state.visibleRows + 1;
    }
}

void TextEnd(TextViewerState& state, int count) {
    state.top = count - state.visibleRows;
    state.line = count - 1;
    state.row = state.visibleRows;
}

// The viewer's own extended keys; returns true when the whole window must be redrawn.
bool HandleViewerKey(TextViewerState& state, std::span<char* const> lines, int count, int scan) {
    // The movers by line draw what they change and return false. The page and text jumps change
    // just the state, so they return true and TextViewer redraws the rows.
    switch (static_cast<ScanCode>(scan)) {
        case ScanCode::Home:
            state.column = 1;
            return false;
        case ScanCode::End:
            // The target lies far beyond the line on purpose; LimitColumn brings it back before
            // the cursor is set.
            state.column = endOfLineColumn;
            return false;
        case ScanCode::Left:
            if (state.column > 1) {
                --state.column;
            } else {
                // From column 1 the cursor goes to the end of the line above. On the first line no
                // line change follows, and it goes to that line's end.
                state.column = endOfLineColumn;
                MoveOneLine(state, lines, count, false);
            }
            return false;
        case ScanCode::Right:
            // The step right ends at the line's last character or at the window's edge, whichever
            // comes first; then the cursor wraps to the next line, or on the last line to column
            // 1.
            if (state.column < static_cast<int>(LineText(lines, count, state.line).size()) &&
                state.column < WindowWidth(state)) {
                ++state.column;
            } else if (state.line < count - 1) {
                state.column = 1;
                MoveOneLine(state, lines, count, true);
            } else {
                state.column = 1;
            }
            return false;
        case ScanCode::Up:
            MoveOneLine(state, lines, count, false);
            return false;
        case ScanCode::Down:
            MoveOneLine(state, lines, count, true);
            return false;
        case ScanCode::PgDn:
            PageDown(state, count);
            return true;
        case ScanCode::PgUp:
            PageUp(state);
            return true;
        case ScanCode::CtrlPgDn:
            TextEnd(state, count);
            return true;
        case ScanCode::CtrlPgUp:
            TextStart(state, count);
            return true;
        // Unknown extended keys are passed over without the beep that unknown ordinary keys get.
        default:
            return false;
    }
}

}  // namespace

// The state is both input and result: line, row, top and column stay in it, so a caller can act on
// a key and call again to continue there. Characters and scan codes share the return value, so the
// key list must not let two of them be confused.
int TextViewer(TextViewerState& state, std::span<char* const> lines, int count,
               ViewerPositionCallback position, KeyList keys) {
    const ScreenStateGuard guard;
    count = std::min(count, static_cast<int>(lines.size()));
    ParseKeyList(keys, state.keys, keyCapacityViewer);
    SetWindow(state.windowLeft, state.windowTop, state.windowRight, state.windowBottom);
    SetColors(state.foreground, state.background);
    // After SetColors, because the blanks take the current attribute.
    ClearWindow();
    if (count <= 0) {
        return KeyChar::Esc;  // nothing to show
    }
    NormaliseViewerState(state, count);
    DrawViewerRows(state, lines, count);
    for (;;) {
        if (CursorLineMarked(state)) {
            DrawCursorLine(state, lines, count, true);
        }
        LimitColumn(state, lines, count);
        // Set together with the limited column before the callback, so that it sees final values.
        state.bottomLine = state.top + state.visibleRows - 1;
        if (position != nullptr) {
            position(state);
            // The callback may change window and colours, as ShowHelpPosition does. Without this,
            // later rows and the cursor would be placed relative to its window.
            SetWindow(state.windowLeft, state.windowTop, state.windowRight, state.windowBottom);
            SetColors(state.foreground, state.background);
        }
        SetCursor(state.column, state.row);
        const int key = ReadKey();
        if (key != 0) {
            // Esc ends the viewer even when the list does not name it.
            if (key == KeyChar::Esc || AcceptsOrdinaryKey(state.keys, key)) {
                return key;
            }
            Beep();
            continue;
        }
        // After a 0 the scan code is already pending, so this call returns without waiting.
        const int scan = ReadKey();
        // The caller's keys are tested before the viewer's own, so a list can take over a key such
        // as PgDn.
        if (AcceptsExtendedKey(state.keys, scan)) {
            return scan;
        }
        if (HandleViewerKey(state, lines, count, scan)) {
            DrawViewerRows(state, lines, count);
        }
    }
}

// ---- Counted-line file ----

namespace {

bool ReadWord(std::FILE* file, int& value) {
    unsigned char bytes[headerBytes];
    if (std::fread(bytes, 1, headerBytes, file) != headerBytes) {
        return false;
    }
    // Low byte first: 0x2C, 0x01 gives 300. The range is 0 to 65535, and a short read leaves value
    // unchanged.
    value = bytes[0] | (bytes[1] << 8);
    return true;
}

void ReleaseRange(std::span<char*> table, int first, int count) {
    for (int i = first; i < first + count; ++i) {
        ReleaseBlock(table[static_cast<std::size_t>(i)]);
        // A cleared slot cannot hand out a released block; LineText shows it as an empty line.
        table[static_cast<std::size_t>(i)] = nullptr;
    }
}

// One line into a new block: 1 read, 0 the file ended before the text did, -1 no memory.
// The zero byte is supplied here, so a file that lacks it still gives a terminated line.
int ReadOneLine(std::FILE* file, char*& slot) {
    int length = 0;
    if (!ReadWord(file, length)) {
        return 0;
    }
    // Room for the text and two zero bytes: a length of 5 takes 7 bytes.
    auto* block = static_cast<char*>(TryAllocate(static_cast<std::size_t>(length) + 2));
    if (block == nullptr) {
        return -1;
    }
    // Asks for the text and its zero byte. Getting just the text is enough; anything shorter
    // counts as the end of the file.
    const std::size_t got = std::fread(block, 1, static_cast<std::size_t>(length) + 1, file);
    if (got < static_cast<std::size_t>(length)) {
        ReleaseBlock(block);
        return 0;
    }
    block[length] = '\0';
    block[length + 1] = '\0';
    // The slot is filled on success alone, and the block then belongs to the table's owner.
    slot = block;
    return 1;
}

}  // namespace

// Returns the number of lines read, 0 when there is nothing to read, -1 when memory ran out.
// Filled slots are overwritten without being released, so they must be empty; the caller frees the
// blocks with ReleaseLines.
int ReadLineFile(const char* path, std::span<char*> table, int first, int last) {
    last = std::min(last, static_cast<int>(table.size()) - 1);
    if (path == nullptr || first < 0 || first > last) {
        return 0;
    }
    // A help file found as a FIFO or a device is refused at once, never waited on.
    const int fd = OpenFileForReading(path);
    std::FILE* file = fd < 0 ? nullptr : fdopen(fd, "rb");
    if (file == nullptr) {
        if (fd >= 0) {
            // Until fdopen succeeds the descriptor has to be closed by hand; afterwards fclose
            // closes it with the stream.
            close(fd);
        }
        return 0;
    }
    int total = 0;
    int read = 0;
    if (ReadWord(file, total)) {
        // The file's own count comes first and is limited to the slots given: a range of 10 slots
        // takes 10 lines of a longer file.
        const int wanted = std::min(last - first + 1, total);
        while (read < wanted) {
            const int outcome = ReadOneLine(file, table[static_cast<std::size_t>(first + read)]);
            if (outcome < 0) {
                // Gives back just the lines of this call; slots outside that range keep theirs.
                ReleaseRange(table, first, read);
                std::fclose(file);
                return -1;
            }
            if (outcome == 0) {
                break;  // the count promised more lines than the file holds
            }
            ++read;
        }
    }
    std::fclose(file);
    return read;
}

void ReleaseLines(std::span<char*> table) { ReleaseRange(table, 0, static_cast<int>(table.size())); }

// ---- Printing ----

int PrintHelpLines(int left, int row, int right, std::span<char* const> lines, int first, int last,
                   int port) {
    const PrintoutGuard printout;
    // Also makes sure the video mode is known before Monochrome reads it.
    const std::uint8_t attribute = static_cast<std::uint8_t>(GetAttribute());
    std::array<std::uint8_t, SaveBufferSize(screenColumns, 1)> saved{};
    const int edge = toolkit.windowWidth;
    // Saved up to the window's edge, not just to right, because the status texts are cut at the
    // window's edge and may reach past right.
    SaveRect(left, row, edge, row, saved);
    SetColors(0, Monochrome() ? 15 : 11);
    ClearRect(left, row, right, row);
    const int count = static_cast<int>(lines.size());
    bool stopped = false;
    for (int index = std::max(first, 0); index <= last && !stopped; ++index) {
        // Redrawn for each line, since PrinterCheck may have put its notice over the row.
        DrawPrintStatus(left, row, sheetPrintStatus, Monochrome() ? 0 : 4, Monochrome() ? 15 : 11);
        if (PrinterCheck(left, row, right, port) == PrinterCheckResult::GaveUp) {
            stopped = true;
            break;
        }
        PrinterWrite(lineEnd);
        PrinterWrite(LineText(lines, count, index));
        PollBreak();
        // WaitKeyAscii takes a key in one read. With ReadKey an extended key would count as two,
        // and its scan code would end the halt at once.
        if (!PrintGoesOn(WaitKeyAscii)) {
            stopped = true;
        }
    }
    if (!stopped) {
        PrinterWrite(printoutEnd);
    }
    // Runs after a stop as well, and before the row is restored, because its own notice is drawn
    // there.
    FinishPrintout(left, row, right);
    RestoreRect(left, row, edge, row, saved);
    SetAttribute(attribute);
    return stopped ? Completion::NotDone : Completion::Done;
}

// ---- Help viewer ----

HelpViewerHooks helpViewerHooks;

void ResetHelpViewerHooks() { helpViewerHooks = HelpViewerHooks{}; }

namespace {

constexpr WindowRect startUpFrame{.left = 4, .top = 2, .right = 79, .bottom = 22};

HelpViewerContext DefaultHelpContext() {
    return {.helpWindow = startUpFrame,
            .frame = startUpFrame,
            .frameForeground = 0,
            .frameBackground = 15,
            .messageLeft = 2,
            .messageRow = 24,
            .messageRight = 78,
            .printerPort = 0};
}

HelpViewerContext HelpContext() {
    // ShowHelpPosition receives just the viewer's state, so the context is fetched here at each
    // call and not passed along.
    return helpViewerHooks.context != nullptr ? helpViewerHooks.context() : DefaultHelpContext();
}

bool SameRect(const WindowRect& a, const WindowRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The lines of one viewing; released on every way out, a recovery exception included.
struct HelpLines {
    // The slots start as null pointers: the destructor goes through the whole table, including
    // slots that were not filled.
    std::array<char*, helpLineSlots> slots{};
    int count = 0;
    HelpLines() = default;
    // A copy would release the same blocks a second time.
    HelpLines(const HelpLines&) = delete;
    HelpLines& operator=(const HelpLines&) = delete;
    ~HelpLines() { ReleaseLines(slots); }
};

void ShowHelpPosition(const TextViewerState& state) {
    const HelpViewerContext context = HelpContext();
    // The context's positions are screen positions, so the window must be the full screen here.
    // TextViewer sets its own window again afterwards.
    SetWindow(1, 1, screenColumns, 25);
    SetColors(context.frameForeground, context.frameBackground);
    char text[32];
    const int length =
        std::snprintf(text, sizeof text, "X[%03i]%cY[%03i]%c", state.columnIndex + 1,
                      static_cast<char>(frameLineChar), state.line + 1, static_cast<char>(frameLineChar));
    PutString(context.helpWindow.left + helpPositionOffset, context.helpWindow.top,
              std::string_view(text, static_cast<std::size_t>(std::clamp(length, 0, 31))));
}

TextViewerState HelpViewerStart(const HelpViewerContext& context) {
    TextViewerState state;
    // Two columns and one row stay free inside the box: 4, 2, 79, 22 gives columns 6 to 77 and
    // rows 3 to 21.
    state.windowLeft = context.helpWindow.left + 2;
    state.windowTop = context.helpWindow.top + 1;
    state.windowRight = context.helpWindow.right - 2;
    state.windowBottom = context.helpWindow.bottom - 1;
    state.foreground = 11;
    state.background = 1;
    state.marked = true;
    state.firstMarked = contentsFirst;
    state.lastMarked = contentsLast;
    state.markForeground = Monochrome() ? 0 : 14;
    state.markBackground = Monochrome() ? 15 : 11;
    state.line = helpStartLine;
    state.row = helpStartRow;
    state.column = 1;
    state.top = 0;
    return state;
}

// Enter on a contents line: its topic starts at the top of the window.
void JumpToTopic(TextViewerState& state) {
    if (state.line < contentsFirst || state.line > contentsLast) {
        return;
    }
    const int topic = topicLines[static_cast<std::size_t>(state.line - contentsFirst)];
    state.line = topic;
    // The topic line becomes the top row even near the end of the text. Should the file be shorter
    // than that, NormaliseViewerState moves to the last line.
    state.top = topic;
    state.row = 1;
}

void RunHelpViewer(TextViewerState& state, HelpLines& help, int port) {
    for (;;) {
        const int key =
            TextViewer(state, help.slots, help.count, ShowHelpPosition, {13, 'd', 'D', keyListEnd});
        if (key == KeyChar::Esc) {
            return;
        }
        if (key == 'd' || key == 'D') {
            // Prints the whole text, wherever the cursor is. The window edges serve as screen
            // positions because TextViewer's guard has put the full-screen window back.
            PrintHelpLines(state.windowLeft, state.windowBottom, state.windowRight, help.slots, 0,
                           help.count - 1, port);
        } else if (key == KeyChar::Enter) {
            JumpToTopic(state);
        }
    }
}

}  // namespace

std::string HelpOpenErrorText(std::string_view fileName) {
    return std::string(helpOpenErrorText) + " " + std::string(fileName);
}

void HelpViewer(int /*topic*/) {
    const ScreenStateGuard guard;
    // Before the context is used, so that its screen positions and the window-relative ones are
    // the same.
    SetWindow(1, 1, screenColumns, 25);
    const HelpViewerContext context = HelpContext();
    HelpLines help;
    const std::string path = FindHelpFile(std::string_view(helpFileName));
    help.count = path.empty() ? 0 : ReadLineFile(path.c_str(), help.slots, 0, helpLineSlots - 1);
    // Covers a file not found, one without lines and a lack of memory (-1) alike.
    if (help.count <= 0) {
        MessageLine(context.messageLeft, context.messageRow, context.messageRight,
                    HelpOpenErrorText(helpFileName), MessageMode::Acknowledge);
        return;
    }
    TextViewerState state = HelpViewerStart(context);
    const WindowRect& box = context.helpWindow;
    std::array<std::uint8_t, SaveBufferSize(screenColumns, 25)> saved{};
    SaveRect(box.left, box.top, box.right, box.bottom, saved);
    // When the box equals the frame, the border already on the screen is used; otherwise a box of
    // its own is cleared and drawn. The screen was saved before that.
    if (!SameRect(context.frame, box)) {
        SetColors(context.frameForeground, context.frameBackground);
        ClearRect(box.left, box.top, box.right, box.bottom);
        DrawFrame(box.left, box.top, box.right, box.bottom);
    }
    RunHelpViewer(state, help, context.printerPort);
    SetWindow(1, 1, screenColumns, 25);
    RestoreRect(box.left, box.top, box.right, box.bottom, saved);
}
