#include "screen_fixture.h"

using ScreenTest = ScreenFixture;

TEST_F(ScreenTest, PutStringStopsAtTheWindowEdge) {
    EXPECT_EQ(PutString(75, 1, "abcdefghij"_cp437), 6);
    EXPECT_EQ(RowPart(1, 75, 6), "abcdef");
    EXPECT_EQ(GetCursorColumn(), 80);
}
