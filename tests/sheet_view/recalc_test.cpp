// Recalculation: grid order, silent failures, the notice and the redraw request.
#include "sheet_view/recalc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/console.h"
#include "tests/support/number_fit_cases.h"
#include "tests/support/sheet_state.h"
#include "sheet/sheet.h"
#include "tests/support/sheet_cells.h"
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
        redraws = 0;
    }
    void TearDown() override {
        ResetSheetState();
        ResetToolkitProfile();
    }

    static inline int redraws = 0;
    static inline std::string seenDuringPass;
};

TEST_F(RecalcTest, AChainAgainstTheGridOrderSettlesOnlyAfterASecondPass) {
    PutEntry("A0", CellKind::Value, "2");
    PutEntry("C0", CellKind::Formula, "4", "A0*2");
    PutEntry("B0", CellKind::Formula, "5", "C0+1");
    PutEntry("A0", CellKind::Value, "5");
    Recalculate();
    EXPECT_EQ(Display("C0"), "10");
    EXPECT_EQ(Display("B0"), "5");  // B0 comes before C0 and still saw the old 4
    Recalculate();
    EXPECT_EQ(Display("B0"), "11");
    EXPECT_EQ(Display("C0"), "10");
    // Along the grid order one pass is enough: A1 comes after A0, B0 after both.
    PutEntry("A1", CellKind::Formula, "0", "A0*3");
    PutEntry("D0", CellKind::Formula, "0", "A1+C0");
    PutEntry("A0", CellKind::Value, "1");
    Recalculate();
    EXPECT_EQ(Display("A1"), "3");
    EXPECT_EQ(Display("C0"), "2");
    EXPECT_EQ(Display("D0"), "5");
    EXPECT_STREQ(CellAt(CellIndex("D0"))->formula, "A1+C0");  // never rewritten
}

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
    ASSERT_EQ(CreateCell(CellIndex("B5"), CellKind::Formula, "9", "2+3"), 1);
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

// A new result that is the start of the old display text still replaces it, and a
// formula naming the cell computes with the new number.
TEST_F(RecalcTest, AShorterResultThatBeginsTheOldTextReplacesIt) {
    const struct {
        const char* before;
        const char* after;
        const char* plusOne;
    } cases[] = {{"10", "1", "2"}, {"125", "12", "13"}, {"1234.5", "1234", "1235"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
        ResetSheet();
        PutEntry("A0", CellKind::Value, c.before);
        PutEntry("B0", CellKind::Formula, c.before, "A0");
        PutEntry("C0", CellKind::Formula, "0", "B0+1");
        PutEntry("A0", CellKind::Value, c.after);
        Recalculate();
        EXPECT_EQ(Display("B0"), c.after);
        EXPECT_EQ(Display("C0"), c.plusOne);
    }
}

TEST_F(RecalcTest, ResultsAreFittedCutAndAligned) {
    sheet.cellWidth = 5;
    PutEntry("A0", CellKind::Value, "3");
    PutEntry("B0", CellKind::Formula, "0", "1/A0");
    PutEntry("C0", CellKind::Formula, "0", "A0*1000000");
    sheet.alignment = Alignment::Right;
    PutEntry("D0", CellKind::Formula, "0", "A0+2");
    Recalculate();
    EXPECT_EQ(Display("B0"), "0.333");
    EXPECT_EQ(Display("C0"), "3.0E6");  // 3000000: 3E+006 is too long for the width
    EXPECT_EQ(Display("D0"), "    5");
}

TEST_F(RecalcTest, ResultsShowFaithfullyOrFillTheCellWithStars) {
    ForEachNarrowCase([](const NumberFitCase& c, int width) {
        PutEntry("A0", CellKind::Value, "1");
        PutEntry("B0", CellKind::Formula, "0", ("A0*" + std::string(c.typed)).c_str());
        PutEntry("C0", CellKind::Formula, "5", "B0+1");
        Recalculate();
        if (width >= c.narrowest) {
            EXPECT_TRUE(ShowsFaithfully(CellIndex("B0"), std::strtod(c.typed, nullptr)));
            return;
        }
        EXPECT_EQ(Display("B0"), std::string(static_cast<std::size_t>(width), '*'));
        // No number: a formula naming the cell is not computed with it.
        std::string naming = "B0+1";
        EXPECT_EQ(SubstituteReferences(naming), -1);
        EXPECT_EQ(Display("C0"), "5");
    });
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
