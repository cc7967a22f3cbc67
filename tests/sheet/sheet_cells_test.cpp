// The tests' cell names read as the screen writes them, two-letter columns
// included, and a name that is none fails the test instead of naming A0.
#include "tests/support/sheet_cells.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

TEST(SheetCells, EveryNameTheSheetWritesReadsBackAsItsCell) {
    for (int column = 0; column < sheetColumns; ++column) {
        for (const int row : {0, 5, 99, sheetRows - 1}) {
            const std::string name = CellName(column, row);
            ASSERT_EQ(CellIndex(name), GridIndex(column, row)) << name;
        }
    }
    EXPECT_EQ(CellIndex("AA5"), GridIndex(26, 5));
    EXPECT_EQ(CellIndex("BA0"), GridIndex(52, 0));
    EXPECT_EQ(CellIndex("DV125"), GridIndex(125, 125));
}

TEST(SheetCells, ANameOutsideTheSheetFailsTheTest) {
    for (const char* name : {"", "A", "5", "a0", "A-1", "A126", "DW0", "AAA1", "A0 "}) {
        SCOPED_TRACE(name);
        EXPECT_NONFATAL_FAILURE(CellIndex(name), "names no cell");
    }
}
