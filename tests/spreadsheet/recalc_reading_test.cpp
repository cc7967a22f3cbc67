// The recalculation reads each named cell's display text as it stands, also after
// the commands that edit display texts in place (re-fitting, replacing).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editing/search.h"
#include "platform/console.h"
#include "platform/results.h"
#include "sheet/sheet.h"
#include "sheet_view/recalc.h"
#include "spreadsheet/format_menu.h"
#include "tests/support/sheet_cells.h"
#include "tests/support/sheet_state.h"

namespace {

class RecalcReadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSheetState();
        InstallTestConsole();
        ResetConsoleGrid();
        ResetSearchState();
    }
    void TearDown() override { ResetSheetState(); }
};

TEST_F(RecalcReadingTest, FormulasReadDisplayTextsChangedInPlaceAsTheyNowStand) {
    PutEntry("A0", CellKind::Value, "1.23456789");
    PutEntry("A1", CellKind::Value, "40");
    PutEntry("B0", CellKind::Formula, "0", "A0*2");
    PutEntry("B1", CellKind::Formula, "0", "A1+1");
    Recalculate();
    EXPECT_EQ(Display("B0"), "2.46913578");
    EXPECT_EQ(Display("B1"), "41");
    // Lowering the width re-fits A0 in its place; a replacement edits A1 in its place.
    sheet.cellWidth = 4;
    ASSERT_EQ(FitWidth(), Completion::Done);
    EXPECT_EQ(Display("A0"), "1.23");
    searchState.index = static_cast<std::int16_t>(CellIndex("A1"));
    searchState.start = 0;
    searchState.end = 0;
    std::strcpy(searchState.replacementText, "7");
    ASSERT_EQ(ReplaceMatch(), Completion::Done);
    EXPECT_EQ(Display("A1"), "70");
    Recalculate();
    EXPECT_EQ(Display("B0"), "2.46");
    EXPECT_EQ(Display("B1"), "71");
    // A realigned text reads as the same number.
    sheet.cellWidth = 6;
    sheet.alignment = Alignment::Right;
    ApplyAlignment(0, AlignScope::Column);
    EXPECT_EQ(Display("A1"), "    70");
    Recalculate();
    EXPECT_EQ(Display("B1"), "    71");
}

}  // namespace
