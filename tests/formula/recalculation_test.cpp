// The recalculation pass: grid order, fitted and faithful results.
#include "formula/recalculation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "sheet/sheet.h"
#include "tests/support/number_fit_cases.h"
#include "tests/support/sheet_cells.h"
#include "tests/support/sheet_state.h"

namespace {

class RecalculationTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSheetState(); }
    void TearDown() override { ResetSheetState(); }
};

TEST_F(RecalculationTest, AChainAgainstTheGridOrderSettlesOnlyAfterASecondPass) {
    PutEntry("A0", CellKind::Value, "2");
    PutEntry("C0", CellKind::Formula, "4", "A0*2");
    PutEntry("B0", CellKind::Formula, "5", "C0+1");
    PutEntry("A0", CellKind::Value, "5");
    RecalculateCells();
    EXPECT_EQ(Display("C0"), "10");
    EXPECT_EQ(Display("B0"), "5");  // B0 comes before C0 and still saw the old 4
    RecalculateCells();
    EXPECT_EQ(Display("B0"), "11");
    EXPECT_EQ(Display("C0"), "10");
    // Along the grid order one pass is enough: A1 comes after A0, B0 after both.
    PutEntry("A1", CellKind::Formula, "0", "A0*3");
    PutEntry("D0", CellKind::Formula, "0", "A1+C0");
    PutEntry("A0", CellKind::Value, "1");
    RecalculateCells();
    EXPECT_EQ(Display("A1"), "3");
    EXPECT_EQ(Display("C0"), "2");
    EXPECT_EQ(Display("D0"), "5");
    EXPECT_STREQ(CellAt(CellIndex("D0"))->formula, "A1+C0");  // never rewritten
}

// A new result that is the start of the old display text still replaces it, and a
// formula naming the cell computes with the new number.
TEST_F(RecalculationTest, AShorterResultThatBeginsTheOldTextReplacesIt) {
    const struct {
        const char* before;
        const char* after;
        const char* plusOne;
    } cases[] = {{"10", "1", "2"}, {"125", "12", "13"}, {"1234.5", "1234", "1235"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
        ResetSheetState();
        PutEntry("A0", CellKind::Value, c.before);
        PutEntry("B0", CellKind::Formula, c.before, "A0");
        PutEntry("C0", CellKind::Formula, "0", "B0+1");
        PutEntry("A0", CellKind::Value, c.after);
        RecalculateCells();
        EXPECT_EQ(Display("B0"), c.after);
        EXPECT_EQ(Display("C0"), c.plusOne);
    }
}

TEST_F(RecalculationTest, ResultsAreFittedCutAndAligned) {
    sheet.cellWidth = 5;
    PutEntry("A0", CellKind::Value, "3");
    PutEntry("B0", CellKind::Formula, "0", "1/A0");
    PutEntry("C0", CellKind::Formula, "0", "A0*1000000");
    sheet.alignment = Alignment::Right;
    PutEntry("D0", CellKind::Formula, "0", "A0+2");
    RecalculateCells();
    EXPECT_EQ(Display("B0"), "0.333");
    EXPECT_EQ(Display("C0"), "3.0E6");  // 3000000: 3E+006 is too long for the width
    EXPECT_EQ(Display("D0"), "    5");
}

TEST_F(RecalculationTest, ResultsShowFaithfullyOrFillTheCellWithStars) {
    ForEachNarrowCase([](const NumberFitCase& c, int width) {
        PutEntry("A0", CellKind::Value, "1");
        PutEntry("B0", CellKind::Formula, "0", ("A0*" + std::string(c.typed)).c_str());
        PutEntry("C0", CellKind::Formula, "5", "B0+1");
        RecalculateCells();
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

}  // namespace
