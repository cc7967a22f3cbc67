// Terminal output: the grid diffed against the model of the terminal. A band of
// rows that moved by one line is moved by the terminal (a scroll region and one
// index or reverse index), then each cell that differs is sent with the shortest
// cursor move and attribute change we know of; where the terminal erases in the
// current background, a row's blanks may be erased in one go first.
#include "platform/terminal_output.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"

namespace {

// PC colour number -> ANSI colour number (the PC counts blue 1 and red 4).
constexpr int ansiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A short sequence built before it is chosen (a cursor move, an attribute change).
struct Sequence {
    char text[32];
    int length = 0;

    void Add(const char* part) {
        while (*part != '\0' && length < static_cast<int>(sizeof text)) {
            text[length++] = *part++;
        }
    }
    void AddNumber(int value) {
        char digits[12];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0 && n < 11);
        while (n > 0 && length < static_cast<int>(sizeof text)) {
            text[length++] = digits[--n];
        }
    }
    void Add(const Sequence& other) {
        for (int i = 0; i < other.length && length < static_cast<int>(sizeof text); ++i) {
            text[length++] = other.text[i];
        }
    }
};

void Append(TerminalBytes& out, const char* text, int length) {
    if (out.length + length > terminalOutputCapacity) {
        return;  // cannot happen within the bound; never overrun
    }
    std::memcpy(out.bytes + out.length, text, static_cast<std::size_t>(length));
    out.length += length;
}
void Append(TerminalBytes& out, const Sequence& sequence) { Append(out, sequence.text, sequence.length); }

// Bytes of the UTF-8 glyph of a code page 437 byte.
int GlyphLength(std::uint8_t ch) {
    const char32_t cp = ch == 0 ? U' ' : cp437ToUnicode[ch];
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : 3;
}

// The parts of an attribute's rendition: flags, and the colour numbers (-1 none).
struct Rendition {
    bool bold = false;
    bool underline = false;
    bool blink = false;
    bool reverse = false;
    int foreground = -1;
    int background = -1;
};

constexpr Rendition RenditionOf(std::uint8_t attr, int displayMode, int colours) {
    const int foreground = attr & 7;
    const bool bright = (attr & 8) != 0;
    const int background = (attr >> 4) & 7;
    Rendition r;
    r.blink = (attr & 0x80) != 0;
    if (displayMode == 7) {
        r.bold = bright;
        r.underline = foreground == 1 && background == 0;
        r.reverse = background != 0;
        return r;
    }
    r.bold = bright && colours < 16;
    r.foreground = (bright && colours >= 16 ? 90 : 30) + ansiOfPc[foreground];
    r.background = 40 + ansiOfPc[background];
    return r;
}

// The parameters of `to` that `from` lacks; all of them when from is null.
void AddRenditionParameters(Sequence& s, const Rendition& to, const Rendition* from) {
    const auto add = [&](bool wanted, bool had, const char* parameter) {
        if (wanted && !had) {
            s.Add(";");
            s.Add(parameter);
        }
    };
    add(to.bold, from != nullptr && from->bold, "1");
    add(to.underline, from != nullptr && from->underline, "4");
    add(to.blink, from != nullptr && from->blink, "5");
    add(to.reverse, from != nullptr && from->reverse, "7");
    if (to.foreground >= 0 && (from == nullptr || from->foreground != to.foreground)) {
        s.Add(";");
        s.AddNumber(to.foreground);
    }
    if (to.background >= 0 && (from == nullptr || from->background != to.background)) {
        s.Add(";");
        s.AddNumber(to.background);
    }
}

// The shortest change from the attribute in effect to attr: only what differs
// when nothing has to be switched off, else a reset and the whole rendition.
Sequence SgrChange(int current, std::uint8_t attr, const TerminalAbilities& abilities) {
    const Rendition to = RenditionOf(attr, abilities.displayMode, abilities.colours);
    Sequence s;
    if (current >= 0) {
        const Rendition from =
            RenditionOf(static_cast<std::uint8_t>(current), abilities.displayMode, abilities.colours);
        if ((!from.bold || to.bold) && (!from.underline || to.underline) && (!from.blink || to.blink) &&
            (!from.reverse || to.reverse)) {
            AddRenditionParameters(s, to, &from);
            if (s.length > 0) {
                s.text[0] = '[';  // the first ';' becomes the introducer's '['
                Sequence change;
                change.Add("\x1b");
                change.Add(s);
                change.Add("m");
                return change;
            }
            return s;  // it looks the same already
        }
    }
    s.Add("\x1b[0");
    AddRenditionParameters(s, to, nullptr);
    s.Add("m");
    return s;
}

// Horizontal move on the cursor's row; from may be screenColumns (a wrap pending).
Sequence HorizontalMove(int from, int to) {
    Sequence s;
    if (from == to) {
        return s;
    }
    if (from >= screenColumns || to == 0) {
        s.Add("\r");
        if (to > 0) {
            s.Add(HorizontalMove(0, to));
        }
        return s;
    }
    if (to > from) {
        s.Add("\x1b[");
        if (to - from > 1) {
            s.AddNumber(to - from);
        }
        s.Add("C");
        return s;
    }
    const int back = from - to;
    if (back <= 3) {
        for (int i = 0; i < back; ++i) {
            s.Add("\b");
        }
        return s;
    }
    s.Add("\x1b[");
    s.AddNumber(back);
    s.Add("D");
    Sequence viaReturn = HorizontalMove(screenColumns, to);
    return viaReturn.length < s.length ? viaReturn : s;
}

Sequence AbsoluteMove(int row, int column) {
    Sequence s;
    s.Add("\x1b[");
    if (row > 0 || column > 0) {
        s.AddNumber(row + 1);
    }
    if (column > 0) {
        s.Add(";");
        s.AddNumber(column + 1);
    }
    s.Add("H");
    return s;
}

// Vertical move by lines (down: line feeds or CSI B; up: CSI A), then the column.
// Line feeds are safe here: no scroll region is set between presentations and the
// target row is on the screen, so none of them scrolls.
Sequence VerticalMove(int fromRow, int fromColumn, int row, int column, bool lineFeeds) {
    Sequence s;
    int columnAfter = fromColumn;
    if (fromColumn >= screenColumns) {
        s.Add("\r");  // leave the pending wrap first
        columnAfter = 0;
    }
    const int lines = row > fromRow ? row - fromRow : fromRow - row;
    if (lineFeeds) {
        for (int i = 0; i < lines; ++i) {
            s.Add("\n");
        }
    } else {
        s.Add("\x1b[");
        if (lines > 1) {
            s.AddNumber(lines);
        }
        s.Add(row > fromRow ? "B" : "A");
    }
    s.Add(HorizontalMove(columnAfter, column));
    return s;
}

Sequence CursorMove(const TerminalModel& model, int row, int column) {
    Sequence best = AbsoluteMove(row, column);
    if (!model.cursorKnown) {
        return best;
    }
    const auto consider = [&best](const Sequence& candidate) {
        if (candidate.length < best.length) {
            best = candidate;
        }
    };
    if (row == model.cursorRow) {
        consider(HorizontalMove(model.cursorColumn, column));
    } else {
        consider(VerticalMove(model.cursorRow, model.cursorColumn, row, column, false));
        if (row > model.cursorRow && row - model.cursorRow <= 4) {
            consider(VerticalMove(model.cursorRow, model.cursorColumn, row, column, true));
        }
    }
    return best;
}

void MoveCursor(TerminalModel& model, TerminalBytes& out, int row, int column) {
    if (model.cursorKnown && model.cursorRow == row && model.cursorColumn == column) {
        return;
    }
    Append(out, CursorMove(model, row, column));
    model.cursorKnown = true;
    model.cursorRow = row;
    model.cursorColumn = column;
}

bool IsBlank(std::uint8_t ch) { return ch == ' ' || ch == 0; }

// What a blank shows in an attribute as one number: background, underline,
// reverse video and blinking (the colour count changes only the foreground),
// for the colour display [0] and the monochrome one [1].
struct BlankLooks {
    int of[2][256];
};

constexpr BlankLooks MakeBlankLooks() {
    BlankLooks looks{};
    for (int mode = 0; mode < 2; ++mode) {
        for (int attr = 0; attr < 256; ++attr) {
            const Rendition r = RenditionOf(static_cast<std::uint8_t>(attr), mode == 0 ? 3 : 7, 16);
            looks.of[mode][attr] = (r.background + 1) | (r.underline ? 0x100 : 0) | (r.reverse ? 0x200 : 0) |
                                   (r.blink ? 0x400 : 0);
        }
    }
    return looks;
}
constexpr BlankLooks blankLooks = MakeBlankLooks();

// Two cells look alike: the same glyph in the same attribute, or blanks on the
// same background (a blank shows no foreground; on the monochrome display the
// underline and the reverse video still show, and some consoles show blinking
// as a bright background).
bool LookAlike(const ScreenCell& a, const ScreenCell& b, const TerminalAbilities& abilities) {
    if (a.attr == b.attr && (a.ch == b.ch || (IsBlank(a.ch) && IsBlank(b.ch)))) {
        return true;
    }
    if (!IsBlank(a.ch) || !IsBlank(b.ch)) {
        return false;
    }
    const int mode = abilities.displayMode == 7 ? 1 : 0;
    return blankLooks.of[mode][a.attr] == blankLooks.of[mode][b.attr];
}

// One presentation: the model it updates, what the terminal can do, the grid it
// presents and the bytes it appends.
struct Painter {
    TerminalModel& model;
    const TerminalAbilities& abilities;
    const ConsoleGrid& grid;
    TerminalBytes& out;
};

bool Differs(const Painter& p, int row, int shownRow, int column) {
    return p.model.stale[shownRow][column] ||
           !LookAlike(p.model.shown[shownRow][column], p.grid.cells[row][column], p.abilities);
}

// Cells of grid row `row` that differ from what the terminal shows on `shownRow`.
// A row shown byte for byte as it stands, with no stale cell (most rows before
// most presentations), needs no look at its cells one by one.
int RowDifference(const Painter& p, int row, int shownRow) {
    if (std::memcmp(p.model.shown[shownRow], p.grid.cells[row], sizeof p.grid.cells[row]) == 0 &&
        std::memchr(p.model.stale[shownRow], true, sizeof p.model.stale[shownRow]) == nullptr) {
        return 0;
    }
    int count = 0;
    for (int column = 0; column < screenColumns; ++column) {
        count += Differs(p, row, shownRow, column) ? 1 : 0;
    }
    return count;
}

// A band of rows [top, bottom] whose content moved up (shift -1: the terminal's
// line top + 1 became grid line top) or down (shift +1) by one line.
struct Band {
    int top = 0;
    int bottom = -1;
    int shift = 0;
};

// What moving a band costs in cells beyond the cells it leaves to draw.
constexpr int scrollCostInCells = 12;

// The band whose moving by the terminal saves the most cells, if any saves.
Band FindMovedBand(const Painter& p) {
    int same[screenRows + 1] = {};   // prefix sums: cells differing in place
    int above[screenRows + 1] = {};  // ... against the shown row below (content moved up)
    int below[screenRows + 1] = {};  // ... against the shown row above (content moved down)
    for (int row = 0; row < screenRows; ++row) {
        same[row + 1] = same[row] + RowDifference(p, row, row);
    }
    if (same[screenRows] == 0) {
        return Band{};  // nothing to draw at all
    }
    for (int row = 0; row < screenRows; ++row) {
        above[row + 1] = above[row] + (row + 1 < screenRows ? RowDifference(p, row, row + 1) : screenColumns);
        below[row + 1] = below[row] + (row > 0 ? RowDifference(p, row, row - 1) : screenColumns);
    }
    Band best;
    int bestSaving = 0;
    for (int top = 0; top < screenRows; ++top) {
        for (int bottom = top + 2; bottom < screenRows; ++bottom) {
            const int inPlace = same[bottom + 1] - same[top];
            const int movedUp = above[bottom] - above[top] + screenColumns + scrollCostInCells;
            const int movedDown = below[bottom + 1] - below[top + 1] + screenColumns + scrollCostInCells;
            if (inPlace - movedUp > bestSaving) {
                bestSaving = inPlace - movedUp;
                best = Band{.top = top, .bottom = bottom, .shift = -1};
            }
            if (inPlace - movedDown > bestSaving) {
                bestSaving = inPlace - movedDown;
                best = Band{.top = top, .bottom = bottom, .shift = 1};
            }
        }
    }
    return best;
}

// Moves the band on the terminal: a scroll region over its rows, an index at its
// bottom (up) or a reverse index at its top (down), the region reset, which puts
// the cursor home. The line that comes in is stale.
void ScrollBand(TerminalModel& model, TerminalBytes& out, const Band& band) {
    const int fresh = band.shift < 0 ? band.bottom : band.top;
    Sequence s;
    s.Add("\x1b[");
    s.AddNumber(band.top + 1);
    s.Add(";");
    s.AddNumber(band.bottom + 1);
    s.Add("r");
    s.Add(AbsoluteMove(fresh, 0));
    s.Add(band.shift < 0 ? "\n" : "\x1bM");
    s.Add("\x1b[r");
    Append(out, s);
    const int from = band.shift < 0 ? band.top + 1 : band.top;
    const int to = band.shift < 0 ? band.top : band.top + 1;
    const auto rows = static_cast<std::size_t>(band.bottom - band.top);
    std::memmove(&model.shown[to], &model.shown[from], sizeof model.shown[0] * rows);
    std::memmove(&model.stale[to], &model.stale[from], sizeof model.stale[0] * rows);
    for (bool& cell : model.stale[fresh]) {
        cell = true;
    }
    model.cursorKnown = true;
    model.cursorRow = 0;
    model.cursorColumn = 0;
}

// The attribute a blank at `column` is sent in: the one in effect when the blank
// looks the same in it (no change needed), else the one of the next glyph after
// the blanks like it when it looks the same there (one change serves both), else
// its own.
std::uint8_t BlankAttribute(const Painter& p, int row, int column) {
    const ScreenCell blank{' ', p.grid.cells[row][column].attr};
    if (p.model.attribute >= 0 &&
        LookAlike(blank, ScreenCell{' ', static_cast<std::uint8_t>(p.model.attribute)}, p.abilities)) {
        return static_cast<std::uint8_t>(p.model.attribute);
    }
    int next = column + 1;
    while (next < screenColumns && IsBlank(p.grid.cells[row][next].ch) &&
           LookAlike(p.grid.cells[row][next], blank, p.abilities)) {
        ++next;
    }
    if (next < screenColumns && !IsBlank(p.grid.cells[row][next].ch) &&
        LookAlike(blank, ScreenCell{' ', p.grid.cells[row][next].attr}, p.abilities)) {
        return p.grid.cells[row][next].attr;
    }
    return blank.attr;
}

// The cell as it will be sent: a blank as a space in the attribute above.
ScreenCell CellToSend(const Painter& p, int row, int column) {
    ScreenCell cell = p.grid.cells[row][column];
    if (IsBlank(cell.ch)) {
        cell = ScreenCell{' ', BlankAttribute(p, row, column)};
    }
    return cell;
}

// Cells from column on that look like `cell`.
int RunLength(const Painter& p, int row, int column, const ScreenCell& cell) {
    int end = column + 1;
    while (end < screenColumns && LookAlike(p.grid.cells[row][end], cell, p.abilities)) {
        ++end;
    }
    return end - column;
}

// Skips unchanged cells before `column` on the cursor's row by writing them again
// when that is shorter than a move and they look right in the attribute in effect.
bool RewriteGap(Painter& p, int row, int column) {
    TerminalModel& model = p.model;
    if (!model.cursorKnown || model.cursorRow != row || model.cursorColumn >= column || model.attribute < 0) {
        return false;
    }
    const auto attr = static_cast<std::uint8_t>(model.attribute);
    int bytes = 0;
    for (int c = model.cursorColumn; c < column; ++c) {
        const ScreenCell cell = p.grid.cells[row][c];
        if (model.stale[row][c] || !LookAlike(cell, ScreenCell{cell.ch, attr}, p.abilities)) {
            return false;
        }
        bytes += GlyphLength(cell.ch);
    }
    if (bytes > CursorMove(model, row, column).length) {
        return false;
    }
    for (int c = model.cursorColumn; c < column; ++c) {
        AppendGlyphBytes(p.out, p.grid.cells[row][c].ch);
        model.shown[row][c] = ScreenCell{p.grid.cells[row][c].ch, attr};
    }
    model.cursorColumn = column;
    return true;
}

// Puts the cursor on the cell, over the cells before it or by a move.
void ReachCell(Painter& p, int row, int column) {
    if (!RewriteGap(p, row, column)) {
        MoveCursor(p.model, p.out, row, column);
    }
}

void MarkShown(TerminalModel& model, int row, int column, int count, const ScreenCell& cell) {
    for (int c = column; c < column + count; ++c) {
        model.shown[row][c] = cell;
        model.stale[row][c] = false;
    }
}

// Blanks in this attribute can be erased: the terminal erases in the current
// background, and on the colour display an erased cell then looks like a blank in
// any foreground (not when blinking, which some consoles show as a bright background).
bool Erasable(const TerminalAbilities& abilities, std::uint8_t attr) {
    return abilities.backColourErase && abilities.eraseCharacters && abilities.displayMode == 3 &&
           (attr & 0x80) == 0;
}

// Erases `count` cells from the cursor in the attribute in effect (to the end of
// the line when they reach the last column); the cursor stays where it was.
void AppendErase(Painter& p, int row, int column, int count) {
    MarkShown(p.model, row, column, count, ScreenCell{' ', static_cast<std::uint8_t>(p.model.attribute)});
    Sequence sequence;
    sequence.Add("\x1b[");
    if (column + count < screenColumns) {
        sequence.AddNumber(count);
    }
    sequence.Add(column + count == screenColumns ? "K" : "X");
    Append(p.out, sequence);
}

// Sends `count` cells that look like `cell` from the cursor; long runs of blanks
// as erased characters where the terminal can erase them.
// The repeat sequence (REP) is never sent: many terminals that call themselves
// xterm do not have it, and a repeat they drop would leave old characters showing.
void AppendRun(Painter& p, int row, int column, int count, const ScreenCell& cell) {
    if (IsBlank(cell.ch) && Erasable(p.abilities, cell.attr) &&
        ((column + count == screenColumns && count > 3) || count > 8)) {
        AppendErase(p, row, column, count);
        return;
    }
    MarkShown(p.model, row, column, count, cell);
    for (int i = 0; i < count; ++i) {
        AppendGlyphBytes(p.out, cell.ch);
    }
    // After the last column the terminal waits to wrap.
    p.model.cursorColumn = column + count;
}

void SetAttribute(Painter& p, std::uint8_t attr) {
    if (p.model.attribute != attr) {
        Append(p.out, SgrChange(p.model.attribute, attr, p.abilities));
        p.model.attribute = attr;
    }
}

// Sends the cells of [from, to) on the row that differ from what the terminal shows.
void AppendCells(Painter& p, int row, int from, int to) {
    int column = from;
    while (column < to) {
        if (!Differs(p, row, row, column)) {
            ++column;
            continue;
        }
        ReachCell(p, row, column);
        const ScreenCell cell = CellToSend(p, row, column);
        SetAttribute(p, cell.attr);
        const int count = std::min(RunLength(p, row, column, cell), to - column);
        AppendRun(p, row, column, count, cell);
        column += count;
    }
}

// Columns [first, last] of a row: the differing blanks of one background, the
// one most of them share, from the first of them to the last.
struct Span {
    int first = 0;
    int last = -1;
};

Span ErasableSpan(const Painter& p, int row) {
    int count[8] = {};
    Span spans[8];
    for (int column = 0; column < screenColumns; ++column) {
        const ScreenCell cell = p.grid.cells[row][column];
        if (!IsBlank(cell.ch) || !Erasable(p.abilities, cell.attr) || !Differs(p, row, row, column)) {
            continue;
        }
        const int background = (cell.attr >> 4) & 7;
        if (count[background]++ == 0) {
            spans[background].first = column;
        }
        spans[background].last = column;
    }
    int best = 0;
    for (int background = 1; background < 8; ++background) {
        best = count[background] > count[best] ? background : best;
    }
    return spans[best];
}

// What a trial that may be undone changes: the row's model, the attribute, the
// cursor and the bytes.
struct RowState {
    ScreenCell shown[screenColumns];
    bool stale[screenColumns];
    int attribute;
    bool cursorKnown;
    int cursorRow;
    int cursorColumn;
    int length;
};

void SaveRow(const Painter& p, int row, RowState& state) {
    std::memcpy(state.shown, p.model.shown[row], sizeof state.shown);
    std::memcpy(state.stale, p.model.stale[row], sizeof state.stale);
    state.attribute = p.model.attribute;
    state.cursorKnown = p.model.cursorKnown;
    state.cursorRow = p.model.cursorRow;
    state.cursorColumn = p.model.cursorColumn;
    state.length = p.out.length;
}

void RestoreRow(Painter& p, int row, const RowState& state) {
    std::memcpy(p.model.shown[row], state.shown, sizeof state.shown);
    std::memcpy(p.model.stale[row], state.stale, sizeof state.stale);
    p.model.attribute = state.attribute;
    p.model.cursorKnown = state.cursorKnown;
    p.model.cursorRow = state.cursorRow;
    p.model.cursorColumn = state.cursorColumn;
    p.out.length = state.length;
}

// The row with the span erased first, so that its blanks need no drawing and
// the cells between them are reached by moving the cursor.
void AppendRowErasingSpan(Painter& p, int row, const Span& span) {
    AppendCells(p, row, 0, span.first);
    ReachCell(p, row, span.first);
    SetAttribute(p, BlankAttribute(p, row, span.first));
    AppendErase(p, row, span.first, span.last + 1 - span.first);
    AppendCells(p, row, span.first, screenColumns);
}

// The row's changes cell by cell, or with a span of blanks erased first when
// that is shorter.
void AppendRowChanges(Painter& p, int row) {
    const Span span = ErasableSpan(p, row);
    if (span.last - span.first < 3) {
        AppendCells(p, row, 0, screenColumns);
        return;
    }
    RowState before;
    SaveRow(p, row, before);
    AppendCells(p, row, 0, screenColumns);
    const int plain = p.out.length - before.length;
    RestoreRow(p, row, before);
    AppendRowErasingSpan(p, row, span);
    if (p.out.length - before.length >= plain) {
        RestoreRow(p, row, before);
        AppendCells(p, row, 0, screenColumns);
    }
}

void AppendCursorState(TerminalModel& model, const ConsoleGrid& grid, TerminalBytes& out) {
    const int row = grid.cursorRow < 0 ? 0 : grid.cursorRow >= screenRows ? screenRows - 1 : grid.cursorRow;
    const int column = grid.cursorColumn < 0                ? 0
                       : grid.cursorColumn >= screenColumns ? screenColumns - 1
                                                            : grid.cursorColumn;
    // Start line with bit 5 set is the PC's invisible cursor (32 as the programs use it).
    const int visible = (grid.cursorStart & 0x20) == 0 ? 1 : 0;
    if (visible == 1) {
        MoveCursor(model, out, row, column);
    }
    if (model.cursorVisible != visible) {
        const char* sequence = visible == 1 ? "\x1b[?25h" : "\x1b[?25l";
        Append(out, sequence, static_cast<int>(std::strlen(sequence)));
        model.cursorVisible = visible;
    }
}

}  // namespace

void AppendGlyphBytes(TerminalBytes& out, std::uint8_t ch) {
    const char32_t cp = ch == 0 ? U' ' : cp437ToUnicode[ch];
    char utf8[3];
    if (cp < 0x80) {
        utf8[0] = static_cast<char>(cp);
        Append(out, utf8, 1);
    } else if (cp < 0x800) {
        utf8[0] = static_cast<char>(0xC0 | (cp >> 6));
        utf8[1] = static_cast<char>(0x80 | (cp & 0x3F));
        Append(out, utf8, 2);
    } else {
        utf8[0] = static_cast<char>(0xE0 | (cp >> 12));
        utf8[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        utf8[2] = static_cast<char>(0x80 | (cp & 0x3F));
        Append(out, utf8, 3);
    }
}

void ForgetTerminalModel(TerminalModel& model) {
    for (auto& row : model.stale) {
        for (bool& cell : row) {
            cell = true;
        }
    }
    model.attribute = -1;
    model.cursorKnown = false;
    model.cursorVisible = -1;
}

bool AppendGridChanges(TerminalModel& model, const TerminalAbilities& abilities, const ConsoleGrid& grid,
                       TerminalBytes& out) {
    Painter p{.model = model, .abilities = abilities, .grid = grid, .out = out};
    const int start = out.length;
    const auto hideCursor = [&] {
        if (model.cursorVisible != 0) {
            Append(out, "\x1b[?25l", 6);  // no cursor flashing across the screen while drawing
            model.cursorVisible = 0;
        }
    };
    const Band band = FindMovedBand(p);
    if (band.shift != 0) {
        hideCursor();
        ScrollBand(model, out, band);
    }
    for (int row = 0; row < screenRows; ++row) {
        if (RowDifference(p, row, row) > 0) {
            hideCursor();
            AppendRowChanges(p, row);
        }
    }
    const bool changed = out.length > start;
    AppendCursorState(model, grid, out);
    return changed;
}

std::string AttributeSgr(std::uint8_t attr, int displayMode, int colours) {
    const Sequence s = SgrChange(-1, attr, TerminalAbilities{.displayMode = displayMode, .colours = colours});
    return std::string(s.text, static_cast<std::size_t>(s.length));
}
