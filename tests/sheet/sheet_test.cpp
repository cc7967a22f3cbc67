// Sheet model and cell store: names, extents, counters, fitting, alignment, the
// number test, cycling and the out-of-memory path of storing.
#include "sheet/sheet.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/allocation.h"
#include "platform/results.h"

namespace {

// Gives each test a fresh start, because the sheet, the allocation control and the view hooks are
// global and would otherwise carry cells, counters and callbacks from one test to the next.
class SheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cells are dropped before the allocation state is reset, so that no block of an earlier
        // test is still held when the counting starts again.
        ResetSheet();
        ResetAllocation();
        sheetViewHooks = SheetViewHooks{};
        redraws = 0;
        clears = 0;
    }
    void TearDown() override {
        ResetSheet();
        // The hooks are put back so that a callback set by one test does not run in a later one.
        sheetViewHooks = SheetViewHooks{};
    }

    // Stores through a buffer as large as the main loop's entry buffer.
    int Store(int column, int row, const std::string& text, CellKind kind, const char* formula = nullptr) {
        // strncpy writes no terminator when the text fills the space, hence the explicit zero in
        // the last byte. The buffer is a member because StoreCell changes the text it is given,
        // and tests look at entry afterwards.
        std::strncpy(entry, text.c_str(), sizeof entry - 1);
        entry[sizeof entry - 1] = '\0';
        return StoreCell(GridIndex(column, row), entry, formula, kind);
    }
    // An empty slot reads as "<empty>", which keeps it apart from a cell whose display text is "",
    // as left alignment makes from a text of blanks.
    std::string Display(int column, int row) {
        const Cell* cell = CellAt(GridIndex(column, row));
        return cell == nullptr ? "<empty>" : cell->display;
    }

    char entry[400] = {};
    // The counters are static because the hooks are set to lambdas without captures, which cannot
    // reach members of the test object.
    static inline int redraws = 0;
    static inline int clears = 0;
};

TEST_F(SheetTest, ColumnAndCellNamesAtTheirEdges) {
    struct Case {
        int column;
        int row;
        const char* columnName;
        const char* cellName;
    };
    // A column name is padded to two characters, while the cell name drops the blank: "A " but
    // "A0". From column 26 on, the first letter counts whole alphabets: 125 = 4 * 26 + 21, so the
    // fourth letter D is followed by V, the letter at place 21 counted from 0.
    const Case cases[] = {
        {.column = 0, .row = 0, .columnName = "A ", .cellName = "A0"},
        {.column = 2, .row = 14, .columnName = "C ", .cellName = "C14"},
        {.column = 25, .row = 125, .columnName = "Z ", .cellName = "Z125"},
        {.column = 26, .row = 0, .columnName = "AA", .cellName = "AA0"},
        {.column = 27, .row = 0, .columnName = "AB", .cellName = "AB0"},
        {.column = 51, .row = 9, .columnName = "AZ", .cellName = "AZ9"},
        {.column = 52, .row = 10, .columnName = "BA", .cellName = "BA10"},
        {.column = 125, .row = 125, .columnName = "DV", .cellName = "DV125"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cellName);
        EXPECT_EQ(ColumnName(c.column), c.columnName);
        EXPECT_EQ(CellName(c.column, c.row), c.cellName);
    }
    // The grid is numbered down each column before the next one starts: index = column * 126 +
    // row. The last slot is therefore 125 * 126 + 125 = 15875.
    EXPECT_EQ(GridIndex(1, 0), 126);
    EXPECT_EQ(RefOfIndex(cellCount - 1).column, 125);
    EXPECT_EQ(RefOfIndex(cellCount - 1).row, 125);
}

TEST_F(SheetTest, StartUpSettings) {
    EXPECT_EQ(sheet.cellWidth, 10);
    EXPECT_EQ(sheet.alignment, Alignment::Left);
    EXPECT_EQ(sheet.inputMode, InputMode::Auto);
    EXPECT_EQ(sheet.calcMode, CalcMode::Automatic);
    EXPECT_EQ(sheet.angleMode, AngleMode::Degree);
    EXPECT_EQ(sheet.path, "KEINNAME.TAB");
    EXPECT_EQ(sheet.name, "KEINNAME.TAB");
    EXPECT_EQ(sheet.numberFormat.intDigits, 8);
    EXPECT_EQ(sheet.numberFormat.fixedDecimals, 8);
    EXPECT_EQ(sheet.numberFormat.expDecimals, 8);
    EXPECT_STREQ(sheet.numberFormat.fixedPattern, "%.8lf");
    EXPECT_STREQ(sheet.numberFormat.expPattern, "%.8E");
    // The file stores the number format as one 26-byte block in this order.
    const unsigned char expected[26] = {8, 0, 8, 0,   8,   0,   '%', '.', '8', 'l', 'f', 0, 0,
                                        0, 0, 0, '%', '.', '8', 'E', 0,   0,   0,   0,   0, 0};
    // The comparison covers three 16-bit numbers, low byte first, and two patterns of ten bytes: 6
    // + 10 + 10 = 26. The bytes behind each pattern's terminator are compared as well, so they
    // have to be zero.
    EXPECT_EQ(std::memcmp(&sheet.numberFormat, expected, sizeof expected), 0);
    const ScreenLayout& l = sheet.layout;
    EXPECT_EQ((std::array<int, 4>{l.frameLeft, l.frameTop, l.frameRight, l.frameBottom}),
              (std::array<int, 4>{4, 2, 79, 22}));
    // The cell area lies inside the frame, two columns in from the left and right edges and one
    // row in from the top and bottom. A change to one rectangle has to keep that distance to the
    // other.
    EXPECT_EQ((std::array<int, 4>{l.areaLeft, l.areaTop, l.areaRight, l.areaBottom}),
              (std::array<int, 4>{6, 3, 77, 21}));
}

TEST_F(SheetTest, TagsAndKindIndicators) {
    EXPECT_EQ(InputModeTag(InputMode::Text), "[TEXT]");
    EXPECT_EQ(InputModeTag(InputMode::Calc), "[CALC]");
    EXPECT_EQ(InputModeTag(InputMode::Auto), "[AUTO]");
    EXPECT_EQ(CalcModeTag(CalcMode::Manual), "[MANUFORM]");
    EXPECT_EQ(CalcModeTag(CalcMode::Automatic), "[AUTOFORM]");
    EXPECT_EQ(AngleModeTag(AngleMode::Radian), "[RADIAN]");
    EXPECT_EQ(AngleModeTag(AngleMode::Degree), "[DEGREE]");
    EXPECT_EQ(AngleModeTag(AngleMode::Grad), "[NEUDEG]");
    EXPECT_EQ(KindIndicator(CellKind::Text), "TEXT");
    EXPECT_EQ(KindIndicator(CellKind::Value), "WERT");
    EXPECT_EQ(KindIndicator(CellKind::Formula), "FORMEL");
    EXPECT_EQ(KindIndicator(CellKind::Empty), "LEER");
    // A number no setting has shows the start-up setting's tag.
    EXPECT_EQ(InputModeTag(static_cast<InputMode>(3)), "[AUTO]");
    // Negative numbers are tried as well as too large ones, since a check against the upper end
    // alone would let them through.
    EXPECT_EQ(InputModeTag(static_cast<InputMode>(-1)), "[AUTO]");
    EXPECT_EQ(CalcModeTag(static_cast<CalcMode>(2)), "[AUTOFORM]");
    EXPECT_EQ(AngleModeTag(static_cast<AngleMode>(-3)), "[DEGREE]");
}

TEST_F(SheetTest, StoringATextGrowsTheExtentsAndMarksTheSheet) {
    ASSERT_EQ(Store(2, 2, "Hallo", CellKind::Text), Completion::Done);
    // The extents are counts, not indexes: a cell in column 2 and row 2 makes both of them 3, and
    // 0 stands for an empty sheet.
    EXPECT_EQ(sheet.usedColumns, 3);
    EXPECT_EQ(sheet.usedRows, 3);
    EXPECT_EQ(sheet.formulaCount, 0);
    EXPECT_EQ(sheet.modified, 1);
    EXPECT_EQ(Display(2, 2), "Hallo");
    EXPECT_EQ(KindAt(GridIndex(2, 2)), CellKind::Text);
    EXPECT_EQ(KindAt(GridIndex(2, 1)), CellKind::Empty);
    // A cell further up and left leaves the extents as they are.
    ASSERT_EQ(Store(0, 0, "x", CellKind::Text), Completion::Done);
    EXPECT_EQ(sheet.usedColumns, 3);
    EXPECT_EQ(sheet.usedRows, 3);
    ASSERT_EQ(Store(125, 125, "Ende", CellKind::Text), Completion::Done);
    EXPECT_EQ(sheet.usedColumns, 126);
    EXPECT_EQ(sheet.usedRows, 126);
}

TEST_F(SheetTest, FormulaCountFollowsStoresAndFrees) {
    ASSERT_EQ(Store(1, 0, "6", CellKind::Formula, "A0 * 2"), Completion::Done);
    EXPECT_EQ(sheet.formulaCount, 1);
    EXPECT_STREQ(CellAt(GridIndex(1, 0))->formula, "A0 * 2");  // kept as typed
    // Storing over a formula takes the old one out of the count before the new one goes in.
    // Counting only the new one would give 2 here for a single cell.
    ASSERT_EQ(Store(1, 0, "7", CellKind::Formula, "A0+1"), Completion::Done);
    EXPECT_EQ(sheet.formulaCount, 1);
    ASSERT_EQ(Store(1, 0, "Text", CellKind::Text), Completion::Done);
    EXPECT_EQ(sheet.formulaCount, 0);
    EXPECT_EQ(CellAt(GridIndex(1, 0))->formula, nullptr);
    ASSERT_EQ(Store(3, 3, "1", CellKind::Formula, "1"), Completion::Done);
    FreeCell(GridIndex(3, 3));
    EXPECT_EQ(sheet.formulaCount, 0);
    EXPECT_EQ(sheet.usedColumns, 4);  // FreeCell leaves the extents
}

TEST_F(SheetTest, FreeingAnEmptySlotStillMarksTheSheet) {
    // The slot holds no cell, so FreeCell has to cope with that. It marks the sheet without asking
    // whether there was anything to free.
    FreeCell(GridIndex(5, 5));
    EXPECT_EQ(sheet.modified, 1);
    EXPECT_EQ(sheet.usedColumns, 0);
}

// DeleteCell, unlike FreeCell, finds the extents again from the cells that remain, columns and
// rows independently. Without B7 the lowest cell is E5, so the rows fall from 8 to 6 while column
// E keeps the columns at 5. Deleting an empty slot leaves both as they were.
TEST_F(SheetTest, DeleteCellShrinksTheExtents) {
    struct Case {
        const char* name;
        std::vector<CellRef> cells;
        CellRef deleted;
        int usedColumns;
        int usedRows;
    };
    // clang-format off
    const Case cases[] = {
        {.name = "only cell", .cells = {{2, 3}}, .deleted = {2, 3}, .usedColumns = 0, .usedRows = 0},
        {.name = "B7 beside E2 and E5", .cells = {{1, 7}, {4, 2}, {4, 5}}, .deleted = {1, 7}, .usedColumns = 5, .usedRows = 6},
        {.name = "last column", .cells = {{0, 0}, {2, 5}}, .deleted = {2, 5}, .usedColumns = 1, .usedRows = 1},
        {.name = "inner cell", .cells = {{0, 0}, {1, 1}, {3, 4}}, .deleted = {1, 1}, .usedColumns = 4, .usedRows = 5},
        {.name = "empty slot", .cells = {{1, 1}}, .deleted = {0, 0}, .usedColumns = 2, .usedRows = 2},
        {.name = "bottom right", .cells = {{0, 0}, {125, 125}}, .deleted = {125, 125}, .usedColumns = 1, .usedRows = 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a sheet without the previous one's cells, which would otherwise hold the
        // extents up.
        ResetSheet();
        for (const CellRef& ref : c.cells) {
            ASSERT_EQ(Store(ref.column, ref.row, "x", CellKind::Text), Completion::Done);
        }
        DeleteCell(GridIndex(c.deleted));
        EXPECT_EQ(sheet.usedColumns, c.usedColumns);
        EXPECT_EQ(sheet.usedRows, c.usedRows);
        EXPECT_EQ(KindAt(GridIndex(c.deleted)), CellKind::Empty);
    }
}

// The index that saves and rescues the whole used block: the used column furthest
// right with the used row furthest down, even where no cell stands there.
TEST_F(SheetTest, LastUsedIndexIsTheCornerOfTheExtents) {
    // Only the sign matters here. A negative end index lies before slot 0, so a range from 0 to
    // LastUsedIndex() holds no slot on an empty sheet.
    EXPECT_LT(LastUsedIndex(), 0);
    ASSERT_EQ(Store(1, 7, "B7", CellKind::Text), Completion::Done);
    ASSERT_EQ(Store(4, 2, "E2", CellKind::Text), Completion::Done);
    EXPECT_EQ(LastUsedIndex(), 4 * 126 + 7);  // E7, an empty slot
    // B7 alone held the rows at 8. Without it the rows fall to 3 and the corner moves up from E7
    // to E2, index 4 * 126 + 2 = 506.
    DeleteCell(GridIndex(1, 7));
    EXPECT_EQ(LastUsedIndex(), 4 * 126 + 2);
    DeleteCell(GridIndex(4, 2));
    EXPECT_LT(LastUsedIndex(), 0);
}

TEST_F(SheetTest, ClearSheetFreesEverythingAndResetsTheView) {
    sheetViewHooks.clearView = [] { ++clears; };
    ASSERT_EQ(Store(0, 0, "a", CellKind::Text), Completion::Done);
    ASSERT_EQ(Store(4, 9, "5", CellKind::Formula, "2+3"), Completion::Done);
    // A cell that a bulk operation left outside the extents is freed as well.
    ASSERT_EQ(CreateCell(GridIndex(100, 100), CellKind::Text, "stray", nullptr), Completion::Done);
    // The stores above have already marked the sheet. Taking the mark away makes sure that the 1
    // checked below comes from ClearSheet.
    sheet.modified = 0;
    ClearSheet();
    EXPECT_EQ(sheet.usedColumns, 0);
    EXPECT_EQ(sheet.usedRows, 0);
    EXPECT_EQ(sheet.formulaCount, 0);
    EXPECT_EQ(sheet.modified, 1);
    EXPECT_EQ(clears, 1);
    // Empty slots alone would not show a leak. The live count of 0 shows that the blocks of the
    // cells and of their texts were given back too.
    EXPECT_EQ(allocationControl.live, 0);
    for (int index = 0; index < cellCount; ++index) {
        ASSERT_EQ(CellAt(index), nullptr) << index;
    }
}

TEST_F(SheetTest, StoreCutsTextsToTheCellWidth) {
    ASSERT_EQ(Store(0, 0, "Zwoelf Zeich", CellKind::Text), Completion::Done);
    EXPECT_EQ(Display(0, 0), "Zwoelf Zei");
    EXPECT_STREQ(entry, "Zwoelf Zei");  // the caller's buffer is cut too
    // A number gives up decimals to fit: the 13 characters become ten and the integer part stays
    // whole.
    ASSERT_EQ(Store(0, 1, "123.456789012", CellKind::Value), Completion::Done);
    EXPECT_EQ(Display(0, 1), "123.456789");
    EXPECT_STREQ(entry, "123.456789");
    // A text is never fitted as a number.
    ASSERT_EQ(Store(0, 2, "1234567890123", CellKind::Text), Completion::Done);
    EXPECT_EQ(Display(0, 2), "1234567890");
    // The same digits as the text above, now stored as a value. Cutting them to ten would give a
    // number a thousand times too small, so the exponent form is used instead.
    ASSERT_EQ(Store(0, 3, "1234567890123", CellKind::Value), Completion::Done);
    EXPECT_EQ(Display(0, 3), "1.235E+012");
}

TEST_F(SheetTest, StoreAlignsTheText) {
    struct Case {
        Alignment alignment;
        int width;
        const char* text;
        const char* stored;
    };
    // Blanks at both ends are removed first, then padding is put on the left only. The centred
    // results agree with half the width less half the length, each rounded down: "abc" at width 10
    // gets 5 - 1 = 4 blanks, "abcd" at width 11 gets 5 - 2 = 3. Halving the difference of 7 in one
    // step would give both rows the same padding.
    const Case cases[] = {
        {.alignment = Alignment::Left, .width = 10, .text = "  abc  ", .stored = "abc"},
        {.alignment = Alignment::Right, .width = 10, .text = "abc", .stored = "       abc"},
        {.alignment = Alignment::Centred, .width = 10, .text = "abc", .stored = "    abc"},
        {.alignment = Alignment::Centred, .width = 11, .text = "abcd", .stored = "   abcd"},
        {.alignment = Alignment::Right, .width = 3, .text = "abc", .stored = "abc"},
        {.alignment = Alignment::Left, .width = 10, .text = "     ", .stored = ""},
        {.alignment = Alignment::Right, .width = 4, .text = "  ", .stored = "    "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        sheet.alignment = c.alignment;
        sheet.cellWidth = static_cast<std::uint8_t>(c.width);
        ASSERT_EQ(Store(0, 0, c.text, CellKind::Text), Completion::Done);
        EXPECT_EQ(Display(0, 0), c.stored);
    }
}

TEST_F(SheetTest, RealignmentOfAColumnOrRowAsksForARedraw) {
    sheetViewHooks.requestRedraw = [] { ++redraws; };
    ASSERT_EQ(Store(1, 0, "ab", CellKind::Text), Completion::Done);
    ASSERT_EQ(Store(1, 5, "cd", CellKind::Text), Completion::Done);
    ASSERT_EQ(Store(2, 5, "ef", CellKind::Text), Completion::Done);
    EXPECT_EQ(redraws, 0);  // storing one cell redraws nothing extra
    sheet.alignment = Alignment::Right;
    // The first argument is read according to the scope: a column number here, a row number for
    // AlignScope::Row and a grid index for AlignScope::OneCell.
    ApplyAlignment(1, AlignScope::Column);
    // Column 1 holds two cells, yet one redraw is requested for the whole call, not one for each
    // cell.
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(Display(1, 0), "        ab");
    EXPECT_EQ(Display(1, 5), "        cd");
    EXPECT_EQ(Display(2, 5), "ef");
    sheet.alignment = Alignment::Centred;
    ApplyAlignment(5, AlignScope::Row);
    EXPECT_EQ(redraws, 2);
    // Row 5 does not include B0, which keeps its right alignment. B5 loses its eight old blanks
    // before it gets four new ones, so padding does not pile up from one alignment to the next.
    EXPECT_EQ(Display(1, 0), "        ab");
    EXPECT_EQ(Display(1, 5), "    cd");
    EXPECT_EQ(Display(2, 5), "    ef");
}

TEST_F(SheetTest, DisplayStorageTakesTheWidestColumnAndReplacedTexts) {
    // The cell is made while the width is 3 and later realigned at 71. Its display storage must
    // therefore not be sized by the width in force when it was stored.
    sheet.cellWidth = 3;
    ASSERT_EQ(Store(0, 0, "ab", CellKind::Text), Completion::Done);
    sheet.cellWidth = maxCellWidth;
    sheet.alignment = Alignment::Right;
    ApplyAlignment(GridIndex(0, 0), AlignScope::OneCell);
    EXPECT_EQ(Display(0, 0), std::string(69, ' ') + "ab");
    // A replacement may leave 76 characters in a cell; realigning keeps them.
    Cell* cell = CellAt(GridIndex(0, 0));
    const std::string longest(cellInputLength, 'x');
    // The extra byte copies the terminator, so 77 bytes are written for 76 characters. The text is
    // longer than the widest column, and the alignment that follows must neither pad nor cut it.
    std::memcpy(cell->display, longest.c_str(), longest.size() + 1);
    ApplyAlignment(GridIndex(0, 0), AlignScope::OneCell);
    EXPECT_EQ(Display(0, 0), longest);
    // Loading and copying take a text as it is, but never beyond 76 characters.
    ASSERT_EQ(CreateCell(GridIndex(1, 1), CellKind::Value, (longest + "yy").c_str(), nullptr),
              Completion::Done);
    // 78 characters went in and the last two are dropped, which keeps the text within the storage
    // of a cell.
    EXPECT_EQ(Display(1, 1), longest);
}

TEST_F(SheetTest, CreateCellKeepsTextsAndCountsFormulas) {
    // With right alignment set, a realigned "  12" would show eight blanks in front. The two it
    // was given must survive, because CreateCell takes the text as it stands while StoreCell
    // aligns it.
    sheet.alignment = Alignment::Right;
    ASSERT_EQ(CreateCell(GridIndex(3, 4), CellKind::Formula, "  12", "A0+B0"), Completion::Done);
    EXPECT_EQ(Display(3, 4), "  12");  // not realigned
    EXPECT_STREQ(CellAt(GridIndex(3, 4))->formula, "A0+B0");
    EXPECT_EQ(sheet.formulaCount, 1);
    EXPECT_EQ(sheet.usedColumns, 0);  // extents are the caller's business
    // The slot still holds the formula cell. CreateCell has to release it and take it out of the
    // count, or formulaCount would stay at 1.
    ASSERT_EQ(CreateCell(GridIndex(3, 4), CellKind::Value, "12", nullptr), Completion::Done);
    EXPECT_EQ(sheet.formulaCount, 0);
}

// Every allocation of a store fails once in turn: the slot is empty afterwards (its
// old content gone), the counters agree with the grid and nothing leaks.
TEST_F(SheetTest, OutOfMemoryWhileStoringLeavesTheSlotEmptyAndCountersRight) {
    struct Case {
        CellKind kind;
        const char* formula;
        int allocations;
    };
    // A formula cell takes one block more than the other kinds, for the formula text. Code that
    // adds an allocation to storing has to change these numbers as well.
    const Case cases[] = {
        {.kind = CellKind::Formula, .formula = "C0+1", .allocations = 3},
        {.kind = CellKind::Value, .formula = nullptr, .allocations = 2},
        {.kind = CellKind::Text, .formula = nullptr, .allocations = 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        int failedRuns = 0;
        // Run 0 makes the first allocation fail, run 1 the second, and so on until a store gets
        // through. For the formula case runs 0, 1 and 2 fail and run 3 succeeds, so failedRuns
        // ends at 3.
        for (long failAt = 0;; ++failAt) {
            SCOPED_TRACE(failAt);
            ResetSheet();
            ResetAllocation();
            // The slot starts out with a formula, so a failed store has to take the old cell out
            // of the grid and out of the count, even for the cases that store a text or a value.
            ASSERT_EQ(Store(1, 0, "6", CellKind::Formula, "A0*2"), Completion::Done);
            ASSERT_EQ(Store(0, 0, "3", CellKind::Value), Completion::Done);
            sheet.modified = 0;
            const long liveBefore = allocationControl.live;
            // The failure is set up only after the two preparing stores, so that failAt counts the
            // allocations of the store under test alone.
            FailAllocationAt(failAt);
            if (Store(1, 0, "7", c.kind, c.formula) == Completion::Done) {
                EXPECT_EQ(sheet.formulaCount, c.kind == CellKind::Formula ? 1 : 0);
                EXPECT_EQ(Display(1, 0), "7");
                break;
            }
            ++failedRuns;
            EXPECT_EQ(CellAt(GridIndex(1, 0)), nullptr);
            EXPECT_EQ(sheet.formulaCount, 0);
            // Column B is empty now, but the extents stay as they were: a failed store frees the
            // old cell without shrinking them, as FreeCell does.
            EXPECT_EQ(sheet.usedColumns, 2);
            EXPECT_EQ(sheet.usedRows, 1);
            EXPECT_EQ(sheet.modified, 1);
            EXPECT_EQ(Display(0, 0), "3");
            // The old cell took three blocks; none of the new ones stays.
            EXPECT_EQ(allocationControl.live, liveBefore - 3);
            // Ends the test if the store goes on failing. The EXPECT checks above do not leave the
            // loop, which would otherwise run without end.
            ASSERT_LT(failAt, 10);
        }
        EXPECT_EQ(failedRuns, c.allocations);
    }
}

// The same sweep for CreateCell, this time into an empty sheet. Here live has to be 0 after each
// failure, since a partly built cell is the only thing that could still hold a block.
TEST_F(SheetTest, OutOfMemoryInCreateCellLeavesTheSlotEmpty) {
    int failedRuns = 0;
    for (long failAt = 0;; ++failAt) {
        SCOPED_TRACE(failAt);
        ResetSheet();
        ResetAllocation();
        FailAllocationAt(failAt);
        if (CreateCell(GridIndex(2, 2), CellKind::Formula, "5", "2+3") == Completion::Done) {
            break;
        }
        ++failedRuns;
        EXPECT_EQ(CellAt(GridIndex(2, 2)), nullptr);
        EXPECT_EQ(sheet.formulaCount, 0);
        EXPECT_EQ(allocationControl.live, 0);
        ASSERT_LT(failAt, 10);
    }
    EXPECT_EQ(failedRuns, 3);
}

TEST(FitNumberText, FitsNumbersIntoTheWidth) {
    struct Case {
        const char* text;
        int width;
        const char* fitted;
        int fits = Completion::Done;  // NotDone: no text of the width reads as the number; the text stays
    };
    // At width 10, 1234567890123 has no decimals to give up and becomes 1.235E+012: a digit, the
    // point, three decimals and five characters of exponent. A minus sign costs one more decimal,
    // giving -1.23E+012. Where even that form is too long, the plus sign and the leading zeros of
    // the exponent go. Rounding can add a digit, so the length has to be checked on the rounded
    // text: 999.96 becomes 1000.0, six characters, and ends as 1.0E3.
    const Case cases[] = {
        {.text = "123.456789012", .width = 10, .fitted = "123.456789"},
        {.text = "-0.000012345678", .width = 10, .fitted = "-0.0000123"},
        {.text = "1234567890123", .width = 10, .fitted = "1.235E+012"},
        {.text = "-1234567890123", .width = 10, .fitted = "-1.23E+012"},
        {.text = "1234567890", .width = 10, .fitted = "1234567890"},  // fits: untouched
        {.text = "  0012345678", .width = 10, .fitted = "12345678"},  // stripping is enough
        {.text = "007", .width = 2, .fitted = "7"},
        {.text = "0.7", .width = 2, .fitted = "1"},                       // 0. is kept, decimals go
        {.text = "0000", .width = 3, .fitted = "0"},                      // the last character stays
        {.text = "123456789012.5", .width = 10, .fitted = "1.23457E11"},  // fixed still too long
        {.text = "0.000000000001234", .width = 10, .fitted = "0.00000000"},
        {.text = "1.7E+300", .width = 5, .fitted = "2E300"},       // no room for "+300"
        {.text = "1.2345e300", .width = 8, .fitted = "1.2E+300"},  // lower-case exponent
        {.text = "12345", .width = 3, .fitted = "1E4"},
        {.text = "1.23456789E-005", .width = 10, .fitted = "1.235E-005"},
        {.text = "abc4567890123", .width = 10, .fitted = "0.000E+000"},      // not a number: 0
        {.text = "1.0000000000E-400", .width = 10, .fitted = "0.000E+000"},  // below the double range: 0
        {.text = "-1.000000000E-400", .width = 10, .fitted = "-0.00E+000"},
        // Where even the exponent form is too long: the shortest exponent form.
        {.text = "3000000", .width = 5, .fitted = "3.0E6"},  // 3E+006 is one too long
        {.text = "3000000", .width = 4, .fitted = "3E6"},
        {.text = "12345678", .width = 5, .fitted = "1.2E7"},
        {.text = "123456.7", .width = 5, .fitted = "1.2E5"},  // 123457 is one too long
        {.text = "999.96", .width = 5, .fitted = "1.0E3"},    // 1000.0 after rounding
        {.text = "-4.00000000E-005", .width = 5, .fitted = "-4E-5"},
        {.text = "1.00000000E+100", .width = 5, .fitted = "1E100"},
        {.text = "9.96000000E+009", .width = 5, .fitted = "1E10"},  // 1.0E10 would be 6
        {.text = "-1.23456789E+008", .width = 6, .fitted = "-1.2E8"},
        {.text = "1.00000000E+100", .width = 6, .fitted = "1E+100"},  // fits: as before
        // Not even that fits.
        {.text = "1.00000000E+100", .width = 4, .fitted = "1.00000000E+100", .fits = Completion::NotDone},
        {.text = "1.00000000E-010", .width = 4, .fitted = "1.00000000E-010", .fits = Completion::NotDone},
        {.text = "-123456789", .width = 3, .fitted = "-123456789", .fits = Completion::NotDone},
        {.text = "1E999",
         .width = 4,
         .fitted = "1E999",
         .fits = Completion::NotDone},  // beyond the double range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at width " + std::to_string(c.width));
        char buffer[numberTextCapacity] = {};
        std::strcpy(buffer, c.text);
        // The text is fitted in place. For the rows that do not fit, the next check shows that the
        // attempt left the original text behind.
        EXPECT_EQ(FitNumberText(buffer, c.width), c.fits);
        EXPECT_STREQ(buffer, c.fitted);
    }
}

TEST(FitNumberText, NeverWritesBeyondTheBuffer) {
    // Seven digits and the terminator fill the array completely, so any longer text in between
    // would run over its end. Rounding to one digit carries 9999999 up to 1E7.
    char small[8] = "9999999";
    EXPECT_EQ(FitNumberText(small, 3, sizeof small), Completion::Done);
    EXPECT_STREQ(small, "1E7");
    char fixed[40] = "1000000000000000000000000000000.5";
    // The limit of 12 is smaller than both the array and the 33 characters in it. The result takes
    // ten characters and a terminator, which stays within the limit.
    EXPECT_EQ(FitNumberText(fixed, 10, 12), Completion::Done);
    EXPECT_STREQ(fixed, "1.00000E30");
}

TEST(IsNumericText, LooseNumberTest) {
    struct Case {
        const char* text;
        int numeric;
    };
    // The test looks at the shape of the text, not at its value. Blanks alone and "1-2" pass, D
    // serves as an exponent letter like E, and a leading sign needs a digit straight after it. An
    // exponent letter needs digits before and after it.
    const Case cases[] = {
        {"12.5", 1}, {" 3", 1},  {"1E+5", 1}, {"-7", 1},  {"1D-3", 1}, {"2e7", 1}, {".5e+2", 1}, {"1.5 ", 1},
        {"   ", 1},  {"1-2", 1}, {"", 0},     {"+.5", 0}, {"abc", 0},  {"E5", 0},  {"1,5", 0},   {"-", 0},
        {"5-", 0},   {"1E", 0},  {"1E.5", 0}, {" E5", 0}, {"12a", 0},  {"1E+", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsNumericText(c.text), c.numeric);
    }
}

TEST(CycleValue, WrapsAtBothEnds) {
    struct Case16 {
        int value;
        char direction;
        int maximum;
        int minimum;
        int result;
    };
    // '+' at the maximum goes to the minimum, '-' at the minimum goes to the maximum, and any
    // other character changes nothing. 32767 is the largest 16-bit value: adding 1 in that type
    // before comparing would miss the maximum.
    const Case16 cases16[] = {
        {1, '+', 2, 0, 2}, {2, '+', 2, 0, 0},           {0, '-', 2, 0, 2},   {1, '-', 10, 1, 10},
        {1, '*', 2, 0, 1}, {32767, '+', 32767, -5, -5}, {-5, '-', 7, -5, 7},
    };
    for (const Case16& c : cases16) {
        SCOPED_TRACE(testing::Message() << c.value << c.direction);
        auto setting = static_cast<std::int16_t>(c.value);
        CycleValue(setting, c.direction, c.maximum, c.minimum);
        EXPECT_EQ(setting, c.result);
    }
    // The 8-bit form: values above 127 are large, and stepping down from 0 wraps.
    const Case16 cases8[] = {
        {71, '+', 71, 3, 3}, {3, '-', 71, 3, 71},   {200, '+', 250, 0, 201},
        {0, '-', 2, 0, 2},   {255, '+', 255, 1, 1}, {10, ' ', 71, 3, 10},
    };
    for (const Case16& c : cases8) {
        SCOPED_TRACE(testing::Message() << "8-bit " << c.value << c.direction);
        // The type of the setting selects the form of CycleValue. Read as a signed byte, 200 would
        // be negative and fall below the minimum of 0.
        auto setting = static_cast<std::uint8_t>(c.value);
        CycleValue(setting, c.direction, c.maximum, c.minimum);
        EXPECT_EQ(setting, c.result);
    }
    AngleMode angle = AngleMode::Grad;
    // An enum setting can be cycled directly, without a cast. Grad is the maximum, 2, so the step
    // wraps to 0, which is Radian.
    CycleValue(angle, '+', 2, 0);
    EXPECT_EQ(angle, AngleMode::Radian);
}

TEST(TextEdits, DeleteAndInsertInPlace) {
    // Neither edit is told the size of the array, so the caller has to leave room for what it
    // inserts. Both return the length of the text after the edit.
    char text[16] = "abcd";
    EXPECT_EQ(DeleteCharAt(text, 0), 3);
    EXPECT_STREQ(text, "bcd");
    EXPECT_EQ(DeleteCharAt(text, 2), 2);
    EXPECT_STREQ(text, "bc");
    EXPECT_EQ(DeleteCharAt(text, 2), 2);  // past the end: nothing
    EXPECT_EQ(InsertCharAt(text, 1, 'x'), 3);
    EXPECT_STREQ(text, "bxc");
    EXPECT_EQ(InsertCharAt(text, 0, ' '), 4);
    EXPECT_STREQ(text, " bxc");
    // Position 9 lies beyond the four characters, so the character goes to the end. Writing at the
    // position itself would leave it behind the terminator, where it is not part of the text.
    EXPECT_EQ(InsertCharAt(text, 9, '!'), 5);
    EXPECT_STREQ(text, " bxc!");
}

}  // namespace
