/*
 * Tests the screen and keyboard primitives: text output, colours, scrolling, saving and restoring,
 * cursor, window, video mode, key reading and the state guard. Calls go through the global toolkit
 * state, which holds the window, the remembered cursor and the mode, and their effect is read from
 * consoleGrid. Drawing calls take coordinates relative to the current window, while Row, RowPart
 * and Attr take 1-based screen positions. A test that changes the window must therefore convert
 * between the two.
 */
#include <array>
#include <cstring>

#include "tests/support/screen_fixture.h"

namespace {

using ScreenTest = ScreenFixture;

// Writes a distinct label on each screen row so moved rows can be recognised.
void LabelRows() {
    for (int row = 1; row <= 25; ++row) {
        const std::string label = "row" + std::to_string(row);
        PutString(1, row, label);
    }
}

int breakCalls = 0;
void CountBreak() { ++breakCalls; }

}  // namespace

TEST_F(ScreenTest, PutStringStopsAtTheWindowEdgeAndLeavesTheCursorBehind) {
    // Columns 75 to 80 hold six of the ten characters, and the result counts the characters
    // written, not the length of the text.
    EXPECT_EQ(PutString(75, 1, "abcdefghij"_cp437), 6);
    EXPECT_EQ(RowPart(1, 74, 7), " abcdef");
    EXPECT_EQ(toolkit.cursorColumn, 81);
    EXPECT_EQ(CursorColumn(), 81);  // one past the window, not wrapped
    EXPECT_EQ(Row(2), std::string(80, ' '));

    SetWindow(11, 5, 30, 10);
    // The window is 20 columns wide, so columns 18 to 20 take three characters. Window position
    // 18, 2 is screen position 28, 6.
    EXPECT_EQ(PutString(18, 2, "Überschrift"_cp437), 3);
    EXPECT_EQ(RowPart(6, 28, 4), "Übe ");
}

TEST_F(ScreenTest, AbsentTextOnlyRemembersThePosition) {
    SetCursor(3, 3);
    EXPECT_EQ(PutString(40, 10, std::string_view{}), 0);
    EXPECT_EQ(toolkit.cursorColumn, 40);
    EXPECT_EQ(toolkit.cursorRow, 10);
    EXPECT_EQ(CursorColumn(), 3);
    EXPECT_EQ(CursorRow(), 3);
    // The remembered position and the hardware cursor differ at this point. The next output goes
    // to the remembered 40, 10, not to 3, 3, where the cursor still stands.
    EXPECT_EQ(PutStringAtCursor("x"_cp437), 1);
    EXPECT_EQ(RowPart(10, 40, 1), "x");
    EXPECT_EQ(PutColoredString(1, 1, 15, 1, std::string_view{}), 0);
    EXPECT_EQ(Attr(1, 1), 7);
}

TEST_F(ScreenTest, PutFieldCoversTheFieldButCutsOnlyAtTheWindow) {
    FillChar(1, 3, 'x', 80);
    EXPECT_EQ(PutField(10, 3, 14, "ab"_cp437), 5);
    EXPECT_EQ(RowPart(3, 9, 7), "xab   x");
    // Absent text blanks the field here, whereas PutString writes nothing for it.
    EXPECT_EQ(PutField(10, 3, 14, std::string_view{}), 5);
    EXPECT_EQ(RowPart(3, 9, 7), "x     x");
    // The result is the field width, 14 - 10 + 1 = 5, even though eight characters were written
    // and reach column 17.
    EXPECT_EQ(PutField(10, 3, 14, "abcdefgh"_cp437), 5);
    EXPECT_EQ(RowPart(3, 9, 10), "xabcdefghx");
}

TEST_F(ScreenTest, SetColorReducesItsComponents) {
    struct Case {
        int start;
        int colour;
        int which;
        int attribute;
    };
    // The second value is the colour and the third picks foreground (0) or background (1). Colour
    // 12 is 8 + 4: as a foreground it gives 0x0C, as a background only the 4 reaches the upper
    // half, so 0x0F becomes 0x4F.
    const Case cases[] = {
        {0x07, 12, 0, 0x0C},                      // bright foreground: intensity bit and colour 4
        {0x0F, 12, 1, 0x4F},                      // bright background loses its bright half, intensity stays
        {0x07, 4, 1, 0x47},  {0x1F, 3, 0, 0x13},  // a dark foreground clears the intensity bit
        {0x8F, 15, 1, 0xFF},                      // blink bit untouched
        {0x07, 16, 0, 0x07},                      // out of range: nothing changes
        {0x07, 16, 1, 0x07}, {0x07, -1, 0, 0x07},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.colour << " " << c.which);
        SetAttribute(c.start);
        EXPECT_EQ(SetColor(c.colour, c.which), c.start);
        EXPECT_EQ(GetAttribute(), c.attribute);
    }
    SetColors(14, 9);
    EXPECT_EQ(GetAttribute(), 0x1E);
    // The remembered colours are the reduced ones: 14 is kept as 6 and 9 as 1, although the
    // attribute itself still holds the intensity bit of 14.
    EXPECT_EQ(toolkit.lastForeground, 6);
    EXPECT_EQ(toolkit.lastBackground, 1);
}

TEST_F(ScreenTest, PutColoredStringRestoresTheAttribute) {
    SetAttribute(0x17);
    EXPECT_EQ(PutColoredString(5, 2, 15, 4, "OK"_cp437), 2);
    EXPECT_EQ(Attr(5, 2), 0x4F);
    EXPECT_EQ(Attr(6, 2), 0x4F);
    EXPECT_EQ(Attr(7, 2), 7);
    EXPECT_EQ(GetAttribute(), 0x17);
}

TEST_F(ScreenTest, ScrollUpLimitsItsRectangleToTheWindow) {
    FillChar(1, 1, 'x', 80);
    FillChar(1, 2, 'y', 80);
    SetAttribute(0x30);
    // The arguments are lines, left, top, right and bottom. Zero lines blanks the rectangle, and
    // coordinates of 0 are raised to 1, so exactly one cell is cleared, in the current attribute.
    ScrollUp(0, 0, 0, 0, 0);
    EXPECT_EQ(RowPart(1, 1, 3), " xx");
    EXPECT_EQ(Attr(1, 1), 0x30);
    EXPECT_EQ(Attr(2, 1), 7);

    SetWindow(11, 1, 40, 25);
    // The right edge 99 is cut to the window width of 30, which clears screen columns 11 to 40 of
    // row 2.
    ScrollUp(0, 1, 2, 99, 2);
    EXPECT_EQ(RowPart(2, 10, 32), "y" + std::string(30, ' ') + "y");

    SetWindow(1, 1, 80, 25);
    FillChar(1, 3, 'z', 80);
    ScrollUp(1, 1, 1, 80, 3);  // one line up: row 2 to row 1, row 3 to row 2, row 3 blank
    EXPECT_EQ(RowPart(1, 1, 12), "yyyyyyyyyy  ");
    EXPECT_EQ(RowPart(2, 1, 3), "zzz");
    EXPECT_EQ(Row(3), std::string(80, ' '));
}

TEST_F(ScreenTest, ClearWindowBlanksOnlyTheWindowAndHomesTheCursor) {
    LabelRows();
    SetWindow(2, 2, 4, 3);
    ClearWindow();
    EXPECT_EQ(RowPart(1, 1, 5), "row1 ");
    EXPECT_EQ(RowPart(2, 1, 5), "r    ");
    EXPECT_EQ(RowPart(3, 1, 5), "r    ");
    EXPECT_EQ(RowPart(4, 1, 5), "row4 ");
    EXPECT_EQ(CursorColumn(), 2);
    EXPECT_EQ(CursorRow(), 2);
    // Position 1, 1 is the window's corner, screen cell 2, 2. Taken as a screen position it would
    // lie outside the window.
    ClearRect(1, 1, 1, 1);
    EXPECT_EQ(RowPart(2, 1, 2), "r ");
}

TEST_F(ScreenTest, DeleteAndInsertLineMoveTheRowsBelow) {
    LabelRows();
    SetWindow(1, 3, 80, 7);  // window rows 1-5 are screen rows 3-7
    // Window row 2 is screen row 4. Rows 5 to 7 move up by one, row 7 turns blank and row 8, below
    // the window, stays.
    DeleteLine(2);
    EXPECT_EQ(RowPart(3, 1, 5), "row3 ");
    EXPECT_EQ(RowPart(4, 1, 5), "row5 ");
    EXPECT_EQ(RowPart(6, 1, 5), "row7 ");
    EXPECT_EQ(Row(7), std::string(80, ' '));
    EXPECT_EQ(RowPart(8, 1, 5), "row8 ");

    InsertLine(1);
    EXPECT_EQ(Row(3), std::string(80, ' '));
    EXPECT_EQ(RowPart(4, 1, 5), "row3 ");
    EXPECT_EQ(RowPart(7, 1, 5), "row7 ");
    EXPECT_EQ(RowPart(8, 1, 5), "row8 ");
}

TEST_F(ScreenTest, DeleteAndInsertLineOnTheLastRowOnlyBlankIt) {
    for (const bool insert : {false, true}) {
        SCOPED_TRACE(insert ? "InsertLine" : "DeleteLine");
        // The labels are written again for each pass, since the first pass has already blanked row
        // 25.
        ResetToolkit();
        LabelRows();
        if (insert) {
            InsertLine(25);
        } else {
            DeleteLine(25);
        }
        EXPECT_EQ(RowPart(24, 1, 5), "row24");
        EXPECT_EQ(Row(25), std::string(80, ' '));
    }
}

TEST_F(ScreenTest, SaveThenRestoreIsAnIdentity) {
    LabelRows();
    SetColors(14, 1);
    DrawFrame(5, 5, 30, 10);
    const ConsoleGrid before = consoleGrid;
    // A cell takes two bytes, character then attribute, stored row by row. 26 columns and 6 rows
    // need 312 bytes, and the second row starts at byte 52.
    std::array<std::uint8_t, SaveBufferSize(26, 6)> buffer{};
    EXPECT_EQ(SaveRect(5, 5, 30, 10, buffer), 2 * 26 * 6);
    EXPECT_EQ(buffer[0], 0xC9);  // ╔, then its attribute
    EXPECT_EQ(buffer[1], 0x1E);
    EXPECT_EQ(buffer[2 * 26], 0xBA);  // ║ at the start of the second row
    SetAttribute(0x70);
    ClearRect(1, 1, 80, 25);
    EXPECT_EQ(RestoreRect(5, 5, 30, 10, buffer), 2 * 26 * 6);
    EXPECT_EQ(SaveRect(1, 1, 80, 25, std::span<std::uint8_t>{}), 0);
    for (int row = 5; row <= 10; ++row) {
        for (int column = 5; column <= 30; ++column) {
            ASSERT_EQ(consoleGrid.cells[row - 1][column - 1].ch, before.cells[row - 1][column - 1].ch);
            ASSERT_EQ(consoleGrid.cells[row - 1][column - 1].attr, before.cells[row - 1][column - 1].attr);
        }
    }
    EXPECT_EQ(ReadAttribute(5, 5), 0x1E);
}

TEST_F(ScreenTest, SaveRectNeverWritesPastItsBuffer) {
    std::uint8_t buffer[8];
    std::memset(buffer, 0xAA, sizeof buffer);
    // Six bytes hold three cells. Saving stops there although the rectangle covers the whole
    // screen, and the 0xAA behind the span shows that nothing was written past it.
    EXPECT_EQ(SaveRect(1, 1, 80, 25, std::span<std::uint8_t>(buffer, 6)), 6);
    EXPECT_EQ(buffer[6], 0xAA);
}

TEST_F(ScreenTest, DrawFrameDrawsADoubleLine) {
    DrawFrame(2, 2, 6, 4);
    EXPECT_EQ(RowPart(1, 1, 7), "       ");
    EXPECT_EQ(RowPart(2, 1, 7), " ╔═══╗ ");
    EXPECT_EQ(RowPart(3, 1, 7), " ║   ║ ");
    EXPECT_EQ(RowPart(4, 1, 7), " ╚═══╝ ");
    EXPECT_EQ(RowPart(5, 1, 7), "       ");
}

TEST_F(ScreenTest, CursorReadsAreClampedIntoTheWindow) {
    struct Case {
        int column;  // 0-based screen position of the hardware cursor
        int row;
        int windowColumn;
        int windowRow;
    };
    const Case cases[] = {
        {0, 0, 1, 1},     // above and left of the window
        {79, 24, 20, 5},  // below and right: width and height
        {12, 7, 3, 5},    // inside
    };
    SetWindow(11, 4, 30, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << "," << c.row);
        consoleGrid.cursorColumn = c.column;
        consoleGrid.cursorRow = c.row;
        EXPECT_EQ(GetCursorColumn(), c.windowColumn);
        EXPECT_EQ(GetCursorRow(), c.windowRow);
        // Reading the cursor also updates the remembered position, so a query changes where
        // PutStringAtCursor writes next.
        EXPECT_EQ(toolkit.cursorColumn, c.windowColumn);
    }
    const CursorPosition previous = SetCursor(2, 3);
    EXPECT_EQ(previous.column, 3);
    EXPECT_EQ(CursorColumn(), 12);
    EXPECT_EQ(CursorRow(), 6);
}

TEST_F(ScreenTest, SetWindowLimitsTheRightEdgeAndReturnsThePrevious) {
    SetWindow(5, 2, 120, 30);
    const WindowRect previous = SetWindow(1, 1, 80, 25);
    EXPECT_EQ(previous.left, 5);
    EXPECT_EQ(previous.top, 2);
    EXPECT_EQ(previous.right, 80);
    // Since SetWindow returns the window it replaces, the limits applied by the first call become
    // visible through the second.
    EXPECT_EQ(previous.bottom, 30);  // the bottom is not limited
}

TEST_F(ScreenTest, InitVideoFollowsTheDisplayMode) {
    struct Case {
        int consoleMode;
        int requested;
        int result;
        int mode;
        int screenRight;
    };
    const Case cases[] = {
        {3, videoModeQuery, videoModeSet, 3, 79},
        {7, videoModeQuery, videoModeSet, 7, 79},
        {3, 1, videoModeSet, 1, 39},
        {3, 5, videoModeRefused, 5, 79},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        ResetToolkit();
        Keys({}, c.consoleMode);
        EXPECT_EQ(InitVideo(c.requested), c.result);
        EXPECT_EQ(toolkit.videoMode, c.mode);
        EXPECT_EQ(toolkit.screenRight, c.screenRight);
    }
    InitVideo(1);
    EXPECT_EQ(SetWindow(1, 1, 80, 25).right, 40);
    EXPECT_EQ(GetWindow().right, 40);
    EXPECT_EQ(PutString(35, 1, "abcdefgh"_cp437), 6);
}

TEST_F(ScreenTest, FirstUseAsksForTheMode) {
    Keys({}, 7);
    PutString(1, 1, "a"_cp437);
    EXPECT_EQ(toolkit.videoMode, 7);
    EXPECT_EQ(RowPart(1, 1, 1), "a");
}

TEST_F(ScreenTest, CursorShapeGoesToTheGrid) {
    const CursorShape previous = SetCursorShape(32, 0);
    EXPECT_EQ(previous.start, 11);
    EXPECT_EQ(previous.end, 12);
    EXPECT_EQ(consoleGrid.cursorStart, 32);
    // Each call returns the shape it replaces, so a caller can hide or change the cursor and put
    // the old shape back.
    EXPECT_EQ(SetCursorShape(11, 12).start, 32);
}

TEST_F(ScreenTest, ReadKeySplitsExtendedKeys) {
    Keys({'a', 0, int(ScanCode::Up), 0x84});
    EXPECT_EQ(ReadKey(), 'a');
    EXPECT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), 0);
    EXPECT_TRUE(KeyPressed());  // the scan code is still to come
    EXPECT_EQ(ReadKey(), 72);
    // Codes above 127 come back as positive values and are not mistaken for the start of an
    // extended key.
    EXPECT_EQ(ReadKey(), 0x84);
    EXPECT_FALSE(KeyPressed());
    EXPECT_THROW(ReadKey(), KeyScriptExhausted);
}

TEST_F(ScreenTest, WaitKeyAsciiConsumesWholeKeys) {
    Keys({0, int(ScanCode::Down), 'J'});
    // The scan code is dropped together with its 0. Left in the queue, it would be returned by the
    // next call in place of 'J'.
    EXPECT_EQ(WaitKeyAscii(), 0);
    EXPECT_EQ(WaitKeyAscii(), 'J');
    EXPECT_EQ(KeysLeft(), 0);
}

TEST_F(ScreenTest, PendingBreakCallsTheHookAndReadingGoesOn) {
    breakCalls = 0;
    toolkitProfile.breakHook = CountBreak;
    Keys({'a', testBreakKey, 'b'});
    breakPending = 1;
    // The flag set beforehand is served and cleared on the way to the first key. The scripted
    // break then arrives inside the second read and calls the hook once more.
    EXPECT_EQ(ReadKey(), 'a');
    EXPECT_EQ(breakCalls, 1);
    EXPECT_EQ(ReadKey(), 'b');  // the interrupted read is repeated
    EXPECT_EQ(breakCalls, 2);
    EXPECT_EQ(breakPending, 0);
    PollBreak();
    EXPECT_EQ(breakCalls, 2);
}

TEST_F(ScreenTest, BeepGoesToTheConsole) {
    Beep();
    Beep();
    EXPECT_EQ(Beeps(), 2);
}

TEST_F(ScreenTest, GuardRestoresAttributeAndWindow) {
    SetWindow(3, 3, 40, 10);
    SetAttribute(0x1F);
    {
        // The guard restores in its destructor, so the inner block has to close before the state
        // is checked.
        const ScreenStateGuard guard;
        SetWindow(1, 1, 80, 25);
        SetColors(0, 7);
    }
    EXPECT_EQ(GetAttribute(), 0x1F);
    const WindowRect window = GetWindow();
    EXPECT_EQ(window.left, 3);
    EXPECT_EQ(window.bottom, 10);
    // The width is derived from the edges, 40 - 3 + 1 = 38, and must come back together with them.
    EXPECT_EQ(toolkit.windowWidth, 38);
}
