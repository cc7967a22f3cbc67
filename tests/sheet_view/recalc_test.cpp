// Recalculation in the sheet window: silent failures, the notice and the redraw request.
#include "sheet_view/recalc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "formula/recalculation.h"
#include "platform/console.h"
#include "platform/results.h"
#include "sheet/sheet.h"
#include "tests/support/sheet_cells.h"
#include "tests/support/sheet_state.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_profile.h"

namespace {

class RecalcTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSheetState();
        InstallTestConsole();
        ResetConsoleGrid();
        ResetToolkitProfile();
        sheetViewHooks.requestRedraw = [] { ++redraws; };
        sheetViewHooks.pollBreak = PollBreak;
        redraws = 0;
        seenDuringPass.clear();
    }
    void TearDown() override {
        ResetSheetState();
        ResetToolkitProfile();
    }

    static inline int redraws = 0;
    static inline std::string seenDuringPass;
};

TEST_F(RecalcTest, FailingFormulasKeepTheirTextsSilentlyAndTheRestIsComputed) {
    PutEntry("A0", CellKind::Value, "0");
    PutEntry("A1", CellKind::Text, "Hallo");
    PutEntry("B0", CellKind::Formula, "0.5", "1/A0");          // division by zero, raised
    PutEntry("B1", CellKind::Formula, "7", "A1*2");            // names a text cell
    PutEntry("B2", CellKind::Formula, "9", "A5+1");            // names only an empty cell
    PutEntry("B3", CellKind::Formula, "3", "SQR(A0-1)");       // returned error
    PutEntry("B4", CellKind::Formula, "8", "1E300*1E300+A0");  // floating-point overflow
    PutEntry("C0", CellKind::Formula, "1", "A0+4");
    // A formula naming no cell is not evaluated again (a sheet file can hold one).
    ASSERT_EQ(CreateCell(CellIndex("B5"), CellKind::Formula, "9", "2+3"), Completion::Done);
    sheet.modified = 0;
    const std::string messageRowBefore = GridRowUtf8(23);
    Recalculate();
    EXPECT_EQ(Display("B0"), "0.5");
    EXPECT_EQ(Display("B1"), "7");
    EXPECT_EQ(Display("B2"), "9");
    EXPECT_EQ(Display("B3"), "3");
    EXPECT_EQ(Display("B4"), "8");
    EXPECT_EQ(Display("B5"), "9");
    EXPECT_EQ(Display("C0"), "4");
    EXPECT_EQ(sheet.modified, 1);
    EXPECT_EQ(GridRowUtf8(23), messageRowBefore);  // nothing left on the message line
    EXPECT_EQ(TestKeysLeft(), 0);                  // and nothing waited for a key
    EXPECT_EQ(redraws, 1);
}

TEST_F(RecalcTest, ASheetWithoutFormulasStaysUnmodifiedButIsRedrawn) {
    PutEntry("A0", CellKind::Value, "1");
    sheet.modified = 0;
    // The notice stands while the pass runs: a pending break is acted on inside it.
    toolkitProfile.breakHook = [] { seenDuringPass = GridRowUtf8(23); };
    breakPending = 1;
    Recalculate();
    EXPECT_NE(seenDuringPass.find("Recalculation..."), std::string::npos) << seenDuringPass;
    EXPECT_EQ(GridRowUtf8(23).find("Recalculation"), std::string::npos);
    EXPECT_EQ(sheet.modified, 0);
    EXPECT_EQ(redraws, 1);
}

// The pass without the screen: the same results, no notice, no redraw request.
TEST_F(RecalcTest, TheCellPassAloneDrawsNothing) {
    PutEntry("A0", CellKind::Value, "5");
    PutEntry("B0", CellKind::Formula, "0", "A0*3");
    const std::string before = GridRowUtf8(23);
    toolkitProfile.breakHook = [] { seenDuringPass = GridRowUtf8(23); };
    breakPending = 1;
    RecalculateCells();
    EXPECT_EQ(Display("B0"), "15");
    EXPECT_EQ(seenDuringPass, before);
    EXPECT_EQ(GridRowUtf8(23), before);
    EXPECT_EQ(redraws, 0);
}

}  // namespace
