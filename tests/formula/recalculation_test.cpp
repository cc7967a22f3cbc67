// The recalculation pass: grid order, fitted and faithful results.
#include "formula/recalculation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sheet/sheet.h"
#include "tests/support/number_fit_cases.h"
#include "tests/support/recalc_cells.h"

namespace {

class RecalculationTest : public ::testing::Test, protected RecalcCells {
protected:
    void SetUp() override {
        ResetSheet();
        sheetViewHooks = SheetViewHooks{};
    }
    void TearDown() override {
        ResetSheet();
        sheetViewHooks = SheetViewHooks{};
    }
};

TEST_F(RecalculationTest, AChainAgainstTheGridOrderSettlesOnlyAfterASecondPass) {
    Put("A0", CellKind::Value, "2");
    Put("C0", CellKind::Formula, "4", "A0*2");
    Put("B0", CellKind::Formula, "5", "C0+1");
    Put("A0", CellKind::Value, "5");
    RecalculateCells();
    EXPECT_EQ(Display("C0"), "10");
    EXPECT_EQ(Display("B0"), "5");  // B0 comes before C0 and still saw the old 4
    RecalculateCells();
    EXPECT_EQ(Display("B0"), "11");
    EXPECT_EQ(Display("C0"), "10");
    // Along the grid order one pass is enough: A1 comes after A0, B0 after both.
    Put("A1", CellKind::Formula, "0", "A0*3");
    Put("D0", CellKind::Formula, "0", "A1+C0");
    Put("A0", CellKind::Value, "1");
    RecalculateCells();
    EXPECT_EQ(Display("A1"), "3");
    EXPECT_EQ(Display("C0"), "2");
    EXPECT_EQ(Display("D0"), "5");
    EXPECT_STREQ(CellAt(Index("D0"))->formula, "A1+C0");  // never rewritten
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
        ResetSheet();
        Put("A0", CellKind::Value, c.before);
        Put("B0", CellKind::Formula, c.before, "A0");
        Put("C0", CellKind::Formula, "0", "B0+1");
        Put("A0", CellKind::Value, c.after);
        RecalculateCells();
        EXPECT_EQ(Display("B0"), c.after);
        EXPECT_EQ(Display("C0"), c.plusOne);
    }
}

TEST_F(RecalculationTest, ResultsAreFittedCutAndAligned) {
    sheet.cellWidth = 5;
    Put("A0", CellKind::Value, "3");
    Put("B0", CellKind::Formula, "0", "1/A0");
    Put("C0", CellKind::Formula, "0", "A0*1000000");
    sheet.alignment = Alignment::Right;
    Put("D0", CellKind::Formula, "0", "A0+2");
    RecalculateCells();
    EXPECT_EQ(Display("B0"), "0.333");
    EXPECT_EQ(Display("C0"), "3.0E6");  // 3000000: 3E+006 is too long for the width
    EXPECT_EQ(Display("D0"), "    5");
}

TEST_F(RecalculationTest, ResultsShowFaithfullyOrFillTheCellWithStars) {
    ForEachNarrowCase([](const NumberFitCase& c, int width) {
        Put("A0", CellKind::Value, "1");
        Put("B0", CellKind::Formula, "0", ("A0*" + std::string(c.typed)).c_str());
        Put("C0", CellKind::Formula, "5", "B0+1");
        RecalculateCells();
        if (width >= c.narrowest) {
            EXPECT_TRUE(ShowsFaithfully(Index("B0"), std::strtod(c.typed, nullptr)));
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
