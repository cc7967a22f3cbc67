// The settings menu of F7 on the test console: its line, the window corners with
// their checks, the colour lines with their previews, the calculation mode, the
// recalculation and the help.
#include "spreadsheet/settings_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "sheet_view/navigation.h"
#include "spreadsheet/main_loop.h"
#include "tests/support/menu_test_fixture.h"
#include "toolkit/toolkit_profile.h"

namespace {

using namespace menu_test;

// Screen rows count from 1. The item line stands on row 23, and the line an item opens, with its
// corners, colours or mode, on row 24 below it.
constexpr int settingsRow = 23;
constexpr int subRow = 24;

// A named function because EXPECT_PRED2 prints both of its arguments on failure, where a bare
// starts_with in EXPECT_TRUE would print just false.
bool StartsWith(const std::string& line, std::string_view expected) { return line.starts_with(expected); }

// Stands outside the fixture so that the free function CountHelp can reach it. It outlives the
// fixture object of a single test, so SetUp has to zero it.
int helpCalls = 0;
void CountHelp() { ++helpCalls; }

class SettingsMenuTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        helpCalls = 0;
    }
    // The script has to fit the menu exactly: a menu that returns too early leaves keys over and
    // fails the KeysLeft check. RecordKeys appends to `reads`, so a test that runs several scripts
    // and then looks at reads by number must clear them between runs.
    static void Run(std::vector<int> script) {
        RecordKeys(std::move(script));
        SettingsMenu();
        EXPECT_EQ(KeysLeft(), 0);
    }
    // A read is recorded before its key is handed out, so read 0 is the untouched line and read n
    // shows the effect of the first n keys. An extended key such as Key::Right counts as one read
    // although it takes two codes in the script. A read that never happened makes at() throw
    // instead of reading past the end.
    static std::string LineAt(std::size_t read, int row) { return reads.at(read).Part(row, 5, 74); }
    // Looks at the screen as it stands after the menu has returned, not at a recorded read.
    static void ExpectBothRowsBlank() {
        EXPECT_EQ(RowPart(settingsRow, 5, 74), blankMenuLine);
        EXPECT_EQ(RowPart(subRow, 5, 74), blankMenuLine);
    }
    // Right moves from the first item to "Farben" and Enter opens its line of groups, which is
    // first seen in read 2. The keys of `inGroup` start there, with the highlight on "Tabelle".
    static std::vector<int> ColourKeys(std::vector<int> inGroup) {
        return Script({Key::Right, Key::Enter, std::move(inGroup)});
    }
};

TEST_F(SettingsMenuTest, LineShowsTheFiveItemsAndEscLeavesBothRowsBlank) {
    sheetView.state = ViewState::Normal;
    Run(Script({Key::Esc}));
    EXPECT_PRED2(StartsWith, LineAt(0, settingsRow), "Tabgröße   Farben   Calcmodi   Recalc   Hilfe(alt+F1)");
    // The highlighted item has the menu's two colours swapped. Column 5 holds the first letter of
    // the first item.
    EXPECT_EQ(reads[0].Attr(5, settingsRow), AttrOf(colorScheme.menuBackground, colorScheme.menuForeground));
    ExpectBothRowsBlank();
    EXPECT_EQ(sheetView.state, ViewState::Normal);
}

TEST_F(SettingsMenuTest, WindowCornersCycleWithinTheirRanges) {
    struct Case {
        const char* what;
        ScreenLayout start;
        std::vector<int> keys;  // on the corner line
        int left, top, right, bottom;
    };
    // The highlight starts on the left corner value and Right takes it on to top and right; Left
    // from the first value wraps round to bottom. Enter steps a value up just as Up does.
    const Case cases[] = {
        {"left up", {}, Script({Key::Up, Key::Esc}), 5, 2, 79, 22},
        {"left 4 down wraps to 60", {}, Script({Key::Down, Key::Esc}), 60, 2, 79, 22},
        {"top 15 up wraps to 2", {.frameTop = 15}, Script({Key::Right, Key::Up, Key::Esc}), 4, 2, 79, 22},
        // 79 -> 5 -> 6, then widened for a column of width 3
        {"right 79 up wraps to 5",
         {.frameBottom = 12},
         Script({Key::Right, Key::Right, Key::Enter, Key::Enter, Key::Esc}),
         4,
         2,
         9,
         12},
        {"bottom 22 up wraps to 5", {}, Script({Key::Left, Key::Enter, Key::Esc}), 4, 2, 79, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sheet.layout = c.start;
        // With cells 3 wide a window needs 6 columns, so the widening touches just the case that
        // brings right down to 6: 4 to 9 is 6 columns.
        sheet.cellWidth = 3;
        sheetView.state = ViewState::Normal;
        reads.clear();
        Run(Script({Key::Enter, c.keys}));
        EXPECT_EQ(sheet.layout.frameLeft, c.left);
        EXPECT_EQ(sheet.layout.frameTop, c.top);
        EXPECT_EQ(sheet.layout.frameRight, c.right);
        EXPECT_EQ(sheet.layout.frameBottom, c.bottom);
        // The state changes from Normal to Home when the layout is set up again, so it tells
        // whether the new corners were put to use.
        EXPECT_EQ(sheetView.state, ViewState::Home);
        EXPECT_EQ(sheet.layout.areaLeft, c.left + 2);  // the areas follow the new frame
        EXPECT_EQ(sheet.layout.areaRight, c.right - 2);
        ExpectBothRowsBlank();
    }
}

TEST_F(SettingsMenuTest, CornerLineShowsTheFourValues) {
    Run(Script({Key::Enter, Key::Up, Key::Esc}));
    // Read 1 follows the Enter that opens the corner line, read 2 the Up that raises left from 4
    // to 5.
    EXPECT_PRED2(StartsWith, LineAt(1, subRow),
                 " L.oben-X: [4 ]   L.oben-Y: [2 ]  R.unten-X: [79]  R.unten-Y: [22]");
    // The label " L.oben-X: " takes 11 characters, so the first value with its brackets starts at
    // offset 11 and is 4 wide.
    EXPECT_EQ(LineAt(2, subRow).substr(11, 4), "[5 ]");
}

TEST_F(SettingsMenuTest, ImpossibleWindowBeepsAndKeepsTheOldCorners) {
    struct Case {
        const char* what;
        ScreenLayout start;
        std::vector<int> keys;
    };
    // The corners are judged together on Esc, not at each step. Equal values are refused as well:
    // 59 goes up to 60 against right 60, and bottom 6 goes down to 5 against top 5.
    const Case cases[] = {
        // right 51 -> 50, left 4 -> 60
        {"left right of right",
         {.frameRight = 51},
         Script({Key::Right, Key::Right, Key::Down, Key::Left, Key::Left, Key::Down, Key::Esc})},
        {"left equal to right", {.frameLeft = 59, .frameRight = 60}, Script({Key::Up, Key::Esc})},
        {"top below bottom", {.frameTop = 5, .frameBottom = 6}, Script({Key::Left, Key::Down, Key::Esc})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sheet.layout = c.start;
        sheetView.state = ViewState::Normal;
        Run(Script({Key::Enter, c.keys}));
        EXPECT_EQ(Beeps(), 1);
        EXPECT_EQ(sheet.layout.frameLeft, c.start.frameLeft);
        EXPECT_EQ(sheet.layout.frameTop, c.start.frameTop);
        EXPECT_EQ(sheet.layout.frameRight, c.start.frameRight);
        EXPECT_EQ(sheet.layout.frameBottom, c.start.frameBottom);
        // Still Normal: a refused window does not set up the layout again.
        EXPECT_EQ(sheetView.state, ViewState::Normal);
        ExpectBothRowsBlank();
    }
}

TEST_F(SettingsMenuTest, BreakInTheCornerLineKeepsTheOldCorners) {
    // The break dialog answered N: back to the loop restart point, which lays
    // the window out again from the corners as they stand.
    toolkitProfile.breakHook = [] { throw LoopRestart{}; };
    // left 4 -> 60, right 79 -> 49: impossible, and never checked.
    RecordKeys(Script({Key::Enter, Key::Down, Key::Right, Key::Right, Times(30, Key::Down), testBreakKey}));
    // Called without Run, because the restart leaves SettingsMenu as an exception and Run would
    // never reach its check of the keys left.
    EXPECT_THROW(SettingsMenu(), LoopRestart);
    EXPECT_EQ(sheet.layout.frameLeft, 4);
    EXPECT_EQ(sheet.layout.frameTop, 2);
    EXPECT_EQ(sheet.layout.frameRight, 79);
    EXPECT_EQ(sheet.layout.frameBottom, 22);
}

TEST_F(SettingsMenuTest, UnchangedCornersLeaveTheLayoutAlone) {
    sheetView.state = ViewState::Normal;
    // Left goes 4 to 5 and back to 4. What counts is the value on leaving, not that keys were
    // pressed, so no new layout is made.
    Run(Script({Key::Enter, Key::Up, Key::Down, Key::Esc}));
    EXPECT_EQ(sheet.layout.frameLeft, 4);
    EXPECT_EQ(sheetView.state, ViewState::Normal);
    EXPECT_EQ(Beeps(), 0);
}

TEST_F(SettingsMenuTest, NarrowWindowIsWidenedForOneColumn) {
    struct Case {
        const char* what;
        ScreenLayout start;
        int width;
        std::vector<int> keys;
        int left, right;
    };
    // A window needs the cell width plus 3 columns. For width 10 that is 13: from left 4 the right
    // edge must reach 16, while 17 already gives 14 columns and stays. For width 71 it is 74, and
    // with right held at 79 left ends at 79 - 73 = 6.
    const Case cases[] = {
        {"right 11 -> 10 grows to 16",
         {.frameRight = 11},
         10,
         Script({Key::Right, Key::Right, Key::Down, Key::Esc}),
         4,
         16},
        {"wide enough stays",
         {.frameRight = 18},
         10,
         Script({Key::Right, Key::Right, Key::Down, Key::Esc}),
         4,
         17},
        // 60 + 73 would pass column 79: the window grows to the left instead.
        {"left 59 -> 60, width 71", {.frameLeft = 59}, 71, Script({Key::Up, Key::Esc}), 6, 79},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sheet.layout = c.start;
        sheet.cellWidth = static_cast<std::uint8_t>(c.width);
        Run(Script({Key::Enter, c.keys}));
        EXPECT_EQ(sheet.layout.frameLeft, c.left);
        EXPECT_EQ(sheet.layout.frameRight, c.right);
        EXPECT_EQ(sheet.layout.areaRight, c.right - 2);
        EXPECT_GE(sheet.layout.frameRight - sheet.layout.frameLeft + 1, c.width + 3);
    }
}

TEST_F(SettingsMenuTest, GridColourStepsWithPreviewOfItsName) {
    // The names and the final colour below are counted from 11: five Enters go through 12, 13, 14
    // and 15 and wrap to 0.
    ASSERT_EQ(colorScheme.valueColour, 11);
    Run(ColourKeys(Script({Key::Enter, Key::Right, Key::Right, Key::Enter, Key::Enter, Key::Enter, Key::Enter,
                           Key::Enter, Key::Esc, Key::Esc})));
    EXPECT_EQ(colorScheme.valueColour, 0);
    EXPECT_PRED2(StartsWith, LineAt(2, subRow), " Tabelle  RahmMenü  Default");
    // Reads 3-4 on "Grund" and "Texte", then one read per step of "Werte".
    EXPECT_PRED2(StartsWith, LineAt(3, subRow),
                 "Grund[Blau   ]  Texte[Weiss  ]  Werte[Meer   ]  Forme[Gelb   ]");
    const char* const names[] = {"[Meer   ]", "[Pink   ]", "[Lila   ]",
                                 "[Gelb   ]", "[Weiss  ]", "[Schwarz]"};
    for (int step = 0; step < 6; ++step) {
        SCOPED_TRACE(step);
        // A colour entry with its gap takes 16 characters, so the bracket after "Werte" is at 2 *
        // 16 + 5 = 37. Step 0 is read 5, before the first Enter on it.
        EXPECT_EQ(LineAt(static_cast<std::size_t>(5 + step), subRow).substr(37, 9), names[step]);
    }
    // The preview shows the name in its own colour on the grid background.
    EXPECT_EQ(reads[6].Attr(42, subRow), AttrOf(12, colorScheme.gridBackground));
    // Column 10 is the bracket after "Grund". A background has no text of its own, so its preview
    // is written in the text colour.
    EXPECT_EQ(reads[6].Attr(10, subRow), AttrOf(colorScheme.textColour, colorScheme.gridBackground));
    // Esc in the colour line sets up the layout and leaves.
    EXPECT_EQ(sheetView.state, ViewState::Home);
    ExpectBothRowsBlank();
}

TEST_F(SettingsMenuTest, ColourSubLineComesBackOnTheGroupItWasLeftFrom) {
    // The first Esc goes back from the colours to the groups (read 5), and the Enter after it
    // opens the colours again (read 6). The last two Escs leave the colours and then the menu.
    Run(ColourKeys(Script({Key::Right, Key::Enter, Key::Esc, Key::Enter, Key::Esc, Key::Esc})));
    // After "RahmMenü" and Esc the colour line stands on it again: Enter reopens it.
    EXPECT_PRED2(StartsWith, LineAt(6, subRow), "Grund[Weiss  ]  Rahme[Schwarz]");
}

TEST_F(SettingsMenuTest, FrameAndMenuColoursFollowTheMenuBackground) {
    // Both start at values other than the menu background, so ending at 1 shows that they were set
    // along with it.
    colorScheme.frameBackground = 3;
    colorScheme.headerBackground = 5;
    // "Grund" twice: menuBackground 15 -> 0 -> 1; "Koord" once: header 0 -> 1.
    Run(ColourKeys(
        Script({Key::Right, Key::Enter, Key::Enter, Key::Enter, Key::Left, Key::Enter, Key::Esc, Key::Esc})));
    EXPECT_EQ(colorScheme.menuBackground, 1);
    EXPECT_EQ(colorScheme.headerForeground, 1);
    EXPECT_EQ(colorScheme.frameBackground, 1);
    EXPECT_EQ(colorScheme.headerBackground, 1);
    // Read 4 is the line as opened, read 5 follows the first Enter on "Grund" (15 wraps to 0) and
    // read 6 the second (0 to 1). Left then wraps from "Grund" to "Koord".
    EXPECT_PRED2(StartsWith, LineAt(4, subRow),
                 "Grund[Weiss  ]  Rahme[Schwarz]  Menüs[Schwarz]  Koord[Schwarz]");
    EXPECT_PRED2(StartsWith, LineAt(5, subRow), "Grund[Schwarz]");
    // Previews on the menu background as it stands at each step.
    EXPECT_EQ(reads[6].Attr(26, subRow), AttrOf(colorScheme.frameForeground, 1));
    // The rebuilt menu bar shows the new menu colours.
    EXPECT_EQ(Attr(4, 25), AttrOf(colorScheme.menuForeground, 1));
}

TEST_F(SettingsMenuTest, DefaultRestoresTheSchemeAndLaysOutAgain) {
    colorScheme.valueColour = 3;
    colorScheme.menuBackground = 2;
    sheetView.state = ViewState::Normal;
    // The script has no Esc: Enter on "Default" leaves the whole menu by itself, and an Esc here
    // would be left over and fail Run.
    Run(ColourKeys(Script({Key::Right, Key::Right, Key::Enter})));
    EXPECT_EQ(colorScheme.valueColour, 11);
    EXPECT_EQ(colorScheme.menuBackground, 15);
    EXPECT_EQ(sheetView.state, ViewState::Home);
    // AttrOf keeps the low three bits of the background, so 15 shows as 7 and the attribute is 0 |
    // 7 << 4 = 112.
    EXPECT_EQ(Attr(4, 25), AttrOf(0, 15));
    ExpectBothRowsBlank();
    // The blanked rows take the new menu colours, as the rebuilt bottom area does.
    for (const int row : {settingsRow, subRow}) {
        SCOPED_TRACE(row);
        // Columns 5 and 78 are the two ends of the blanked line.
        EXPECT_EQ(Attr(5, row), AttrOf(0, 15));
        EXPECT_EQ(Attr(78, row), AttrOf(0, 15));
    }
}

TEST_F(SettingsMenuTest, CalcModeToggles) {
    struct Case {
        std::vector<int> keys;
        CalcMode mode;
    };
    const Case cases[] = {
        {Script({Key::Enter, Key::Esc}), CalcMode::Manual},
        {Script({Key::Enter, Key::Enter, Key::Esc}), CalcMode::Automatic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.size());
        sheet.calcMode = CalcMode::Automatic;
        ClearRect(52, 2, 61, 2);  // the tag must be drawn again
        // Leaves just the last case's reads for the checks after the loop: read 3 shows the mode
        // line as opened, read 4 the line after the first toggle.
        reads.clear();
        Run(Script({Key::Right, Key::Right, Key::Enter, c.keys}));
        EXPECT_EQ(sheet.calcMode, c.mode);
        EXPECT_EQ(RowPart(2, 52, 10), Cp437ToUtf8(CalcModeTag(c.mode)));
        ExpectBothRowsBlank();
    }
    EXPECT_PRED2(StartsWith, LineAt(3, subRow), "Calculationsmodus:  [AUTOFORM]");
    EXPECT_PRED2(StartsWith, LineAt(4, subRow), "Calculationsmodus:  [MANUFORM]");
    // "Calculationsmodus:" and two blanks take 20 characters, which puts the bracket of the mode
    // in column 25.
    EXPECT_EQ(reads[3].Attr(25, subRow), AttrOf(colorScheme.keyLabelColour, colorScheme.menuBackground));
}

TEST_F(SettingsMenuTest, RecalcWorksInManualModeAndAsksForARedraw) {
    sheet.calcMode = CalcMode::Manual;
    PutEntry("A0", CellKind::Value, "1");
    // The stored text "7" is deliberately not the result, as A0+1 gives 2. If it is still there
    // after the run, nothing was recalculated.
    PutEntry("A1", CellKind::Formula, "7", "A0+1");
    sheetView.state = ViewState::Normal;
    // Recalc ends the menu as well, so no Esc follows the Enter.
    Run(Script({Key::Right, Key::Right, Key::Right, Key::Enter}));
    EXPECT_NE(Display("A1"), "7");
    EXPECT_EQ(sheetView.state, ViewState::RedrawRequest);
    ExpectBothRowsBlank();
}

TEST_F(SettingsMenuTest, HelpReturnsToTheSettingsLine) {
    toolkitProfile.helpHook = CountHelp;
    // Left wraps from the first item to the help, the fifth. Help does not end the menu: the Right
    // and Esc after it must still be read, or Run finds keys left over.
    Run(Script({Key::Left, Key::Enter, Key::Right, Key::Esc}));
    EXPECT_EQ(helpCalls, 1);
    // Back on the line, highlight on its first item again.
    EXPECT_EQ(reads[2].Attr(5, settingsRow), AttrOf(colorScheme.menuBackground, colorScheme.menuForeground));
    ExpectBothRowsBlank();
}

}  // namespace
