// Screen and keyboard primitives. The console grid is the screen: every write goes
// into it through PutGridCell (which drops cells off the screen), every read back
// comes from it. Positions are 1-based and window-relative unless said otherwise.
#include "toolkit/screen.h"

#include <algorithm>

#include "platform/console.h"
#include "platform/cp437.h"

namespace {

// The literals are converted to code page 437, where a box character is one byte; Glyph takes that
// first byte, so a constant here must hold one character.
constexpr auto frameTopLeft = "╔"_cp437;
constexpr auto frameTopRight = "╗"_cp437;
constexpr auto frameBottomLeft = "╚"_cp437;
constexpr auto frameBottomRight = "╝"_cp437;
constexpr auto frameHorizontal = "═"_cp437;
constexpr auto frameVertical = "║"_cp437;

constexpr std::uint8_t blank = ' ';
// Attribute layout: bits 0-2 hold the foreground, bit 3 its brightness, bits 4-6 the background.
// SetColor leaves bit 7 as it finds it.
constexpr std::uint8_t intensityBit = 0x08;

std::uint8_t Glyph(std::string_view one) { return static_cast<std::uint8_t>(one[0]); }

// Asks the console for its mode at first use. InitVideo also resets the window to the full screen,
// so this has to run before the geometry is read or changed; a later run would wipe out a window
// already set.
void EnsureVideo() {
    if (toolkit.videoMode == videoModeUnknown) {
        InitVideo(videoModeQuery);
    }
}

// Absolute 0-based screen position of a window position.
int AbsoluteColumn(int column) { return toolkit.windowLeft + column - 1; }
// With windowTop 4, row 1 is screen row 4, counted from 0.
int AbsoluteRow(int row) { return toolkit.windowTop + row - 1; }

// Does not clip at the window: a column past the window's right edge lands on the screen beside
// it. Callers that must stay inside, such as PutString, limit the count themselves.
void PutCell(int column, int row, std::uint8_t ch) {
    PutGridCell(AbsoluteColumn(column), AbsoluteRow(row), ch, toolkit.attribute);
}

// Scroll-rectangle coordinates: 0 (or less) is 1, beyond the window is its edge.
int LimitColumn(int column) { return std::clamp(column, 1, std::max(toolkit.windowWidth, 1)); }
// The inner max keeps the upper bound at 1 or more for a window of no height; std::clamp needs a
// lower bound that is not above the upper one.
int LimitRow(int row) { return std::clamp(row, 1, std::max(toolkit.windowHeight, 1)); }

// The scratch buffer through which whole window rows move.
std::uint8_t lineScratch[screenSaveBufferSize];

// Reads one whole key from the console, acting on a break that is pending before
// or comes with the read; an interrupted read without a key is repeated. Keys
// already waiting are handled before the screen is presented again, so a burst
// of typed keys gives one presentation.
PcKey ReadWholeKey() {
    for (;;) {
        PollBreak();
        // KeyPressed is not used here, because it presents the console at each call.
        if (!console.keyPressed()) {
            PresentConsole();
        }
        const PcKey key = console.readKey();
        // A break may be what ended the read, so it is served before the key is judged. A key with
        // neither character nor scan code means that no key came, and the loop waits again.
        PollBreak();
        if (key.ascii != 0 || key.scan != 0) {
            return key;
        }
    }
}

void DoNothing() {}

}  // namespace

ToolkitState toolkit;

// The mode becomes unknown again, so the next primitive that calls EnsureVideo asks the console
// anew and gets the full-screen window.
void ResetToolkit() { toolkit = ToolkitState{}; }

ScreenStateGuard::ScreenStateGuard() : savedAttribute(toolkit.attribute), savedWindow(GetWindow()) {}

// The remembered cursor and its shape are not part of what is put back; a caller that needs them
// must save them itself.
ScreenStateGuard::~ScreenStateGuard() {
    SetWindow(savedWindow.left, savedWindow.top, savedWindow.right, savedWindow.bottom);
    toolkit.attribute = savedAttribute;
}

// Sets the geometry of a text mode; 0, or -1 when the mode is no text mode. A terminal
// cannot change its mode, so a requested mode only decides the geometry.
int InitVideo(int mode) {
    // The mode is stored before it is judged. On a refusal the geometry keeps its earlier values.
    toolkit.videoMode = mode == videoModeQuery ? console.displayMode() : mode;
    switch (toolkit.videoMode) {
        case 0:
        case 1:
            // 40 columns x 25 rows x 2 bytes is 2000 bytes, held in a page of 2048; one row takes
            // 80 bytes.
            toolkit.pageSize = 2048;
            toolkit.rowStride = 80;
            toolkit.screenRight = 39;
            break;
        case 2:
        case 3:
        case 7:
            toolkit.pageSize = 4096;
            toolkit.rowStride = 160;
            toolkit.screenRight = 79;
            break;
        default:
            return videoModeRefused;
    }
    toolkit.screenBottom = 24;
    // A change of mode drops the current window: the whole screen becomes the window, 25 rows high
    // in the accepted modes.
    toolkit.windowLeft = 0;
    toolkit.windowTop = 0;
    toolkit.windowRight = toolkit.screenRight;
    toolkit.windowBottom = toolkit.screenBottom;
    toolkit.windowWidth = toolkit.screenRight + 1;
    toolkit.windowHeight = toolkit.screenBottom + 1;
    return videoModeSet;
}

WindowRect GetWindow() {
    EnsureVideo();
    return WindowRect{toolkit.windowLeft + 1, toolkit.windowTop + 1, toolkit.windowRight + 1,
                      toolkit.windowBottom + 1};
}

WindowRect SetWindow(int left, int top, int right, int bottom) {
    // GetWindow comes first because it runs EnsureVideo: screenRight must be valid for the limit
    // below, and a late InitVideo would overwrite the new window.
    const WindowRect previous = GetWindow();
    // On an 80-column screen a right edge of 90 becomes 80, stored as 79. The other three edges
    // are taken as given, and the cursor stays where it was.
    right = std::min(right, toolkit.screenRight + 1);
    toolkit.windowLeft = left - 1;
    toolkit.windowTop = top - 1;
    toolkit.windowRight = right - 1;
    toolkit.windowBottom = bottom - 1;
    toolkit.windowWidth = right - left + 1;
    toolkit.windowHeight = bottom - top + 1;
    return previous;
}

CursorShape SetCursorShape(int start, int end) {
    EnsureVideo();
    const CursorShape previous{toolkit.cursorStart, toolkit.cursorEnd};
    toolkit.cursorStart = static_cast<std::uint8_t>(start);
    toolkit.cursorEnd = static_cast<std::uint8_t>(end);
    consoleGrid.cursorStart = toolkit.cursorStart;
    consoleGrid.cursorEnd = toolkit.cursorEnd;
    return previous;
}

CursorPosition SetCursor(int column, int row) {
    EnsureVideo();
    const CursorPosition previous{toolkit.cursorColumn, toolkit.cursorRow};
    // The console gets the absolute position, the toolkit keeps the window-relative one. Neither
    // is limited to the window here.
    consoleGrid.cursorColumn = AbsoluteColumn(column);
    consoleGrid.cursorRow = AbsoluteRow(row);
    toolkit.cursorColumn = column;
    toolkit.cursorRow = row;
    return previous;
}

// The hardware cursor's column in the window, clamped into it.
int GetCursorColumn() {
    EnsureVideo();
    // Reads the console's cursor and overwrites the remembered column with the result. With
    // windowLeft 5, console column 9 gives 9 - 5 + 1 = 5, and column 2 gives 1.
    const int column = consoleGrid.cursorColumn;
    if (column < toolkit.windowLeft) {
        toolkit.cursorColumn = 1;
    } else if (column > toolkit.windowRight) {
        toolkit.cursorColumn = toolkit.windowWidth;
    } else {
        toolkit.cursorColumn = column - toolkit.windowLeft + 1;
    }
    return toolkit.cursorColumn;
}

// The hardware cursor's row in the window, clamped into it.
int GetCursorRow() {
    EnsureVideo();
    const int row = consoleGrid.cursorRow;
    if (row < toolkit.windowTop) {
        toolkit.cursorRow = 1;
    } else if (row > toolkit.windowBottom) {
        toolkit.cursorRow = toolkit.windowHeight;
    } else {
        toolkit.cursorRow = row - toolkit.windowTop + 1;
    }
    return toolkit.cursorRow;
}

// Runs on past the window's right edge if count says so, unlike PutString. A count of 0 or less
// writes nothing and leaves the cursor at column.
void FillChar(int column, int row, std::uint8_t ch, int count) {
    EnsureVideo();
    for (int i = 0; i < count; ++i) {
        PutCell(column + i, row, ch);
    }
    SetCursor(column + std::max(count, 0), row);
}

// Writes the text up to the window's right edge; returns the characters written.
int PutString(int column, int row, std::string_view text) {
    EnsureVideo();
    // An absent text moves just the remembered cursor, so PutStringAtCursor continues from here
    // while the console's cursor stays put. An empty text that is present moves both.
    if (text.data() == nullptr) {
        toolkit.cursorColumn = column;
        toolkit.cursorRow = row;
        return 0;
    }
    // In a window 20 wide, column 18 leaves room for 3 characters; a column past the edge would
    // give a negative number, hence the 0.
    const int room = std::max(toolkit.windowWidth - column + 1, 0);
    const int count = std::min(static_cast<int>(text.size()), room);
    for (int i = 0; i < count; ++i) {
        PutCell(column + i, row, static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]));
    }
    // The cursor ends right behind the last character written, which is what lets
    // PutStringAtCursor and PutField carry on. After a full row it stands one column past the
    // window.
    SetCursor(column + count, row);
    return count;
}

int PutStringAtCursor(std::string_view text) {
    return PutString(toolkit.cursorColumn, toolkit.cursorRow, text);
}

// The text, then blanks up to column right; returns the field's width.
int PutField(int left, int row, int right, std::string_view text) {
    if (text.data() == nullptr) {
        text = std::string_view("", 0);
    }
    PutString(left, row, text);
    // For left 1, right 10 and a text of 3 characters, from is 4 and 7 blanks follow. A text
    // longer than the field is cut at the window's edge, not at right.
    const int from = toolkit.cursorColumn;
    if (from <= right) {
        FillChar(from, row, blank, right - from + 1);
    }
    return right - left + 1;
}

int PutColoredString(int column, int row, int foreground, int background, std::string_view text) {
    if (text.data() == nullptr) {
        return 0;
    }
    // SetColors returns the whole attribute byte from before both changes, so one assignment
    // undoes them. lastForeground and lastBackground keep the colours used here.
    const int saved = SetColors(foreground, background);
    const int written = PutString(column, row, text);
    toolkit.attribute = static_cast<std::uint8_t>(saved);
    return written;
}

void DrawFrame(int left, int top, int right, int bottom) {
    EnsureVideo();
    for (int column = left + 1; column < right; ++column) {
        PutCell(column, top, Glyph(frameHorizontal));
        PutCell(column, bottom, Glyph(frameHorizontal));
    }
    for (int row = top + 1; row < bottom; ++row) {
        PutCell(left, row, Glyph(frameVertical));
        PutCell(right, row, Glyph(frameVertical));
    }
    // The sides stop short of the corners, which are set last. The inside and the cursor are left
    // untouched.
    PutCell(left, top, Glyph(frameTopLeft));
    PutCell(right, top, Glyph(frameTopRight));
    PutCell(left, bottom, Glyph(frameBottomLeft));
    PutCell(right, bottom, Glyph(frameBottomRight));
}

// Moves the rectangle's rows up by lines and blanks the rows that come free; 0 lines
// (or as many as the rectangle has) blanks it all.
void ScrollUp(int lines, int left, int top, int right, int bottom) {
    EnsureVideo();
    left = LimitColumn(left);
    right = LimitColumn(right);
    top = LimitRow(top);
    bottom = LimitRow(bottom);
    if (left > right || top > bottom) {
        return;
    }
    const int height = bottom - top + 1;
    if (lines <= 0 || lines > height) {
        lines = height;
    }
    // Rows are copied from the top down, so a source row is read before it is overwritten. With
    // rows 1-5 and 2 lines, rows 1-3 take rows 3-5, and rows 4 and 5 become blank in the current
    // attribute.
    for (int row = top; row <= bottom; ++row) {
        const int source = row + lines;
        for (int column = left; column <= right; ++column) {
            ScreenCell cell{blank, toolkit.attribute};
            if (source <= bottom) {
                cell = GetGridCell(AbsoluteColumn(column), AbsoluteRow(source));
            }
            PutGridCell(AbsoluteColumn(column), AbsoluteRow(row), cell.ch, cell.attr);
        }
    }
}

void ClearRect(int left, int top, int right, int bottom) {
    // Tested before ScrollUp limits the rows: top 1 with bottom 0 would be limited to row 1 and
    // blank it.
    if (bottom < top) {
        return;
    }
    ScrollUp(bottom - top + 1, left, top, right, bottom);
}

void ClearWindow() {
    EnsureVideo();
    ScrollUp(0, 1, 1, toolkit.windowWidth, toolkit.windowHeight);
    SetCursor(1, 1);
}

// The rows below move up by one through lineScratch, and the last window row comes free. For the
// last row or beyond, nothing moves and just that last row is blanked.
void DeleteLine(int row) {
    EnsureVideo();
    const int width = toolkit.windowWidth;
    const int height = toolkit.windowHeight;
    row = std::max(row, 1);
    if (row < height) {
        SaveRect(1, row + 1, width, height, lineScratch);
        RestoreRect(1, row, width, height - 1, lineScratch);
    }
    ScrollUp(0, 1, height, width, height);
}

void InsertLine(int row) {
    EnsureVideo();
    const int width = toolkit.windowWidth;
    const int height = toolkit.windowHeight;
    row = std::max(row, 1);
    if (row < height) {
        // The last row is left out of the copy and falls off the window. Saving the whole block
        // first lets source and target overlap by all but one row.
        SaveRect(1, row, width, height - 1, lineScratch);
        RestoreRect(1, row + 1, width, height, lineScratch);
    }
    ScrollUp(0, 1, std::min(row, height), width, std::min(row, height));
}

int SaveRect(int left, int top, int right, int bottom, std::span<std::uint8_t> buffer) {
    EnsureVideo();
    std::size_t offset = 0;
    for (int row = top; row <= bottom; ++row) {
        // A short buffer ends the copy between two cells, so character and attribute stay paired.
        // The rectangle is not clipped to the window.
        for (int column = left; column <= right && offset + 2 <= buffer.size(); ++column) {
            const ScreenCell cell = GetGridCell(AbsoluteColumn(column), AbsoluteRow(row));
            buffer[offset++] = cell.ch;
            buffer[offset++] = cell.attr;
        }
    }
    return static_cast<int>(offset);
}

// The buffer holds no coordinates: the rectangle and the window's origin must match those of
// SaveRect, or the cells land elsewhere. Cells beyond the buffer's end stay as they are.
int RestoreRect(int left, int top, int right, int bottom, std::span<const std::uint8_t> buffer) {
    EnsureVideo();
    std::size_t offset = 0;
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right && offset + 2 <= buffer.size(); ++column) {
            PutGridCell(AbsoluteColumn(column), AbsoluteRow(row), buffer[offset], buffer[offset + 1]);
            offset += 2;
        }
    }
    return static_cast<int>(offset);
}

std::uint8_t ReadAttribute(int column, int row) {
    EnsureVideo();
    return GetGridCell(AbsoluteColumn(column), AbsoluteRow(row)).attr;
}

// Sets one colour component; backgrounds lose the bright half, a bright foreground
// sets the intensity bit. A colour above 15 changes nothing.
int SetColor(int colour, int which) {
    EnsureVideo();
    const int previous = toolkit.attribute;
    if (colour < 0 || colour > 15) {
        return previous;
    }
    const bool background = which != 0;
    // The background has three bits, so 8-15 fall back to 0-7: 15 gives 7.
    if (background && colour >= 8) {
        colour -= 8;
    }
    std::uint8_t attribute = toolkit.attribute;
    if (background) {
        // 0x8F keeps the foreground, its brightness and bit 7. Attribute 0x07 with background 1
        // becomes 0x17.
        attribute = static_cast<std::uint8_t>((attribute & 0x8F) | (colour << 4));
        toolkit.lastBackground = static_cast<std::uint8_t>(colour);
    } else {
        // The bit is cleared first, or a dark colour set after a bright one would stay bright.
        // Foreground 11 on 0x17 sets the bit, leaves 3 and gives 0x1B; lastForeground then holds
        // 3.
        attribute = static_cast<std::uint8_t>(attribute & ~intensityBit);
        if (colour >= 8) {
            attribute |= intensityBit;
            colour -= 8;
        }
        attribute = static_cast<std::uint8_t>((attribute & 0xF8) | colour);
        toolkit.lastForeground = static_cast<std::uint8_t>(colour);
    }
    toolkit.attribute = attribute;
    return previous;
}

int SetColors(int foreground, int background) {
    const int previous = SetColor(foreground, 0);
    SetColor(background, 1);
    return previous;
}

int GetAttribute() {
    EnsureVideo();
    return toolkit.attribute;
}

// Replaces the whole byte, bit 7 included, and returns the new value. lastForeground and
// lastBackground are not touched.
int SetAttribute(int attribute) {
    EnsureVideo();
    toolkit.attribute = static_cast<std::uint8_t>(attribute);
    return toolkit.attribute;
}

int ReadKey() {
    EnsureVideo();
    // The second half of an extended key is handed out before a new key is read. A key with scan
    // code 59 thus gives 0, then 59.
    if (toolkit.pendingScanCode >= 0) {
        const int scan = toolkit.pendingScanCode;
        toolkit.pendingScanCode = -1;
        return scan;
    }
    const PcKey key = ReadWholeKey();
    if (key.ascii != 0) {
        return key.ascii;
    }
    toolkit.pendingScanCode = key.scan;
    return 0;
}

bool KeyPressed() {
    EnsureVideo();
    // Presenting here lets a loop that just polls for keys show what it has drawn.
    PresentConsole();
    return toolkit.pendingScanCode >= 0 || console.keyPressed();
}

int WaitKeyAscii() {
    EnsureVideo();
    // An extended key is used up in one call, giving 0; its scan code is dropped and not left for
    // ReadKey.
    return ReadWholeKey().ascii;
}

void Beep() { console.beep(); }

void PollBreak() {
    if (breakPending == 0) {
        return;
    }
    // Cleared before the hook runs, so a hook that polls again, or leaves by an exception, does
    // not meet the same break twice.
    breakPending = 0;
    (toolkitProfile.breakHook != nullptr ? toolkitProfile.breakHook : DoNothing)();
}
