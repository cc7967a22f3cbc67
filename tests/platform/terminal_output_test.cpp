// The terminal output diff: the bytes of a few typical changes, and long random
// runs played on a small terminal emulator that must then show the grid, for
// each kind of terminal the output adapts to.
#include "platform/terminal_output.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "platform/cp437.h"

namespace {

// What a cell of the emulated terminal shows.
struct Look {
    // Colours are kept as the SGR parameter numbers themselves, so ApplySgr can store a parameter
    // unchanged. 39 and 49 are the SGR codes for the terminal's default colours, which is what a
    // reset leaves.
    char32_t glyph = U' ';
    int foreground = 39;
    int background = 49;
    bool bold = false;
    bool underline = false;
    bool blink = false;
    bool reverse = false;
};

// A terminal that understands what the output uses (positions and relative moves,
// CR, LF, BS, the scroll region with index and reverse index, SGR, erasing and
// repeating) and fails the test on anything else or on a glyph written while a
// wrap is pending.
class Emulator {
public:
    Look cells[screenRows][screenColumns];

    // No test puts a question mark in its grid, so a cell the first presentation fails to draw
    // shows up as wrong. Starting from blanks would hide a skipped blank.
    explicit Emulator(bool backColourErase) : bce(backColourErase) {
        for (auto& row : cells) {
            for (Look& cell : row) {
                cell.glyph = U'?';  // whatever was there before
            }
        }
    }

    // Each branch leaves i at the first byte not yet consumed. Cursor, pen and scroll region carry
    // over from one call to the next, but a sequence must be complete within one call: Escape sees
    // only these bytes.
    void Feed(std::string_view bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            if (byte == 0x1b) {
                i = Escape(bytes, i + 1);
            } else if (byte == '\r') {
                column = 0;
                ++i;
            } else if (byte == '\n') {
                LineFeed();
                ++i;
            } else if (byte == '\b') {
                // With a wrap pending, column equals screenColumns, and terminals disagree on
                // where a backspace then lands. Such output is reported as a failure even though
                // the emulator could pick an answer.
                EXPECT_LT(column, screenColumns) << "backspace from a pending wrap";
                column = column > 0 ? column - 1 : 0;
                ++i;
            } else {
                i = Glyph(bytes, i);
            }
        }
    }

    // The look of a PC attribute: its full SGR sequence applied from scratch.
    static Look LookOf(std::uint8_t attr, int displayMode, int colours) {
        // The expected look comes from the same AttributeSgr that belongs to the output, so
        // comparing looks tests the diffing and not the colour mapping. Particular SGR codes are
        // pinned by the literal byte strings in the tests below.
        const std::string sgr = AttributeSgr(attr, displayMode, colours);
        EXPECT_EQ(sgr.substr(0, 2), "\x1b[");
        int params[16] = {};
        int n = 0;
        // Starts behind the two introducer bytes and stops before the last byte, the final m. For
        // "\x1b[0;97;40m" this gives 0, 97 and 40 with n = 2, hence n + 1 parameters for ApplySgr.
        for (std::size_t i = 2; i + 1 < sgr.size() && n < 16; ++i) {
            if (sgr[i] == ';') {
                ++n;
            } else {
                params[n] = params[n] * 10 + (sgr[i] - '0');
            }
        }
        Look look;
        ApplySgr(look, params, n + 1);
        return look;
    }

private:
    // True if erased and scrolled-in cells take the pen's background, false if they take the
    // default one. It has to agree with the abilities given to the output, or a correct diff would
    // look wrong.
    bool bce;
    Look pen;
    int row = 0;
    int column = 0;  // screenColumns: a wrap pending
    // Scroll region as zero-based rows, both ends included.
    int top = 0;
    int bottom = screenRows - 1;
    char32_t last = 0;

    // Only the background can survive an erase. With a pen of 93;44 the cell becomes a blank on 44
    // under back-colour erase and on 49 without it; bold, underline, blink and reverse are dropped
    // in both cases.
    Look Erased() const {
        Look cell;
        cell.background = bce ? pen.background : 49;
        return cell;
    }
    // Copies in ascending order so that each row is read before it is overwritten. The row left
    // free at the end is erased with the current pen, so the colours in effect while scrolling
    // matter.
    void ScrollUp(int from, int to) {
        for (int r = from; r < to; ++r) {
            for (int c = 0; c < screenColumns; ++c) {
                cells[r][c] = cells[r + 1][c];
            }
        }
        for (Look& cell : cells[to]) {
            cell = Erased();
        }
    }
    // The mirror of ScrollUp: it has to run from the bottom, otherwise the first row would be
    // copied over the whole range.
    void ScrollDown(int from, int to) {
        for (int r = to; r > from; --r) {
            for (int c = 0; c < screenColumns; ++c) {
                cells[r][c] = cells[r - 1][c];
            }
        }
        for (Look& cell : cells[from]) {
            cell = Erased();
        }
    }
    // The column stays as it is, so reaching the start of the next row takes a CR as well.
    // Scrolling happens only on the region's last row; on the screen's last row outside the region
    // nothing moves.
    void LineFeed() {
        if (column >= screenColumns) {
            ADD_FAILURE() << "line feed from a pending wrap";
        }
        if (row == bottom) {
            ScrollUp(top, bottom);
        } else if (row < screenRows - 1) {
            ++row;
        }
    }
    void Put(char32_t glyph) {
        EXPECT_LT(column, screenColumns) << "a glyph relies on the wrap at row " << row;
        // EXPECT_LT records the failure but lets execution go on, so this return is what keeps the
        // write inside the row.
        if (column >= screenColumns) {
            return;
        }
        Look cell = pen;
        cell.glyph = glyph;
        // Writing the last column leaves column equal to screenColumns, the pending wrap. The next
        // glyph is then an error until a CR or a positioning sequence moves the cursor.
        cells[row][column++] = cell;
        last = glyph;
    }
    std::size_t Glyph(std::string_view bytes, std::size_t i) {
        std::size_t pos = i;
        // DecodeUtf8 moves pos past the character, and that position goes back to Feed. One code
        // point fills one cell however many bytes it has: the three bytes of ═ advance the cursor
        // by one column.
        const char32_t cp = DecodeUtf8(bytes, pos);
        Put(cp);
        return pos;
    }
    // Parameters take effect from left to right, so a 0 has to come first: it wipes whatever
    // preceded it. It is also the only accepted way to switch an attribute off, since codes such
    // as 25 end in the failure branch, as do bright backgrounds.
    static void ApplySgr(Look& pen, const int* p, int n) {
        for (int k = 0; k < n; ++k) {
            const int v = p[k];
            if (v == 0) {
                pen = Look{};
            } else if (v == 1) {
                pen.bold = true;
            } else if (v == 4) {
                pen.underline = true;
            } else if (v == 5) {
                pen.blink = true;
            } else if (v == 7) {
                pen.reverse = true;
            } else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) {
                pen.foreground = v;
            } else if (v >= 40 && v <= 47) {
                pen.background = v;
            } else {
                ADD_FAILURE() << "SGR " << v;
            }
        }
    }
    // Called with i just behind the ESC byte; returns the index after the sequence. Apart from
    // reverse index, only sequences introduced by a bracket are accepted.
    std::size_t Escape(std::string_view bytes, std::size_t i) {
        if (i < bytes.size() && bytes[i] == 'M') {  // reverse index
            if (row == top) {
                ScrollDown(top, bottom);
            } else if (row > 0) {
                --row;
            }
            return i + 1;
        }
        if (i >= bytes.size() || bytes[i] != '[') {
            ADD_FAILURE() << "unknown escape";
            return i;
        }
        ++i;
        const bool isPrivate = i < bytes.size() && bytes[i] == '?';
        i += isPrivate ? 1 : 0;
        int params[16] = {};
        int n = 0;
        bool any = false;
        while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) {
            if (bytes[i] == ';') {
                ++n;
            } else {
                params[n] = params[n] * 10 + (bytes[i] - '0');
                any = true;
            }
            ++i;
        }
        // Tells a bare "\x1b[r" (count 0) from one with parameters. A lone semicolon counts as two
        // empty parameters.
        const int count = any || n > 0 ? n + 1 : 0;
        const char final = i < bytes.size() ? bytes[i] : '\0';
        // A parameter that is absent or zero takes its default. So "\x1b[21H" gives row index 20
        // and column index 0.
        const auto arg = [&](int k, int otherwise) {
            return k < count && params[k] > 0 ? params[k] : otherwise;
        };
        // Private modes are checked for set or reset and otherwise ignored, because they do not
        // change what the cells show. Cursor visibility is therefore not covered by the grid
        // comparison.
        if (isPrivate) {
            EXPECT_TRUE(final == 'h' || final == 'l');
            return i + 1;
        }
        switch (final) {
            case 'H':
                row = arg(0, 1) - 1;
                column = arg(1, 1) - 1;
                break;
            case 'A':
                row = std::max(row - arg(0, 1), 0);
                break;
            case 'B':
                row = std::min(row + arg(0, 1), screenRows - 1);
                break;
            case 'C':
                // Like backspace, relative horizontal moves are refused while a wrap is pending,
                // because terminals differ there. CR and absolute positioning remain allowed.
                EXPECT_LT(column, screenColumns);
                column = std::min(column + arg(0, 1), screenColumns - 1);
                break;
            case 'D':
                EXPECT_LT(column, screenColumns);
                column = std::max(column - arg(0, 1), 0);
                break;
            case 'r':
                // "\x1b[3;21r" gives top 2 and bottom 20; without parameters the region is the
                // whole screen again. Setting it also homes the cursor, so the output has to
                // position the cursor afresh after each change of region.
                top = arg(0, 1) - 1;
                bottom = arg(1, screenRows) - 1;
                row = 0;
                column = 0;
                break;
            case 'm':
                // "\x1b[m" has no parameters but means a reset, so the zero already in params[0]
                // is passed as one.
                ApplySgr(pen, params, count == 0 ? 1 : count);
                break;
            case 'J':
                for (auto& r : cells) {
                    for (Look& cell : r) {
                        cell = Erased();
                    }
                }
                break;
            case 'K':
                // Erases up to the end of the row without moving the cursor. The min keeps a
                // pending wrap inside the row, where it erases the last column.
                for (int c = std::min(column, screenColumns - 1); c < screenColumns; ++c) {
                    cells[row][c] = Erased();
                }
                break;
            case 'X':
                // Erases at most up to the row's end and leaves the cursor where it is, so the
                // output needs a separate move to get past the erased cells.
                for (int c = column; c < std::min(column + arg(0, 1), screenColumns); ++c) {
                    cells[row][c] = Erased();
                }
                break;
            case 'b':
                // Repeating goes through Put, so the copies use the current pen and fall under the
                // same check against a pending wrap.
                EXPECT_LT(last, 0x80u) << "only one-byte glyphs are repeated";
                for (int k = 0; k < arg(0, 1); ++k) {
                    Put(last);
                }
                break;
            default:
                ADD_FAILURE() << "unknown sequence ending in " << final;
        }
        return i + 1;
    }
};

bool IsBlankGlyph(char32_t glyph) { return glyph == U' '; }

// The emulated terminal shows the grid: glyphs in their look, blanks on their
// background with their blinking (on the monochrome display also with their
// underline and reverse video).
void ExpectShowsGrid(const Emulator& e, const ConsoleGrid& grid, const TerminalAbilities& abilities) {
    // Built once per comparison so that AttributeSgr is parsed 256 times and not once per screen
    // cell.
    Look looks[256];
    for (int attr = 0; attr < 256; ++attr) {
        looks[attr] =
            Emulator::LookOf(static_cast<std::uint8_t>(attr), abilities.displayMode, abilities.colours);
    }
    int wrong = 0;
    for (int row = 0; row < screenRows; ++row) {
        for (int column = 0; column < screenColumns; ++column) {
            const ScreenCell cell = grid.cells[row][column];
            // Character 0 has to appear as a blank, so the output must send a space for it and not
            // a control byte.
            const char32_t glyph = cell.ch == 0 ? U' ' : cp437ToUnicode[cell.ch];
            const Look& want = looks[cell.attr];
            const Look& got = e.cells[row][column];
            bool same = got.glyph == glyph && got.background == want.background &&
                        got.underline == want.underline && got.reverse == want.reverse &&
                        got.blink == want.blink;
            // The text colour and bold of a blank cannot be seen, and the output may leave them as
            // they were. A blank of attribute 0x1F drawn with the pen of 0x1E passes, because both
            // have background 44.
            if (!IsBlankGlyph(glyph)) {
                same = same && got.foreground == want.foreground && got.bold == want.bold;
            }
            // The counter rises only for wrong cells, and reporting stops after five so that a
            // shifted screen does not flood the log.
            if (!same && ++wrong <= 5) {
                ADD_FAILURE() << "row " << row << " column " << column << ": glyph "
                              << static_cast<int>(got.glyph) << " for " << static_cast<int>(glyph)
                              << ", colours " << got.foreground << "/" << got.background << " for "
                              << want.foreground << "/" << want.background;
            }
        }
    }
}

// Sends the difference between model and grid and leaves the model describing the new screen, so a
// second call with the same model yields only later changes. The buffer is shared by all calls:
// its length must be zeroed first, or earlier bytes would be returned again. The result is a copy.
std::string Present(TerminalModel& model, const TerminalAbilities& abilities, const ConsoleGrid& grid) {
    static TerminalBytes out;
    out.length = 0;
    AppendGridChanges(model, abilities, grid, out);
    return std::string(out.bytes, static_cast<std::size_t>(out.length));
}

// A screen like the spreadsheet's: frame rows, row numbers, cells of numbers.
void FillSheetLike(ConsoleGrid& grid, int firstRow) {
    for (int row = 0; row < screenRows; ++row) {
        for (int column = 0; column < screenColumns; ++column) {
            ScreenCell& cell = grid.cells[row][column];
            if (row < 2 || row > 20) {
                cell = ScreenCell{static_cast<std::uint8_t>(row == 1 ? 0xCD : ' '), 0x70};
            } else if (column < 3) {
                const int number = firstRow + row - 2;
                // Three digits, so the number must stay within 0 to 999.
                const int digit = column == 0 ? number / 100 : column == 1 ? number / 10 % 10 : number % 10;
                cell = ScreenCell{static_cast<std::uint8_t>('0' + digit), 0x70};
            } else if (column == 3 || column == 79) {
                cell = ScreenCell{0xBA, 0x70};
            } else {
                // Two equal digits open each group of twelve columns. With firstRow 7, row 2 holds
                // 9 in columns 4 and 5 (7 + 2 + 0) and 0 in columns 16 and 17 (7 + 2 + 1, modulo
                // 10). Digits and blanks differ in text colour but share a background, so blanks
                // can be sent without a colour change.
                const bool digitCell = (column - 4) % 12 < 2;
                cell = ScreenCell{
                    static_cast<std::uint8_t>(digitCell ? '0' + (firstRow + row + column / 12) % 10 : ' '),
                    static_cast<std::uint8_t>(digitCell ? 0x1E : 0x1F)};
            }
        }
    }
}

TEST(TerminalOutput, ScrollingByOneRowMovesTheBandAndDrawsTheNewRow) {
    const TerminalAbilities abilities{
        .displayMode = 3, .colours = 256, .backColourErase = true, .eraseCharacters = true};
    ConsoleGrid grid;
    grid.cursorStart = 32;
    FillSheetLike(grid, 0);
    TerminalModel model;
    ForgetTerminalModel(model);
    Emulator e(abilities.backColourErase);
    e.Feed(Present(model, abilities, grid));
    FillSheetLike(grid, 1);
    const std::string down = Present(model, abilities, grid);
    e.Feed(down);
    ExpectShowsGrid(e, grid, abilities);
    // The sequence counts from 1, so 3;21 is the band of rows 2 to 20. A line feed on its last row
    // moves it up, and the region is reset before anything else is drawn. Position 0 demands that
    // the scroll comes before the cell changes.
    EXPECT_EQ(down.find("\x1b[3;21r\x1b[21H\n\x1b[r"), 0u) << down;
    // Nineteen rows written again would take far more than 200 bytes, so this fails if the scroll
    // is sent but the band is still redrawn.
    EXPECT_LT(down.size(), 200u) << down;

    FillSheetLike(grid, 0);
    const std::string up = Present(model, abilities, grid);
    e.Feed(up);
    ExpectShowsGrid(e, grid, abilities);
    // In the other direction the cursor goes to the first row of the band, where a reverse index
    // scrolls down.
    EXPECT_EQ(up.find("\x1b[3;21r\x1b[3H\x1bM\x1b[r"), 0u) << up;
}

struct BytesCase {
    const char* name;
    TerminalAbilities abilities;
    std::uint8_t before[4][2];  // the first four cells of row 0 as shown: character, attribute
    std::uint8_t after[4][2];   // ... as the grid has them
    const char* expected;       // what is sent for them, cursor hidden and placed at 0,0
};

TEST(TerminalOutput, BytesOfSmallChanges) {
    constexpr TerminalAbilities colour{.displayMode = 3, .colours = 256};
    constexpr TerminalAbilities mono{.displayMode = 7, .colours = 0};
    // A change from 0x1F to 0x1E alters only the text colour, so 93 alone is sent, while leaving
    // 0x8F for 0x0F must drop blink and therefore resets and names both colours again. Unchanged
    // cells before or between changes are rewritten where that is shorter than a cursor move.
    const BytesCase cases[] = {
        {"foreground only",
         colour,
         {{'a', 0x1F}, {'b', 0x1F}, {'c', 0x1F}, {'d', 0x1F}},
         {{'a', 0x1F}, {'B', 0x1E}, {'c', 0x1F}, {'d', 0x1F}},
         "a\x1b[93mB"},
        {"a blank keeps the colours in effect",
         colour,
         {{'a', 0x1F}, {'b', 0x1F}, {'c', 0x1F}, {'d', 0x1F}},
         {{'x', 0x1E}, {' ', 0x1F}, {'y', 0x1E}, {'d', 0x1F}},
         "\x1b[93mx y"},
        {"blink off needs a reset",
         colour,
         {{'a', 0x8F}, {'b', 0x8F}, {'c', 0x8F}, {'d', 0x8F}},
         {{'a', 0x0F}, {'b', 0x8F}, {'c', 0x8F}, {'d', 0x8F}},
         "\x1b[0;97;40ma"},
        {"a short gap is written again",
         colour,
         {{'a', 0x07}, {'b', 0x07}, {'c', 0x07}, {'d', 0x07}},
         {{'x', 0x07}, {'b', 0x07}, {'y', 0x07}, {'d', 0x07}},
         "xby"},
        {"monochrome underline",
         mono,
         {{'a', 0x07}, {'b', 0x07}, {'c', 0x07}, {'d', 0x07}},
         {{'a', 0x07}, {'b', 0x01}, {'c', 0x07}, {'d', 0x07}},
         "a\x1b[4mb"},
    };
    for (const BytesCase& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleGrid grid;
        grid.cursorStart = 32;
        TerminalModel model;
        ForgetTerminalModel(model);
        for (int i = 0; i < 4; ++i) {
            grid.cells[0][i] = ScreenCell{c.before[i][0], c.before[i][1]};
        }
        // Called only to bring the model to the "before" cells; the bytes are not of interest.
        Present(model, c.abilities, grid);
        // Cursor and attribute are set by hand because the first presentation leaves them wherever
        // its drawing ended. Otherwise the expected strings would have to begin with a position
        // and a colour sequence.
        model.cursorRow = 0;
        model.cursorColumn = 0;
        model.attribute = c.before[0][1];
        for (int i = 0; i < 4; ++i) {
            grid.cells[0][i] = ScreenCell{c.after[i][0], c.after[i][1]};
        }
        EXPECT_EQ(Present(model, c.abilities, grid), c.expected);
    }
}

TEST(TerminalOutput, RunsAreSentWholeNeverAsARepeat) {
    const TerminalAbilities abilities{
        .displayMode = 3, .colours = 256, .backColourErase = true, .eraseCharacters = true};
    ConsoleGrid grid;
    grid.cursorStart = 32;
    TerminalModel model;
    ForgetTerminalModel(model);
    // Gets the blank screen out of the way, so that the next call sends little more than the two
    // runs.
    Present(model, abilities, grid);
    for (int column = 0; column < 10; ++column) {
        grid.cells[3][column] = ScreenCell{'x', 0x07};
        grid.cells[4][column] = ScreenCell{0xCD, 0x07};  // ═
    }
    const std::string sent = Present(model, abilities, grid);
    EXPECT_NE(sent.find("xxxxxxxxxx"), std::string::npos) << sent;
    EXPECT_NE(sent.find("══════════"), std::string::npos) << sent;
    // The grid holds no letter b, so one in the output could only be the final byte of a repeat
    // sequence.
    EXPECT_EQ(sent.find("b"), std::string::npos) << sent;
}

// The final bytes of the control sequences in the output, in order.
std::string SequenceFinals(const std::string& bytes) {
    std::string finals;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == '\x1b' && bytes[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < bytes.size() &&
                   ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';' || bytes[end] == '?')) {
                ++end;
            }
            if (end < bytes.size()) {
                finals += bytes[end];
            }
            i = end;
        }
    }
    return finals;
}

struct RepaintCase {
    const char* name;
    TerminalAbilities abilities;
    bool blinking;         // every cell blinks
    const char* sheetRow;  // what the first sheet row is sent as; null: no erasing at all
};

// A screen drawn from nothing (after a resize): where the terminal erases in the
// background, each row's blanks are erased in one go and the cursor moves over
// them; elsewhere every cell is written.
TEST(TerminalOutput, RepaintErasesTheBlanksOfEachRowWhereTheTerminalCan) {
    constexpr TerminalAbilities erasing{
        .displayMode = 3, .colours = 256, .backColourErase = true, .eraseCharacters = true};
    // In the erasing case, after 99 the cursor is at column 6 and 73 cells up to column 78 are
    // erased at once, digits included. Ten columns on, at column 16, the next digits are written
    // over the erased cells. The single blank in column 78 goes out as a space, which is shorter
    // than a move.
    const RepaintCase cases[] = {
        {"back-colour erase", erasing, false,
         "007║\x1b[93;44m99\x1b[73X\x1b[10C00\x1b[10C11\x1b[10C22\x1b[10C33\x1b[10C44\x1b[10C55 "
         "\x1b[30;47m║\r\n"},
        {"no back-colour erase", {.displayMode = 3, .colours = 256, .eraseCharacters = true}, false, nullptr},
        {"blinking blanks", erasing, true, nullptr},
        {"monochrome",
         {.displayMode = 7, .colours = 8, .backColourErase = true, .eraseCharacters = true},
         false,
         nullptr},
    };
    for (const RepaintCase& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleGrid grid;
        grid.cursorStart = 32;
        FillSheetLike(grid, 7);
        for (auto& row : grid.cells) {
            for (ScreenCell& cell : row) {
                // Bit 7 is the blink bit. An erased cell cannot blink, so with it set the blanks
                // have to be written one by one.
                cell.attr = static_cast<std::uint8_t>(cell.attr | (c.blinking ? 0x80 : 0));
            }
        }
        TerminalModel model;
        ForgetTerminalModel(model);
        Emulator e(c.abilities.backColourErase);
        const std::string sent = Present(model, c.abilities, grid);
        e.Feed(sent);
        ExpectShowsGrid(e, grid, c.abilities);
        const std::string finals = SequenceFinals(sent);
        EXPECT_EQ(finals.find('b'), std::string::npos) << sent;
        if (c.sheetRow == nullptr) {
            EXPECT_EQ(finals.find_first_of("XK"), std::string::npos) << sent;
        } else {
            EXPECT_NE(sent.find(c.sheetRow), std::string::npos) << sent;
            // Two spaces in a row would mean that a run of blanks was written where it could have
            // been erased; this covers the frame rows too.
            EXPECT_EQ(sent.find("  "), std::string::npos) << sent;
        }
    }
}

// Random changes of every kind the programs make, presented one after the other.
void RunRandomPresentations(const TerminalAbilities& abilities, unsigned seed) {
    std::mt19937 random(seed);
    const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Both tables have ten entries, matching the pick(10) calls below; a change of size has to be
    // made there as well. Blanks are listed three times to make runs of them likely, and 0x00 must
    // show as a blank too.
    constexpr std::uint8_t attrs[] = {0x07, 0x1F, 0x1E, 0x1B, 0x70, 0x4F, 0x0F, 0x01, 0x8C, 0x00};
    constexpr std::uint8_t chars[] = {' ', ' ', ' ', 'a', '7', 0xCD, 0xBA, 0x18, 0x00, 0x84};
    ConsoleGrid grid;
    FillSheetLike(grid, 0);
    TerminalModel model;
    ForgetTerminalModel(model);
    Emulator e(abilities.backColourErase);
    int first = 0;
    for (int step = 0; step < 400; ++step) {
        switch (pick(7)) {
            case 0:
            case 1:  // the window moves by one row
                // Kept at 0 or above because a negative row number would not give digits. In 400
                // steps it cannot pass 400, so the highest number shown, 418, still fits three
                // places.
                first = std::max(0, first + (pick(2) == 0 ? 1 : -1));
                FillSheetLike(grid, first);
                break;
            case 2:  // scattered cells
                for (int k = pick(40); k > 0; --k) {
                    grid.cells[pick(screenRows)][pick(screenColumns)] =
                        ScreenCell{chars[pick(10)], attrs[pick(10)]};
                }
                break;
            case 3: {  // a run in one attribute, as a message line or a menu draws it
                const int row = pick(screenRows);
                const int from = pick(screenColumns);
                const ScreenCell cell{chars[pick(10)], attrs[pick(10)]};
                for (int column = from; column < std::min(screenColumns, from + pick(60)); ++column) {
                    grid.cells[row][column] = cell;
                }
                break;
            }
            case 4: {  // a box of blanks with some glyphs in it, as a dialog draws it
                // The box is 1 to 8 rows high and 4 to 53 columns wide before it is cut off at the
                // screen's edges.
                const int top = pick(screenRows);
                const int bottom = std::min(screenRows, top + pick(8) + 1);
                const int left = pick(screenColumns);
                const int right = std::min(screenColumns, left + pick(50) + 4);
                const std::uint8_t attr = attrs[pick(10)];
                for (int row = top; row < bottom; ++row) {
                    for (int column = left; column < right; ++column) {
                        grid.cells[row][column] =
                            ScreenCell{pick(4) == 0 ? chars[pick(10)] : std::uint8_t{' '}, attr};
                    }
                }
                break;
            }
            case 5:  // the terminal was resized: it is cleared and everything is drawn
                // The colours are reset before the clear so that the erased cells do not take the
                // pen's background. The model must be forgotten along with it: otherwise cells
                // unchanged in the grid would count as shown and stay blank on the terminal.
                e.Feed("\x1b[0m\x1b[H\x1b[2J");
                ForgetTerminalModel(model);
                break;
            default:  // the cursor
                grid.cursorRow = pick(screenRows);
                // The column may be one past the last, a position the output has to cope with. The
                // cursor's place is not compared itself, but it changes where the next difference
                // starts from.
                grid.cursorColumn = pick(screenColumns + 1);
                grid.cursorStart = pick(2) == 0 ? 32 : 11;
                break;
        }
        e.Feed(Present(model, abilities, grid));
        SCOPED_TRACE(testing::Message() << "step " << step);
        ExpectShowsGrid(e, grid, abilities);
        // Stops at the first wrong step, since later ones would mostly repeat the same difference.
        // The check covers the whole test, so after a failure the remaining kinds of terminal end
        // after their first step.
        if (testing::Test::HasFailure()) {
            return;
        }
    }
}

TEST(TerminalOutput, TerminalShowsTheGridAfterRandomChanges) {
    // Colour and monochrome displays, each with and without erasing, plus a colour terminal
    // limited to 8 colours. Each kind gets its own seed, 1 to 5 in this order, so inserting one in
    // the middle changes the sequences of those after it.
    const TerminalAbilities kinds[] = {
        {.displayMode = 3, .colours = 256, .backColourErase = true, .eraseCharacters = true},
        {.displayMode = 3, .colours = 256},
        {.displayMode = 3, .colours = 8, .backColourErase = true, .eraseCharacters = true},
        {.displayMode = 7, .colours = 0},
        {.displayMode = 7, .colours = 8, .backColourErase = true, .eraseCharacters = true},
    };
    unsigned seed = 1;
    for (const TerminalAbilities& kind : kinds) {
        SCOPED_TRACE(testing::Message() << "mode " << kind.displayMode << " colours " << kind.colours
                                        << " erase " << kind.backColourErase);
        RunRandomPresentations(kind, seed++);
    }
}

}  // namespace
