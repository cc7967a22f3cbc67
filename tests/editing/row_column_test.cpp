// Row and column commands: shifting, copying and sorting on the grid, their refusals
// and out-of-memory paths, and the F4/F5 menu on the test console. Sheet columns and
// rows are 0-based; screen rows and columns 1-based.
#include "editing/row_column.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/allocation.h"
#include "platform/results.h"
#include "sheet/sheet.h"
#include "sheet_view/colours.h"
#include "sheet_view/display.h"
#include "sheet_view/navigation.h"
#include "tests/support/key_script.h"
#include "tests/support/sheet_cells.h"
#include "tests/support/sheet_screen_fixture.h"

namespace {

constexpr const char* emptySlot = "<>";  // how Line() shows a slot without a cell

// Keys that pick item k of a one-row menu, whatever item it starts on.
std::vector<int> Pick(int k) { return Script({Key::Home, Times(k, Key::Right), Key::Enter}); }

// Menu items by number.
constexpr int itemDelete = 0;
// The numbers count the steps to the right of the first item, which is how Pick() uses them, so
// they must follow the order of the words in the menu row.
constexpr int itemInsert = 1;
// Shown on screen as "schneide". Picking it removes nothing: it only stores the cursor's row or
// column in rowColumn for a later itemCopy.
constexpr int itemMark = 2;
constexpr int itemCopy = 3;
constexpr int itemAlign = 4;
constexpr int itemSort = 5;

// Gives each test an empty grid, fresh row and column state and a block count that starts anew, so
// that ExpectSheetConsistent() can compare the live blocks with the cells on the grid. The helpers
// read the slots directly and do not stop at the used extents.
class RowColumnTest : public SheetScreenFixture {
protected:
    // The base fixture comes first and the allocation count is reset after it, so the count starts
    // from the state the fixture leaves. The tests that loop over cases keep the same order,
    // ResetSheet() before ResetAllocation(): cells released by the former must not be taken off
    // the new count.
    void SetUp() override {
        SheetScreenFixture::SetUp();
        ResetRowColumn();
        ResetAllocation();
        InstallSheetViewHooks();
    }
    void TearDown() override {
        SheetScreenFixture::TearDown();
        ResetAllocation();
    }

    // Fills columns 0 ... columns - 1 and rows 0 ... rows - 1 with texts "<column letter><row>".
    static void Fill(int columns, int rows) {
        // The row in the text is 0-based like the grid, so Fill(2, 3) gives A0 to A2 and B0 to B2.
        // A text therefore tells where a cell stood before it was moved.
        for (int c = 0; c < columns; ++c) {
            for (int r = 0; r < rows; ++r) {
                PutText(GridIndex(c, r), CellName(c, r).c_str());
            }
        }
    }

    // Returns a copy of the text, so a value taken before an operation can still be compared after
    // the cell has moved or been released. For a formula cell this is the shown result, not the
    // formula.
    static std::string Display(int column, int row) {
        const Cell* cell = CellAt(GridIndex(column, row));
        return cell == nullptr ? emptySlot : cell->display;
    }
    // The display texts of `count` slots from (column, row), stepping down a column or along a row.
    static std::vector<std::string> Line(int column, int row, int count, bool alongRow = false) {
        // Slots outside the used extents may be asked for. Many tests read one slot more than they
        // expect to be filled, to see that nothing was left behind there.
        std::vector<std::string> texts;
        for (int k = 0; k < count; ++k) {
            texts.push_back(alongRow ? Display(column + k, row) : Display(column, row + k));
        }
        return texts;
    }

    // Extents cover every cell, formulaCount counts the formula cells, and the live
    // blocks are exactly those of the cells (record and display, plus the formula).
    static void ExpectSheetConsistent() {
        int formulas = 0;
        long blocks = 0;
        // Walks the whole grid rather than the used part, since a cell left outside the extents is
        // one of the things to be found.
        for (int index = 0; index < cellCount; ++index) {
            const Cell* cell = sheet.slots[index];
            if (cell == nullptr) {
                continue;
            }
            const CellRef ref = RefOfIndex(index);
            // The extents are counts, hence the strict comparison. Only an extent that is too
            // small is noticed here; one that is larger than needed passes, so the tests compare
            // usedColumns and usedRows themselves.
            EXPECT_LT(ref.column, sheet.usedColumns) << CellName(ref.column, ref.row);
            EXPECT_LT(ref.row, sheet.usedRows) << CellName(ref.column, ref.row);
            blocks += 2;
            if (cell->kind == CellKind::Formula) {
                ++formulas;
                ++blocks;
            }
        }
        EXPECT_EQ(sheet.formulaCount, formulas);
        // Live blocks above the sum mean a cell was dropped from the grid without being released;
        // a sum above the live blocks means a slot points to a released cell or two slots share
        // one. Example: Fill(2, 3) must leave 6 * 2 = 12 blocks, and turning one of these cells
        // into a formula makes 13.
        EXPECT_EQ(allocationControl.live, blocks);
    }
};

using Texts = std::vector<std::string>;

TEST_F(RowColumnTest, DeleteRowMovesTheRowsBelowUpAndKeepsFormulaTexts) {
    for (int r = 0; r < 5; ++r) {
        PutCell(GridIndex(0, r), CellKind::Value, std::to_string(r + 1).c_str());
    }
    // The formula names rows that the deletion removes or shifts. Its text must stay as it is,
    // since shifting does not rewrite references.
    PutCell(GridIndex(1, 0), CellKind::Formula, "5", "A1+A2");
    PutText(GridIndex(2, 4), "last");  // the only cell of column C: its column stays counted
    // Cleared after filling, so that the 1 expected below can only come from DeleteRow().
    sheet.modified = 0;

    DeleteRow(1);

    EXPECT_EQ(Line(0, 0, 5), (Texts{"1", "3", "4", "5", emptySlot}));
    EXPECT_EQ(Line(2, 0, 5), (Texts{emptySlot, emptySlot, emptySlot, "last", emptySlot}));
    EXPECT_EQ(sheet.usedRows, 4);
    EXPECT_EQ(sheet.usedColumns, 3);
    EXPECT_STREQ(CellAt(GridIndex(1, 0))->formula, "A1+A2");
    EXPECT_EQ(Beeps(), 0);
    EXPECT_EQ(sheet.modified, 1);
    ExpectSheetConsistent();

    // Deleting a row with a formula cell in it takes the formula count down.
    DeleteRow(0);
    EXPECT_EQ(sheet.formulaCount, 0);
    EXPECT_EQ(Line(0, 0, 3), (Texts{"3", "4", "5"}));
    ExpectSheetConsistent();
}

// Before, deleting the only used row left X[003] Y[000], and a save wrote an empty
// block of two columns and all 126 rows.
TEST_F(RowColumnTest, DeletingTheLastUsedRowOrColumnLeavesNoExtent) {
    struct Case {
        const char* what;
        bool rows;
    };
    // Both extents have to drop to 0, not just the one along which the line was deleted: the row
    // case starts with 3 columns and 1 row, the column case with 1 column and 3 rows.
    for (const Case& c :
         {Case{"the only row of three columns", true}, Case{"the only column of three rows", false}}) {
        SCOPED_TRACE(c.what);
        ResetSheet();
        for (int i = 0; i < 3; ++i) {
            PutText(GridIndex(c.rows ? i : 0, c.rows ? 0 : i), "x");
        }
        if (c.rows) {
            DeleteRow(0);
        } else {
            DeleteColumn(0);
        }
        EXPECT_EQ(sheet.usedColumns, 0);
        EXPECT_EQ(sheet.usedRows, 0);
        ExpectSheetConsistent();
        // The whole-sheet save's last index now gives an empty block.
        const int last = LastUsedIndex();
        // The empty sheet needs an index that stands for column -1 and row -1. With 126 rows that
        // is -1 * 126 - 1 = -127: C++ division truncates towards zero, so -127 / 126 and -127 %
        // 126 are both -1, and adding 1 gives 0. An index of -1 would not do, because -1 / 126 is
        // 0 and the block would get one column.
        EXPECT_EQ(last / sheet.rows + 1, 0);  // block columns from A0
        EXPECT_EQ(last % sheet.rows + 1, 0);  // block rows
    }
}

TEST_F(RowColumnTest, ColumnsShiftLikeRows) {
    Fill(4, 2);
    // Replaces the text cell B1, so the deletion of column 1 has a formula cell to release and to
    // take off formulaCount.
    PutCell(GridIndex(1, 1), CellKind::Formula, "7", "A0+1");

    DeleteColumn(1);
    EXPECT_EQ(Line(0, 1, 4, true), (Texts{"A1", "C1", "D1", emptySlot}));
    EXPECT_EQ(sheet.usedColumns, 3);
    EXPECT_EQ(sheet.formulaCount, 0);
    ExpectSheetConsistent();

    // Column 2 holds the former column D by now, so this overwrites the text "D0". The insert then
    // moves the formula cell to column 3, again with its text unchanged although the cell it names
    // has moved to column 1.
    PutCell(GridIndex(2, 0), CellKind::Formula, "9", "A0*3");
    InsertColumn(0);
    EXPECT_EQ(Line(0, 0, 4, true), (Texts{emptySlot, "A0", "C0", "9"}));
    EXPECT_EQ(sheet.usedColumns, 4);
    EXPECT_STREQ(CellAt(GridIndex(3, 0))->formula, "A0*3");
    ExpectSheetConsistent();
}

TEST_F(RowColumnTest, InsertRowOpensAnEmptyRowUpToTheLastRowOfTheSheet) {
    Fill(2, 3);
    InsertRow(1);
    EXPECT_EQ(Line(0, 0, 4), (Texts{"A0", emptySlot, "A1", "A2"}));
    EXPECT_EQ(Line(1, 0, 4), (Texts{"B0", emptySlot, "B1", "B2"}));
    EXPECT_EQ(sheet.usedRows, 4);
    ExpectSheetConsistent();

    // With 125 rows in use one more insert fits, and the last row moves into row 125.
    PutText(GridIndex(0, 124), "bottom");
    InsertRow(0);
    // 125 used rows become 126, the whole grid. A further insert would push the last row off the
    // sheet and is refused, as the table in the next test shows.
    EXPECT_EQ(sheet.usedRows, 126);
    EXPECT_EQ(Display(0, 125), "bottom");
    EXPECT_EQ(Display(0, 1), "A0");
    EXPECT_EQ(Beeps(), 0);
    ExpectSheetConsistent();
}

TEST_F(RowColumnTest, RefusedShiftsAndCopiesChangeNothing) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; each line number
        // is written into the lambda itself.
        void (*operation)();
        // Since a refused operation changes nothing, the same two numbers are compared again after
        // it.
        int usedColumns;  // extents before
        int usedRows;
        int beeps;
    };
    // Deleting a line that is not in use beeps, while inserting there is silent because there is
    // nothing to shift. Inserting into a full grid beeps. The copy cases show that Copied only
    // means memory did not run out: it is also returned when the insert was refused and no copy
    // was made.
    const Case cases[] = {
        {.name = "delete below the used rows",
         .operation = [] { DeleteRow(3); },
         .usedColumns = 2,
         .usedRows = 3,
         .beeps = 1},
        {.name = "delete right of the used columns",
         .operation = [] { DeleteColumn(2); },
         .usedColumns = 2,
         .usedRows = 3,
         .beeps = 1},
        {.name = "delete in an empty sheet",
         .operation = [] { DeleteRow(0); },
         .usedColumns = 0,
         .usedRows = 0,
         .beeps = 1},
        {.name = "insert below the used rows",
         .operation = [] { InsertRow(3); },
         .usedColumns = 2,
         .usedRows = 3,
         .beeps = 0},
        {.name = "insert right of the used columns",
         .operation = [] { InsertColumn(5); },
         .usedColumns = 2,
         .usedRows = 3,
         .beeps = 0},
        {.name = "insert into 126 used rows",
         .operation = [] { InsertRow(0); },
         .usedColumns = 2,
         .usedRows = 126,
         .beeps = 1},
        {.name = "insert into 126 used columns",
         .operation = [] { InsertColumn(0); },
         .usedColumns = 126,
         .usedRows = 3,
         .beeps = 1},
        {.name = "copy into 126 used rows",
         .operation = [] { EXPECT_EQ(CopyRow(0, 1), CopyResult::Copied); },
         .usedColumns = 2,
         .usedRows = 126,
         .beeps = 1},
        {.name = "copy into 126 used columns",
         .operation = [] { EXPECT_EQ(CopyColumn(0, 1), CopyResult::Copied); },
         .usedColumns = 126,
         .usedRows = 3,
         .beeps = 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSheet();
        ResetAllocation();
        // The expected beeps are those of a single case, so each case gets a console of its own.
        InstallTestConsole({}, 3);
        // The cases with extents of 0 need a sheet without cells and skip the filling.
        if (c.usedColumns > 0) {
            Fill(2, 3);
            // One cell in the far corner is enough to stretch the extents, for example to column
            // 1, row 125 for 2 by 126. With 2 by 3 it just replaces the text of B2.
            PutText(GridIndex(c.usedColumns - 1, c.usedRows - 1), "corner");
        }
        const Texts columnA = Line(0, 0, 4);
        const Texts row0 = Line(0, 0, 3, true);
        c.operation();
        EXPECT_EQ(Beeps(), c.beeps);
        EXPECT_EQ(sheet.usedColumns, c.usedColumns);
        EXPECT_EQ(sheet.usedRows, c.usedRows);
        EXPECT_EQ(Line(0, 0, 4), columnA);
        EXPECT_EQ(Line(0, 0, 3, true), row0);
        ExpectSheetConsistent();
    }
}

TEST_F(RowColumnTest, CopyRowInsertsACopyInFrontOfTheTarget) {
    Fill(2, 5);
    // The source row holds a text cell and a formula cell, so the copy has to handle both kinds.
    PutCell(GridIndex(1, 2), CellKind::Formula, "4", "A0 + B1");

    EXPECT_EQ(CopyRow(2, 0), CopyResult::Copied);

    // The source row moved down to row 3 with the insert; row 0 holds its copy.
    EXPECT_EQ(Line(0, 0, 6), (Texts{"A2", "A0", "A1", "A2", "A3", "A4"}));
    EXPECT_EQ(Line(1, 0, 6), (Texts{"4", "B0", "B1", "4", "B3", "B4"}));
    EXPECT_EQ(sheet.usedRows, 6);
    const Cell* copy = CellAt(GridIndex(1, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->kind, CellKind::Formula);
    EXPECT_STREQ(copy->formula, "A0 + B1");  // the formula is not adjusted
    // The copy must be a cell of its own. If both slots shared one, deleting either row would
    // release the cell the other still points to.
    EXPECT_NE(copy, CellAt(GridIndex(1, 3)));
    EXPECT_EQ(sheet.formulaCount, 2);
    ExpectSheetConsistent();

    // A source below the target is not moved by the insert.
    EXPECT_EQ(CopyColumn(0, 1), CopyResult::Copied);
    EXPECT_EQ(Line(0, 0, 3, true), (Texts{"A2", "A2", "4"}));
    // The insert at column 1 leaves source column 0 in place, so the copy is read from there and
    // the former column B moves to column 2.
    EXPECT_EQ(sheet.usedColumns, 3);
    ExpectSheetConsistent();
}

TEST_F(RowColumnTest, CopyBeyondTheUsedLinesExtendsTheExtentToTheCopy) {
    Fill(2, 3);
    // Row 7 lies beyond the 3 used rows, so the insert has nothing to shift and the extent has to
    // grow with the copy: 7 + 1 = 8 rows, with rows 3 to 6 left empty.
    EXPECT_EQ(CopyRow(1, 7), CopyResult::Copied);
    EXPECT_EQ(Line(0, 0, 8), (Texts{"A0", "A1", "A2", emptySlot, emptySlot, emptySlot, emptySlot, "A1"}));
    EXPECT_EQ(Display(1, 7), "B1");
    EXPECT_EQ(sheet.usedRows, 8);
    ExpectSheetConsistent();

    EXPECT_EQ(CopyColumn(0, 2), CopyResult::Copied);
    EXPECT_EQ(Line(2, 0, 8), (Texts{"A0", "A1", "A2", emptySlot, emptySlot, emptySlot, emptySlot, "A1"}));
    EXPECT_EQ(sheet.usedColumns, 3);
    ExpectSheetConsistent();

    // Out of memory there takes the extent back with the copies.
    FailAllocationAt(1);
    // FailAllocationAt() counts from 0, so the second block fails, when the first copied cell is
    // only half built. That half must be released too, and usedRows must return from the 11 that a
    // finished copy would need to 8.
    EXPECT_EQ(CopyRow(0, 10), CopyResult::OutOfMemory);
    EXPECT_EQ(sheet.usedRows, 8);
    EXPECT_EQ(Line(0, 10, 1, true), (Texts{emptySlot}));
    ExpectSheetConsistent();

    // A source beyond the used lines copies nothing and extends nothing.
    EXPECT_EQ(CopyRow(20, 30), CopyResult::Copied);
    EXPECT_EQ(sheet.usedRows, 8);
    ExpectSheetConsistent();
}

TEST_F(RowColumnTest, OutOfMemoryWhileCopyingRemovesTheCopiesAndKeepsTheInsertedLine) {
    struct Case {
        const char* name;
        bool rows;
        Texts after;  // the copied row (column) 0 after the insert at 1, across its 3 cells
    };
    const Case cases[] = {
        {.name = "row", .rows = true, .after = {"A0", "7", "C0"}},
        {.name = "column", .rows = false, .after = {"A0", "A1", "A2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int failedRuns = 0;
        // Has no end condition: each round lets one more allocation succeed, until the copy gets
        // through without a failure. That way the failure falls on each block the copy needs in
        // turn.
        for (long failAt = 0;; ++failAt) {
            SCOPED_TRACE(failAt);
            ResetSheet();
            ResetAllocation();
            Fill(3, 3);
            PutCell(GridIndex(1, 0), CellKind::Formula, "7", "A0+1");
            const Texts original = c.rows ? Line(0, 0, 3, true) : Line(0, 0, 3);
            // Armed after the sheet is filled, so that only the allocations of the copy are
            // counted.
            FailAllocationAt(failAt);
            const int result = c.rows ? CopyRow(0, 1) : CopyColumn(0, 1);
            const Texts copied = c.rows ? Line(0, 1, 3, true) : Line(1, 0, 3);
            const Texts source = c.rows ? Line(0, 0, 3, true) : Line(0, 0, 3);
            EXPECT_EQ(source, original);
            // The insert happens before the copying and is not taken back, so the extent is 4
            // after a failed run as well as after a successful one.
            EXPECT_EQ(c.rows ? sheet.usedRows : sheet.usedColumns, 4);
            ExpectSheetConsistent();
            if (result == CopyResult::Copied) {
                EXPECT_EQ(copied, c.after);
                break;
            }
            ++failedRuns;
            EXPECT_EQ(result, CopyResult::OutOfMemory);
            // Finished copies must go as well as the one that failed. In the row case failAt 5 is
            // reached when two cells are already complete, and the whole target line must still be
            // empty afterwards.
            EXPECT_EQ(copied, (Texts{emptySlot, emptySlot, emptySlot}));
            // Ends the test should the copy never succeed; without it the loop would run forever.
            ASSERT_LT(failAt, 20);
        }
        // Two blocks for each text cell, three for the formula cell.
        EXPECT_EQ(failedRuns, c.rows ? 7 : 6);
    }
}

TEST_F(RowColumnTest, CopyCellCopiesKindAndTextsAndEmptiesTheTargetForAnEmptySource) {
    PutCell(GridIndex(0, 0), CellKind::Value, "  12");
    PutCell(GridIndex(0, 1), CellKind::Formula, "old", "1+1");
    // The target index comes first and the source second, the other way round from CopyRow() and
    // CopyColumn(). The target's old formula has to be released and taken off formulaCount.
    EXPECT_EQ(CopyCell(GridIndex(0, 1), GridIndex(0, 0)), CopyResult::Copied);
    EXPECT_EQ(KindAt(GridIndex(0, 1)), CellKind::Value);
    EXPECT_EQ(Display(0, 1), "  12");
    EXPECT_EQ(sheet.formulaCount, 0);
    ExpectSheetConsistent();

    // Slot (5, 5) has no cell. Copying it clears the target instead of leaving the old content
    // there.
    EXPECT_EQ(CopyCell(GridIndex(0, 0), GridIndex(5, 5)), CopyResult::Copied);
    EXPECT_EQ(CellAt(GridIndex(0, 0)), nullptr);
    ExpectSheetConsistent();
}

TEST_F(RowColumnTest, SortCellsOrdersOneColumn) {
    struct Case {
        const char* name;
        std::vector<const char*> texts;  // nullptr: an empty slot
        SortOrder order;
        Texts sorted;
    };
    // The results for ties and empty slots fit a selection that repeatedly swaps the extreme cell
    // to the end of the remaining range. Take 5, empty, 3 ascending: 5 is swapped with 3, then 3
    // with the empty slot, giving empty, 3, 5. An empty first slot is itself taken as the extreme
    // and goes to the end. Codes above 127 must be compared as unsigned: as a signed char, 0x84
    // would be -124 and sort in front of the letters.
    const Case cases[] = {
        {.name = "alphabetic ascending is case-blind",
         .texts = {"b", "A", "c"},
         .order = SortOrder::AlphaAscending,
         .sorted = {"A", "b", "c"}},
        {.name = "alphabetic descending",
         .texts = {"b", "A", "c"},
         .order = SortOrder::AlphaDescending,
         .sorted = {"c", "b", "A"}},
        {.name = "a beginning is the smaller text",
         .texts = {"abc", "Abd", "AB"},
         .order = SortOrder::AlphaAscending,
         .sorted = {"AB", "abc", "Abd"}},
        {.name = "codes above 127 come after the letters",
         .texts = {"\x84rger", "zoo", "Affe"},
         .order = SortOrder::AlphaAscending,
         .sorted = {"Affe", "zoo", "\x84rger"}},
        {.name = "a text without a number counts as 0",
         .texts = {"10", "9", "abc"},
         .order = SortOrder::NumDescending,
         .sorted = {"10", "9", "abc"}},
        {.name = "numeric ascending compares values, not texts",
         .texts = {"10", "9", "abc", "-2"},
         .order = SortOrder::NumAscending,
         .sorted = {"-2", "abc", "9", "10"}},
        {.name = "blanks skipped, the longest number at the start",
         .texts = {"  1E+2", "   3x", "-2.5", "0.5"},
         .order = SortOrder::NumAscending,
         .sorted = {"-2.5", "0.5", "   3x", "  1E+2"}},
        {.name = "short exponent texts read as their numbers",
         .texts = {"1.2E7", "-4E-5", "3E6", "1E100", "5"},
         .order = SortOrder::NumAscending,
         .sorted = {"-4E-5", "5", "3E6", "1.2E7", "1E100"}},
        {.name = "equal texts: the one met later goes to the end first",
         .texts = {"a", "A", "b"},
         .order = SortOrder::AlphaDescending,
         .sorted = {"b", "a", "A"}},
        {.name = "equal values: the one met later goes to the end first",
         .texts = {"2", "1", " 2"},
         .order = SortOrder::NumAscending,
         .sorted = {"1", "2", " 2"}},
        {.name = "an empty slot inside stays at the front",
         .texts = {"5", nullptr, "3"},
         .order = SortOrder::NumAscending,
         .sorted = {emptySlot, "3", "5"}},
        {.name = "an empty first slot goes to the end",
         .texts = {nullptr, "5", "3"},
         .order = SortOrder::NumAscending,
         .sorted = {"3", "5", emptySlot}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSheet();
        ResetAllocation();
        const int rows = static_cast<int>(c.texts.size());
        for (int r = 0; r < rows; ++r) {
            if (c.texts[r] != nullptr) {
                PutText(GridIndex(1, r), c.texts[r]);
            }
            PutText(GridIndex(0, r), std::to_string(r).c_str());  // a neighbour column that must not move
        }
        // The last index is included in the range. The step is 1 because the rows of a column lie
        // next to each other in the slots. The neighbour column has a text in each row, so
        // usedRows equals the number of texts here.
        SortCells(GridIndex(1, 0), GridIndex(1, sheet.usedRows - 1), 1, c.order);
        EXPECT_EQ(Line(1, 0, rows), c.sorted);
        EXPECT_EQ(Line(0, 0, 3), (Texts{"0", "1", "2"}));
        ExpectSheetConsistent();
    }
}

TEST_F(RowColumnTest, SortCellsMovesTheCellsOfOneRowOnly) {
    const char* values[] = {"30", "10", "20", "40"};
    for (int c = 0; c < 4; ++c) {
        PutText(GridIndex(c, 0), "above");
        PutCell(GridIndex(c, 1), CellKind::Formula, values[c], values[c]);
        PutText(GridIndex(c, 2), CellName(c, 2).c_str());
    }
    const Cell* ten = CellAt(GridIndex(1, 1));
    // The cells of a row lie sheetRows slots apart. Row 1 therefore runs from index 1 over 127 and
    // 253 to 3 * 126 + 1 = 379.
    SortCells(1, GridIndex(3, 1), sheetRows, SortOrder::NumDescending);
    EXPECT_EQ(Line(0, 1, 4, true), (Texts{"40", "30", "20", "10"}));
    // Comparing the pointer shows that the sort exchanges slots and neither copies texts nor
    // builds new cells.
    EXPECT_EQ(CellAt(GridIndex(3, 1)), ten);  // the cell itself moved, with its formula
    EXPECT_STREQ(ten->formula, "10");
    EXPECT_EQ(Line(0, 0, 4, true), (Texts{"above", "above", "above", "above"}));
    EXPECT_EQ(Line(0, 2, 4, true), (Texts{"A2", "B2", "C2", "D2"}));
    EXPECT_EQ(sheet.formulaCount, 4);
    ExpectSheetConsistent();

    // Nothing to sort: a single slot, an empty range, a range beyond the grid.
    SortCells(1, 1, sheetRows, SortOrder::NumAscending);
    SortCells(GridIndex(0, 1), GridIndex(0, 1) - 1, 1, SortOrder::NumAscending);
    // The last index is included, so cellCount is already one past the grid. The range must be
    // refused as a whole, not cut down to the valid part.
    SortCells(0, cellCount, 1, SortOrder::NumAscending);
    EXPECT_EQ(Line(0, 1, 4, true), (Texts{"40", "30", "20", "10"}));
}

// What the break dialog does when the user goes on: back to the loop's restart point.
struct BreakUnwind {};

TEST_F(RowColumnTest, ABreakDuringTheSortLosesNoCell) {
    std::vector<const Cell*> before;
    for (int r = 0; r < sheetRows; ++r) {
        // Gives a mixed order with duplicates: 101 is prime, so rows 0 to 100 get different values
        // (row 1 gets 37, row 3 gets 111 - 101 = 10), and rows 101 to 125 repeat the first 25.
        PutCell(GridIndex(0, r), CellKind::Value, std::to_string((r * 37) % 101).c_str());
        before.push_back(CellAt(GridIndex(0, r)));
    }
    // The hook leaves SortCells() by an exception in the middle of its work, so no code after the
    // break check runs. The grid has to be complete at that point, without a cell held only in a
    // local variable.
    toolkitProfile.breakHook = [] { throw BreakUnwind{}; };
    breakPending = 1;
    EXPECT_THROW(SortCells(0, sheetRows - 1, 1, SortOrder::NumAscending), BreakUnwind);
    // The request is used up by the break; left at 1 it would trigger again at the next check.
    EXPECT_EQ(breakPending, 0);
    std::vector<const Cell*> after;
    for (int r = 0; r < sheetRows; ++r) {
        after.push_back(CellAt(GridIndex(0, r)));
    }
    // How far the sort got does not matter, so both lists are put in address order and compared as
    // sets. A lost cell or one that stands in two slots makes them differ.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
    ExpectSheetConsistent();
}

TEST_F(RowColumnTest, MenuShowsItsItemsAndEscStillMarksTheSheetModified) {
    Fill(2, 2);
    sheet.modified = 0;
    sheetView.state = ViewState::Normal;
    // RecordKeys() also keeps the screen as it stood at each key read. reads[0] is thus the menu
    // while it waited for Esc, which is no longer visible once RowColumnMenu() returns.
    RecordKeys({Key::Esc});

    RowColumnMenu(RowColumnAxis::Rows);

    ASSERT_EQ(reads.size(), 1u);
    // Items every 11 columns from column 5 (the leading blank of " löschen" stands there).
    EXPECT_EQ(Trimmed(reads[0].Row(24)), "löschen   einfügen   schneide   kopieren    bündig    sortieren");
    // The string offset is 0-based: screen column 5 is offset 4 and holds the blank, so the word
    // itself begins at offset 5.
    EXPECT_EQ(reads[0].Row(24).find("löschen"), 5u);
    // Blanked afterwards in the menu bar's colours.
    SetColors(colorScheme.menuForeground, colorScheme.menuBackground);
    EXPECT_EQ(Attr(5, 24), GetAttribute());
    EXPECT_EQ(Attr(78, 24), GetAttribute());
    EXPECT_EQ(Trimmed(Row(24)), "");
    EXPECT_EQ(sheet.modified, 1);
    EXPECT_EQ(sheetView.state, ViewState::RedrawRequest);
    EXPECT_EQ(Line(0, 0, 2), (Texts{"A0", "A1"}));
    EXPECT_EQ(KeysLeft(), 0);
}

TEST_F(RowColumnTest, DeleteFromTheMenuAsksFirst) {
    struct Case {
        const char* name;
        RowColumnAxis axis;
        int answer;
        const char* question;
        Texts row0;  // afterwards
    };
    const Case cases[] = {
        {.name = "row, yes",
         .axis = RowColumnAxis::Rows,
         .answer = 'j',
         .question = "Die Ganze Zeile soll gelöscht werden! [ESC:ABBROCH] (J/N)",
         .row0 = {"A1", "B1", "C1"}},
        {.name = "row, no",
         .axis = RowColumnAxis::Rows,
         .answer = 'N',
         .question = "Die Ganze Zeile soll gelöscht werden! [ESC:ABBROCH] (J/N)",
         .row0 = {"A0", "B0", "C0"}},
        {.name = "column, yes",
         .axis = RowColumnAxis::Columns,
         .answer = 'J',
         .question = "Der Ganze Spalt soll gelöscht werden! [ESC:ABBROCH] (J/N)",
         .row0 = {"A0", "C0", emptySlot}},
        {.name = "column, Esc",
         .axis = RowColumnAxis::Columns,
         .answer = Key::Esc,
         .question = "Der Ganze Spalt soll gelöscht werden! [ESC:ABBROCH] (J/N)",
         .row0 = {"A0", "B0", "C0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSheet();
        ResetAllocation();
        // The snapshots of the case before must go, or reads.back() could show an old question.
        reads.clear();
        Fill(3, 2);
        sheetView.row = 0;
        // The cursor stands on B0, so the row case removes row 0 and the column case removes
        // column B.
        sheetView.column = 1;
        RecordKeys(Script({Pick(itemDelete), {c.answer}}));
        RowColumnMenu(c.axis);
        ASSERT_FALSE(reads.empty());
        // The last key read is the answer, so the last snapshot shows the question.
        EXPECT_EQ(Trimmed(reads.back().Row(24)), c.question);
        EXPECT_EQ(Line(0, 0, 3, true), c.row0);
        EXPECT_EQ(KeysLeft(), 0);
        ExpectSheetConsistent();
    }
}

TEST_F(RowColumnTest, MarkThenCopyPutsTheMarkedRowInFrontOfTheCursorRow) {
    Fill(1, 5);
    // "kopieren" before any mark does nothing.
    RecordKeys(Pick(itemCopy));
    RowColumnMenu(RowColumnAxis::Rows);
    EXPECT_EQ(sheet.usedRows, 5);

    sheetView.row = 2;
    RecordKeys(Pick(itemMark));
    RowColumnMenu(RowColumnAxis::Rows);
    EXPECT_EQ(rowColumn.markedRow, 2);
    // -1 means that nothing is marked. Rows and columns have separate marks, and marking one
    // leaves the other alone.
    EXPECT_EQ(rowColumn.markedColumn, -1);
    EXPECT_EQ(sheet.usedRows, 5);

    // The menu starts on the item chosen last, so one step right is "kopieren".
    sheetView.row = 0;
    // Leaves out the Home key of Pick() on purpose, because the remembered starting item is what
    // is tested here.
    RecordKeys(Script({Key::Right, Key::Enter}));
    RowColumnMenu(RowColumnAxis::Rows);
    EXPECT_EQ(Line(0, 0, 6), (Texts{"A2", "A0", "A1", "A2", "A3", "A4"}));
    EXPECT_EQ(rowColumn.markedRow, 2);  // the mark is not moved with the rows

    // Columns are marked and copied the same way.
    sheetView.column = 0;
    RecordKeys(Pick(itemMark));
    RowColumnMenu(RowColumnAxis::Columns);
    EXPECT_EQ(rowColumn.markedColumn, 0);
    RecordKeys(Pick(itemCopy));
    RowColumnMenu(RowColumnAxis::Columns);
    // Source and target are both column 0. The insert moves the source to column 1, and the copy
    // must be taken from there.
    EXPECT_EQ(sheet.usedColumns, 2);
    EXPECT_EQ(Line(1, 0, 2), (Texts{"A2", "A0"}));
    EXPECT_EQ(KeysLeft(), 0);
    ExpectSheetConsistent();
}

TEST_F(RowColumnTest, OutOfMemoryInTheMenuIsReported) {
    Fill(2, 2);
    // Sets the mark directly, in place of a first pass through the menu with itemMark.
    rowColumn.markedColumn = 0;
    RecordKeys(Script({Pick(itemCopy), {' '}}));
    // The second block fails, so the copy breaks off after the new column has been opened. The
    // extra blank in the key script answers the notice.
    FailAllocationAt(1);
    RowColumnMenu(RowColumnAxis::Columns);
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(Trimmed(reads.back().Row(24)), "Unzurechender Speicher! (OK?)");
    EXPECT_EQ(Line(0, 0, 3, true), (Texts{emptySlot, "A0", "B0"}));
    EXPECT_EQ(KeysLeft(), 0);
    ExpectSheetConsistent();
}

TEST_F(RowColumnTest, InsertFromTheMenuNeedsNoQuestion) {
    Fill(2, 3);
    sheetView.row = 1;
    sheetView.column = 1;
    // Holds no key for an answer, so a question would find the script empty.
    RecordKeys(Pick(itemInsert));
    RowColumnMenu(RowColumnAxis::Rows);
    EXPECT_EQ(Line(1, 0, 4), (Texts{"B0", emptySlot, "B1", "B2"}));
    RecordKeys(Pick(itemInsert));
    RowColumnMenu(RowColumnAxis::Columns);
    EXPECT_EQ(Line(0, 0, 3, true), (Texts{"A0", emptySlot, "B0"}));
    EXPECT_EQ(KeysLeft(), 0);
    ExpectSheetConsistent();
}

TEST_F(RowColumnTest, AlignmentAppliesToTheCursorLineAndToLaterEntries) {
    PutText(GridIndex(0, 0), "abc");
    PutText(GridIndex(1, 0), "abc");
    PutText(GridIndex(1, 1), "xy");
    sheetView.column = 1;
    sheetView.row = 0;
    // Esc in the alignment menu goes back to the main menu.
    RecordKeys(Script({Pick(itemAlign), {Key::Esc}, Pick(itemAlign), Pick(1)}));
    RowColumnMenu(RowColumnAxis::Columns);
    EXPECT_EQ(sheet.alignment, Alignment::Right);
    // The texts are padded to 10 columns: 7 blanks and 3 letters here, 8 and 2 for "xy". A0 keeps
    // its text because only the cursor's column is realigned.
    EXPECT_EQ(Display(1, 0), "       abc");
    EXPECT_EQ(Display(1, 1), "        xy");
    EXPECT_EQ(Display(0, 0), "abc");
    EXPECT_EQ(KeysLeft(), 0);
    // The second alignment menu stood at column 5 with a step of 14.
    ASSERT_GE(reads.size(), 2u);
    EXPECT_EQ(Trimmed(reads.back().Row(24)), "Linksbündig   Rechtsbündig  Zentriert");
    // Offset 4 is screen column 5; unlike " löschen" this item has no leading blank.
    EXPECT_EQ(reads.back().Row(24).find("Links"), 4u);

    char typed[numberTextCapacity] = "z";
    ASSERT_EQ(StoreCell(GridIndex(0, 2), typed, nullptr, CellKind::Text), Completion::Done);
    // The entry is typed into column A, which was not realigned. It is padded because
    // sheet.alignment stays in force for later entries.
    EXPECT_EQ(Display(0, 2), "         z");

    RecordKeys(Script({Pick(itemAlign), Pick(2)}));
    RowColumnMenu(RowColumnAxis::Rows);
    EXPECT_EQ(sheet.alignment, Alignment::Centred);
    // Of the 7 free columns 4 go in front, and no blanks are added behind the text.
    EXPECT_EQ(Display(0, 0), "    abc");
    // B0 had 7 blanks in front from the right alignment. They must be dropped before centring,
    // otherwise the text would count as 10 wide and stay where it was.
    EXPECT_EQ(Display(1, 0), "    abc");
    EXPECT_EQ(Display(1, 1), "        xy");
    ExpectSheetConsistent();
}

TEST_F(RowColumnTest, SortFromTheMenuAsksAndRemembersTheOrder) {
    const char* texts[] = {"b", "A", "c"};
    for (int r = 0; r < 3; ++r) {
        PutText(GridIndex(0, r), CellName(0, r).c_str());
        PutText(GridIndex(1, r), texts[r]);
    }
    sheetView.column = 1;
    sheetView.row = 0;

    // Esc in the order menu goes back to the main menu; No leaves the order as it was.
    RecordKeys(Script({Pick(itemSort), {Key::Esc}, Pick(itemSort), Pick(1), {'n'}}));
    RowColumnMenu(RowColumnAxis::Columns);
    EXPECT_EQ(Line(1, 0, 3), (Texts{"b", "A", "c"}));
    // Item 1 was ascending, but the answer was No, so the order from before the menu is still
    // stored. It is only taken over once the question is answered with yes.
    EXPECT_EQ(rowColumn.sortOrder, SortOrder::AlphaDescending);
    EXPECT_EQ(Trimmed(reads.back().Row(24)), "Zerstörung der jetzigen Reihenfolge!? [ESC:ABBROCH] (J/N)");
    ASSERT_GE(reads.size(), 3u);
    // The last snapshot belongs to the question, so the one before it shows the order menu at the
    // moment Enter was read.
    EXPECT_EQ(Trimmed(reads[reads.size() - 2].Row(24)),
              "Alph.absteig  Alph.aufsteig  Num.absteig   Num.aufsteig");

    RecordKeys(Script({Pick(itemSort), Pick(1), {'j'}}));
    RowColumnMenu(RowColumnAxis::Columns);
    EXPECT_EQ(Line(1, 0, 3), (Texts{"A", "b", "c"}));
    EXPECT_EQ(Line(0, 0, 3), (Texts{"A0", "A1", "A2"}));
    EXPECT_EQ(rowColumn.sortOrder, SortOrder::AlphaAscending);
    EXPECT_EQ(Trimmed(Row(24)), "");  // the notice is gone with the menu

    // F4 sorts the cursor's row across the used columns.
    sheetView.row = 2;
    // Row 2 now holds "A2" and "c", because column B was sorted just before. Item 0 sorts
    // descending, so "c" moves to the front, while row 1 must stay as it is.
    RecordKeys(Script({Pick(itemSort), Pick(0), {'j'}}));
    RowColumnMenu(RowColumnAxis::Rows);
    EXPECT_EQ(Line(0, 2, 2, true), (Texts{"c", "A2"}));
    EXPECT_EQ(Line(0, 1, 2, true), (Texts{"A1", "b"}));
    EXPECT_EQ(KeysLeft(), 0);
    ExpectSheetConsistent();
}

}  // namespace
