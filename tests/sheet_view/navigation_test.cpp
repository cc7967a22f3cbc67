// The cell cursor: the movement table with its wraps, scrolls and clamps, the
// invariants over long key sequences, ScrollToIndex, the key loop's results, the
// cells a plain move touches, and the cell input line.

#include "sheet_view/navigation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/results.h"
#include "sheet/sheet.h"
#include "sheet_view/colours.h"
#include "sheet_view/display.h"
#include "sheet_view/menu_bar.h"
#include "tests/support/key_script.h"
#include "tests/support/sheet_screen_fixture.h"
#include "toolkit/line_editor.h"

namespace {

// Plain ints rather than ScanCode values, because key scripts and key lists are vectors of int in
// which characters, scan codes and the 0 before an extended key stand side by side.
constexpr int up = int(ScanCode::Up), down = int(ScanCode::Down), left = int(ScanCode::Left),
              right = int(ScanCode::Right), home = int(ScanCode::Home), end = int(ScanCode::End),
              pgUp = int(ScanCode::PgUp), pgDn = int(ScanCode::PgDn);
constexpr int ctrlHome = int(ScanCode::CtrlHome), ctrlEnd = int(ScanCode::CtrlEnd),
              ctrlPgUp = int(ScanCode::CtrlPgUp), ctrlPgDn = int(ScanCode::CtrlPgDn);

const std::vector<int> mainKeys(mainKeyList.begin(), mainKeyList.end());  // the main loop's key list

// The tests drive the global sheetView: Open draws the sheet once and fixes the key list, then
// Press or Navigate feeds scripted keys, and the checks read the view's fields or the console
// grid. Screen coordinates here start at 1, and cell A0 is drawn from column 6 on row 3.
class NavigationTest : public SheetScreenFixture {
protected:
    void SetUp() override {
        SheetScreenFixture::SetUp();
        // Needed because the tests compare literal attributes, 0x4F for the highlighted cell and
        // 0x1F for the other cells.
        SetDefaultColours();
    }

    // Layout and the home pass, with the given key list taken over.
    static void Open(const std::vector<int>& keys = mainKeys) {
        SetUpLayout();
        InstallSheetViewHooks();
        // With interactive at 0, Navigate draws and returns DrawOnly instead of waiting for a key.
        // It goes back to 1 afterwards so that the next Navigate reads the script.
        sheetView.interactive = 0;
        // The list passed in this pass is the one that stays in force; lists passed to later
        // Navigate calls are ignored. A failing ASSERT leaves only this function, not the calling
        // test, and interactive then stays 0.
        ASSERT_EQ(Navigate(sheetView, KeyList(std::span<const int>(keys))), NavigateResult::DrawOnly);
        sheetView.interactive = 1;
    }

    // Extended keys (scan codes) fed to the waiting navigation until the script runs out.
    static void Press(const std::vector<int>& scanCodes) {
        // Each scan code is sent as two keys, a leading 0 and then the code, so {down, up} becomes
        // four entries.
        std::vector<int> script;
        for (int scan : scanCodes) {
            script.push_back(0);
            script.push_back(scan);
        }
        Keys(script);
        // Running out of keys is the normal way out here: the exception leaves Navigate at the
        // point where it would wait for the next key, with the moves already applied to sheetView.
        // An empty list of scan codes still runs one pass, which highlights the current cell. A
        // listed key in the script would make Navigate return, and the expectation would fail.
        EXPECT_THROW(Navigate(sheetView, KeyList{keyListEnd}), KeyScriptExhausted);
    }

    // Built from column and row, not from index, so a test that needs all three to agree must call
    // ExpectInvariants as well.
    static std::string CursorName() { return CellName(sheetView.column, sheetView.row); }

    // The view stores the cursor position redundantly: as a cell index, as column and row, and as
    // a place in the window relative to topLeft. These checks tie the forms together and keep the
    // window inside the sheet; code that moves the cursor has to update all of them.
    static void ExpectInvariants(const SheetView& v) {
        const int rows = sheet.rows;
        // Cells are numbered down the columns, so B107 is 1 * 126 + 107 = 233.
        EXPECT_EQ(v.index, v.column * rows + v.row);
        // Going back from the cursor by its place in the window must give the top-left cell. For
        // G107 with windowColumn 5 and cursorY 3 that is (6 - 5) * 126 + 107 = 233, which is B107.
        EXPECT_EQ(v.topLeft,
                  (v.column - v.windowColumn) * rows + (v.row - (v.cursorY - sheet.layout.areaTop)));
        EXPECT_GE(v.windowColumn, 0);
        EXPECT_LT(v.windowColumn, v.visibleColumns);
        EXPECT_GE(v.cursorY, sheet.layout.areaTop);
        EXPECT_LT(v.cursorY, sheet.layout.areaTop + v.visibleRows);
        EXPECT_GE(v.topLeft, 0);
        // Dividing topLeft by the row count gives the left column and the remainder gives the top
        // row. The window may touch the last column or row but not pass it: 120 + 6 = 126 columns
        // and 107 + 19 = 126 rows are the limits for the start-up frame.
        EXPECT_LE(v.topLeft / rows + v.visibleColumns, sheet.columns);
        EXPECT_LE(v.topLeft % rows + v.visibleRows, rows);
    }
};

// One row of the movement table. Each case starts on A0 of a reset view, so setUp has to spell out
// the whole way to the start cell.
struct MoveCase {
    const char* what;
    std::vector<int> setUp = {};  // keys that bring the cursor to the start cell
    std::vector<int> keys;        // the keys under test
    const char* cell;
    // Cell index of the window's upper left corner, so one number covers both scroll directions:
    // 126 + 107 means left column B and top row 107.
    int topLeft;
    int windowColumn;
    int cursorY;
    int beeps = 0;
};

// Checks the cell, the scroll position and the cursor's place in the window separately, since a
// move can reach the right cell with the wrong window around it.
TEST_F(NavigationTest, MovementTable) {
    // With 126 columns and six visible, 120 is the furthest left column the window can have.
    // Adding 107 gives the last page as well, because 19 rows from 107 end at row 125.
    const int lastColumnTop = 120 * 126;  // DQ0, left edge of the last six columns
    // A106 with the window's top row at 88, then up to A105 on the screen's row 20.
    std::vector<int> downTo105Top88(106, down);
    // PgDn from here moves the top row to 88 + 19 = 107, exactly the last possible one, so nothing
    // is clamped and the cursor keeps screen row 20, on A124. Starting from A0 the tops are 19,
    // 38, 57, 76 and 95, and the next step of 19 would give 114, so it is cut to 107.
    downTo105Top88.push_back(up);
    // Wraps stay with the visible part of the sheet. Down on A125 goes to the window's top row in
    // the next column, B107 and not B0; Up on B0 goes to the bottom visible row, A18. Right on DV5
    // goes to the window's left column one row down, DQ6. The window scrolls only when the target
    // lies outside it, as with F125 to G107, and at the sheet's corners the cursor stays put
    // without a beep.
    const MoveCase cases[] = {
        {.what = "Up on A0", .keys = {up}, .cell = "A0", .topLeft = 0, .windowColumn = 0, .cursorY = 3},
        {.what = "Left on A0", .keys = {left}, .cell = "A0", .topLeft = 0, .windowColumn = 0, .cursorY = 3},
        {.what = "Down on DV125",
         .setUp = {ctrlEnd, ctrlPgDn},
         .keys = {down},
         .cell = "DV125",
         .topLeft = lastColumnTop + 107,
         .windowColumn = 5,
         .cursorY = 21},
        {.what = "Right on DV125",
         .setUp = {ctrlEnd, ctrlPgDn},
         .keys = {right},
         .cell = "DV125",
         .topLeft = lastColumnTop + 107,
         .windowColumn = 5,
         .cursorY = 21},
        {.what = "Down inside the window",
         .keys = {down, down},
         .cell = "A2",
         .topLeft = 0,
         .windowColumn = 0,
         .cursorY = 5},
        {.what = "Down from A18 scrolls one row",
         .setUp = std::vector<int>(18, down),
         .keys = {down},
         .cell = "A19",
         .topLeft = 1,
         .windowColumn = 0,
         .cursorY = 21},
        {.what = "Up on the top row scrolls back",
         .setUp = std::vector<int>(19, down),
         .keys = {up, up, up, up, up, up, up, up, up, up, up, up, up, up, up, up, up, up, up},
         .cell = "A0",
         .topLeft = 0,
         .windowColumn = 0,
         .cursorY = 3},
        {.what = "Down on A125 wraps to B107",
         .setUp = {ctrlPgDn},
         .keys = {down},
         .cell = "B107",
         .topLeft = 107,
         .windowColumn = 1,
         .cursorY = 3},
        {.what = "Down on F125 wraps and scrolls a column",
         .setUp = {end, ctrlPgDn},
         .keys = {down},
         .cell = "G107",
         .topLeft = 126 + 107,
         .windowColumn = 5,
         .cursorY = 3},
        {.what = "Up on B0 wraps to A18",
         .setUp = {right},
         .keys = {up},
         .cell = "A18",
         .topLeft = 0,
         .windowColumn = 0,
         .cursorY = 21},
        {.what = "Up on G0 wraps within the window",
         .setUp = {end, right},
         .keys = {up},
         .cell = "F18",
         .topLeft = 126,
         .windowColumn = 4,
         .cursorY = 21},
        {.what = "Up on B0 at the left edge wraps and scrolls a column",
         .setUp = {end, right, home},
         .keys = {up},
         .cell = "A18",
         .topLeft = 0,
         .windowColumn = 0,
         .cursorY = 21},
        {.what = "Right on DV5 wraps to row 6",
         .setUp = {ctrlEnd, down, down, down, down, down},
         .keys = {right},
         .cell = "DQ6",
         .topLeft = lastColumnTop,
         .windowColumn = 0,
         .cursorY = 9},
        {.what = "Right on DV18 wraps and scrolls a row",
         .setUp = {ctrlEnd, down, down, down, down, down, down, down, down, down, down, down, down, down,
                   down, down, down, down, down},
         .keys = {right},
         .cell = "DQ19",
         .topLeft = lastColumnTop + 1,
         .windowColumn = 0,
         .cursorY = 21},
        {.what = "Left on A5 wraps to F4",
         .setUp = {down, down, down, down, down},
         .keys = {left},
         .cell = "F4",
         .topLeft = 0,
         .windowColumn = 5,
         .cursorY = 7},
        {.what = "Left on A19 at the top wraps and scrolls a row",
         .setUp = {pgDn},
         .keys = {left},
         .cell = "F18",
         .topLeft = 18,
         .windowColumn = 5,
         .cursorY = 3},
        {.what = "Right to the window edge and beyond",
         .keys = {right, right, right, right, right, right},
         .cell = "G0",
         .topLeft = 126,
         .windowColumn = 5,
         .cursorY = 3},
        {.what = "Left at the window edge scrolls",
         .setUp = {end, right},
         .keys = {home, left},
         .cell = "A0",
         .topLeft = 0,
         .windowColumn = 0,
         .cursorY = 3},
        {.what = "Home and End keep the row",
         .setUp = {down, right, right},
         .keys = {end},
         .cell = "F1",
         .topLeft = 0,
         .windowColumn = 5,
         .cursorY = 4},
        {.what = "Home",
         .setUp = {down, right, right},
         .keys = {home},
         .cell = "A1",
         .topLeft = 0,
         .windowColumn = 0,
         .cursorY = 4},
        {.what = "PgDn from A0",
         .keys = {pgDn},
         .cell = "A19",
         .topLeft = 19,
         .windowColumn = 0,
         .cursorY = 3},
        {.what = "PgDn to the last page",
         .keys = std::vector<int>(7, pgDn),
         .cell = "A125",
         .topLeft = 107,
         .windowColumn = 0,
         .cursorY = 21},
        {.what = "PgDn onto a last page that ends exactly at row 125",
         .setUp = downTo105Top88,
         .keys = {pgDn},
         .cell = "A124",
         .topLeft = 107,
         .windowColumn = 0,
         .cursorY = 20},
        {.what = "PgDn keeps the cursor's place in the window",
         .setUp = {down, down},
         .keys = {pgDn},
         .cell = "A21",
         .topLeft = 19,
         .windowColumn = 0,
         .cursorY = 5},
        {.what = "PgUp on the first page goes to row 0",
         .setUp = {down, down},
         .keys = {pgUp},
         .cell = "A0",
         .topLeft = 0,
         .windowColumn = 0,
         .cursorY = 3},
        {.what = "PgUp after PgDn",
         .setUp = {pgDn, pgDn, down},
         .keys = {pgUp},
         .cell = "A20",
         .topLeft = 19,
         .windowColumn = 0,
         .cursorY = 4},
        {.what = "Ctrl+End from C7",
         .setUp = {right, right, down, down, down, down, down, down, down},
         .keys = {ctrlEnd},
         .cell = "DV7",
         .topLeft = lastColumnTop,
         .windowColumn = 5,
         .cursorY = 10},
        {.what = "Ctrl+Home keeps the vertical scroll",
         .setUp = {ctrlEnd, pgDn, down},
         .keys = {ctrlHome},
         .cell = "A20",
         .topLeft = 19,
         .windowColumn = 0,
         .cursorY = 4},
        {.what = "Ctrl+PgDn",
         .setUp = {right},
         .keys = {ctrlPgDn},
         .cell = "B125",
         .topLeft = 107,
         .windowColumn = 1,
         .cursorY = 21},
        {.what = "Ctrl+PgUp",
         .setUp = {right, ctrlPgDn, up},
         .keys = {ctrlPgUp},
         .cell = "B0",
         .topLeft = 0,
         .windowColumn = 1,
         .cursorY = 3},
        {.what = "Keys without a movement beep",
         .keys = {int(ScanCode::Ins), int(ScanCode::F1)},
         .cell = "A0",
         .topLeft = 0,
         .windowColumn = 0,
         .cursorY = 3,
         .beeps = 2},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSheetView();
        // With an empty script, a drawing pass that tried to read a key would throw instead of
        // picking up keys left over from the previous case.
        Keys({});
        // The main key list is not used because it contains F1, which would then end the
        // navigation; with this list F1 and Ins beep, as the last case expects.
        Open({257});
        Press(c.setUp);
        Press(c.keys);
        EXPECT_EQ(CursorName(), c.cell);
        EXPECT_EQ(sheetView.topLeft, c.topLeft);
        EXPECT_EQ(sheetView.windowColumn, c.windowColumn);
        EXPECT_EQ(sheetView.cursorY, c.cursorY);
        EXPECT_EQ(Beeps(), c.beeps);
        ExpectInvariants(sheetView);
    }
}

// Calls MoveCursor directly, without the key loop, and checks the invariants after each single
// move, so a broken state is caught at the move that caused it and not when a later key happens to
// show it.
TEST_F(NavigationTest, InvariantsHoldOverLongKeySequences) {
    const int keys[] = {up, down, left, right, home, end, pgUp, pgDn, ctrlHome, ctrlEnd, ctrlPgUp, ctrlPgDn};
    struct Layout {
        int cellWidth;
        int frameLeft;
        int frameTop;
        int frameRight;
        int frameBottom;
    };
    // The start-up frame at three widths, and the smallest frames the settings allow
    // (no inside row, no inside column).
    const Layout layouts[] = {
        {10, 4, 2, 79, 22}, {3, 4, 2, 79, 22}, {71, 4, 2, 79, 22}, {10, 4, 15, 79, 16}, {10, 60, 2, 61, 22}};
    // The two smallest frames have no room inside, yet the checks still demand a window column
    // from 0 up to but excluding visibleColumns, and the same for rows. They can hold only if the
    // layout counts at least one visible column and row.
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(testing::Message()
                     << "width " << layout.cellWidth << ", frame " << layout.frameLeft << ","
                     << layout.frameTop << "-" << layout.frameRight << "," << layout.frameBottom);
        ResetSheetView();
        // These settings must be in place before Open, which computes the layout and draws with
        // them.
        sheet.cellWidth = static_cast<std::uint8_t>(layout.cellWidth);
        sheet.layout.frameLeft = static_cast<std::uint8_t>(layout.frameLeft);
        sheet.layout.frameTop = static_cast<std::uint8_t>(layout.frameTop);
        sheet.layout.frameRight = static_cast<std::uint8_t>(layout.frameRight);
        sheet.layout.frameBottom = static_cast<std::uint8_t>(layout.frameBottom);
        Open({257});
        // Reseeded with a fixed number for each layout, so all layouts see the same key sequence
        // and a failure can be repeated.
        std::mt19937 random(12345);
        // Runs of one key reach the edges of the sheet; single keys mix them.
        for (int step = 0; step < 3000 && !HasFailure(); ++step) {
            const int key = keys[random() % std::size(keys)];
            // About one step in four becomes a run of 1 to 130 presses. A run can be longer than
            // the 126 rows or columns, so it can cross the sheet and go on pressing at the edge or
            // through a wrap. On average that gives some 17 moves a step, about 51,000 for each
            // layout.
            const int repeat = random() % 4 == 0 ? 1 + static_cast<int>(random() % 130) : 1;
            // HasFailure stays true for the rest of the test, so the first broken invariant stops
            // both loops, and later layouts make no moves either; the log shows one failing move
            // instead of thousands.
            for (int i = 0; i < repeat && !HasFailure(); ++i) {
                // Copied because MoveCursor changes the view in place, while the trace has to name
                // the cell the move started from.
                const SheetView before = sheetView;
                MoveCursor(sheetView, key);
                SCOPED_TRACE(testing::Message()
                             << "key " << key << " from " << CellName(before.column, before.row));
                ExpectInvariants(sheetView);
            }
        }
    }
}

TEST_F(NavigationTest, ScrollingDownShowsTheNextRowNumbers) {
    Open();
    Press(std::vector<int>(19, down));
    // Eighteen moves reach the bottom screen row and the nineteenth scrolls by one, so the rows
    // shown are 1 to 19.
    EXPECT_EQ(RowPart(3, 1, 3), "001");
    EXPECT_EQ(RowPart(21, 1, 3), "019");
    EXPECT_EQ(Attr(6, 21), 0x4F);
    // A18 was highlighted on the bottom row before the scroll; after moving up one line it must be
    // back in the grid colours.
    EXPECT_EQ(Attr(6, 20), 0x1F);
    // The marks on the right frame tell where more rows lie: above, because the top row is 1, and
    // below, because it has not reached 107.
    EXPECT_EQ(RowPart(3, 79, 1), "↑");
    EXPECT_EQ(RowPart(21, 79, 1), "↓");
    EXPECT_EQ(RowPart(22, 40, 3), "A19");
}

TEST_F(NavigationTest, TheLastPageShowsTheUpwardMarkOnly) {
    Open();
    Press({ctrlPgDn});
    EXPECT_EQ(RowPart(3, 79, 1), "↑");
    // From top row 107 the window ends at row 125, so the plain frame character takes the place of
    // the downward mark.
    EXPECT_EQ(RowPart(21, 79, 1), "║");
    EXPECT_EQ(RowPart(21, 1, 3), "125");
}

TEST_F(NavigationTest, CtrlEndShowsTheLastSixColumns) {
    char text[numberTextCapacity] = "ende";
    ASSERT_EQ(StoreCell(GridIndex(125, 7), text, "", CellKind::Text), Completion::Done);
    Open();
    Press({right, right, down, down, down, down, down, down, down, ctrlEnd});
    EXPECT_EQ(Row(1), "     DQ          DR          DS          DT          DU          DV             ");
    // Columns are 12 apart at the cell width of 10, so the sixth starts at 6 + 5 * 12 = 66; sheet
    // row 7 lies on screen row 3 + 7 = 10.
    EXPECT_EQ(RowPart(10, 66, 10), "ende      ");
    EXPECT_EQ(Attr(66, 10), 0x4F);
    EXPECT_EQ(RowPart(22, 6, 3), "◄◄◄");
    // No columns are left to the right of DV, so this end of the bottom frame stays plain while
    // the left end carries the arrows.
    EXPECT_EQ(RowPart(22, 75, 3), "═══");
    EXPECT_EQ(RowPart(22, 37, 8), "═══DV7══");
    EXPECT_EQ(RowPart(23, 39, 4), "TEXT");
}

TEST_F(NavigationTest, APlainMoveChangesOnlyTheCellsItMust) {
    Open();
    // One pass without keys puts the highlight on A0 before the snapshot is taken; otherwise that
    // first highlighting would count as a change made by the move.
    Keys({});
    EXPECT_THROW(Navigate(sheetView, KeyList{keyListEnd}), KeyScriptExhausted);
    const ConsoleGrid before = consoleGrid;
    Press({right});
    std::vector<std::pair<int, int>> changed;
    for (int row = 0; row < screenRows; ++row) {
        for (int column = 0; column < screenColumns; ++column) {
            const ScreenCell a = before.cells[row][column];
            const ScreenCell b = consoleGrid.cells[row][column];
            if (a.ch != b.ch || a.attr != b.attr) {
                // The grid arrays count from 0, the expected positions from 1 like the other
                // screen checks.
                changed.emplace_back(column + 1, row + 1);
            }
        }
    }
    // Vectors are compared in order, so the positions must be listed as the scan above finds them:
    // by screen row, then by column. Columns 16 and 17 between the two cells are missing because
    // they must not change.
    std::vector<std::pair<int, int>> expected;
    for (int column = 6; column <= 15; ++column) {
        expected.emplace_back(column, 3);  // A0 back on the grid colours
    }
    for (int column = 18; column <= 27; ++column) {
        expected.emplace_back(column, 3);  // B0 highlighted
    }
    // One position is enough, since the 0 of the name is the same before and after.
    expected.emplace_back(40, 22);  // "A0" becomes "B0"
    EXPECT_EQ(changed, expected);
}

// The cases share one opened view and its main key list, so a cursor move in one case carries over
// to those after it.
TEST_F(NavigationTest, ResultsTellKeyKindsApart) {
    Open();
    struct Case {
        const char* what;
        std::vector<int> script;
        int result;
        // A character code and a scan code both come back as a plain int, so a caller needs the
        // kind to tell which of the two the result is.
        ResultKind kind;
        int beeps;
    };
    // clang-format off
    const Case cases[] = {
        {.what = "ordinary key under the any-key marker", .script = {'x'}, .result = 'x', .kind = ResultKind::AnyKey, .beeps = 0},
        {.what = "Esc", .script = {27}, .result = 27, .kind = ResultKind::AnyKey, .beeps = 0},
        {.what = "255 is not covered by the marker", .script = {255, 'a'}, .result = 'a', .kind = ResultKind::AnyKey, .beeps = 1},
        {.what = "listed extended key", .script = {0, int(ScanCode::F1)}, .result = int(ScanCode::F1), .kind = ResultKind::ListedExtended, .beeps = 0},
        {.what = "Del", .script = {0, int(ScanCode::Del)}, .result = int(ScanCode::Del), .kind = ResultKind::ListedExtended, .beeps = 0},
        {.what = "cursor keys are consumed", .script = {0, down, 0, int(ScanCode::AltF1)}, .result = int(ScanCode::AltF1), .kind = ResultKind::ListedExtended, .beeps = 0},
        {.what = "unlisted extended key beeps", .script = {0, 133, 'q'}, .result = 'q', .kind = ResultKind::AnyKey, .beeps = 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Keys(c.script);
        EXPECT_EQ(Navigate(sheetView, KeyList{keyListEnd}), c.result);
        EXPECT_EQ(sheetView.resultKind, c.kind);
        EXPECT_EQ(Beeps(), c.beeps);
        // An empty script proves that Navigate read past the refused or consumed keys and stopped
        // on the expected one.
        EXPECT_EQ(KeysLeft(), 0);
        // The cursor cell stays highlighted and the text cursor is shown again.
        EXPECT_EQ(Attr(sheetView.cursorX, sheetView.cursorY), 0x4F);
        EXPECT_EQ(consoleGrid.cursorStart, 11);
        EXPECT_EQ(consoleGrid.cursorEnd, 12);
    }
}

TEST_F(NavigationTest, ListedOrdinaryKeysAndTheListKeptFromTheHomeState) {
    // The 0 marks the entry after it as an extended key, just as in a key script.
    Open({13, 0, int(ScanCode::Up), 257});
    // Up is the caller's now, so it ends the navigation instead of moving.
    Keys({'x', 0, up, 0, down, 13});
    EXPECT_EQ(Navigate(sheetView, KeyList{'x', keyListEnd}), up);
    EXPECT_EQ(sheetView.resultKind, ResultKind::ListedExtended);
    EXPECT_EQ(Beeps(), 1);  // the 'x' is not accepted: the list passed now is ignored
    // Goes on with the rest of the same script: Down is not in the list, so it moves the cursor,
    // and 13 ends the call.
    EXPECT_EQ(Navigate(sheetView, KeyList{keyListEnd}), 13);
    EXPECT_EQ(sheetView.resultKind, ResultKind::ListedOrdinary);
    // Only Down has moved the cursor; the Up that ended the first call left it where it was.
    EXPECT_EQ(CursorName(), "A1");
}

TEST_F(NavigationTest, AnOverlongKeyListFailsWithoutWaiting) {
    SetUpLayout();
    std::vector<int> keys(101, 'a');
    keys.push_back(257);
    // If the list were accepted and Navigate waited for a key, the empty script would throw and
    // fail the test.
    Keys({});
    EXPECT_EQ(Navigate(sheetView, KeyList(std::span<const int>(keys))), NavigateResult::BadKeyList);
}

TEST_F(NavigationTest, TheTextCursorIsHiddenWhileWaiting) {
    Open();
    // A start value that the expected 32 cannot match, so the test also fails if the hook does not
    // run.
    int shapeWhileWaiting = -1;
    // A lambda without captures can reach the local variable only through something static, hence
    // this pointer.
    static int* seen = nullptr;
    seen = &shapeWhileWaiting;
    toolkitProfile.breakHook = [] { *seen = consoleGrid.cursorStart; };
    // The break key runs the hook while Navigate is waiting, which is the only moment when the
    // hidden cursor can be seen; 27 then ends the call.
    Keys({testBreakKey, 27});
    EXPECT_EQ(Navigate(sheetView, KeyList{keyListEnd}), 27);
    EXPECT_EQ(shapeWhileWaiting, 32);
    EXPECT_EQ(consoleGrid.cursorStart, 11);
}

// A cell inside the window leaves topLeft alone. Any other cell becomes the top-left cell itself,
// even when its column was visible: B19 gives 126 + 19 = 145. The result is then limited to column
// 120 and row 107, so row 125 gives top row 107 with the cursor on screen row 3 + 18 = 21.
TEST_F(NavigationTest, ScrollToIndexKeepsOrMovesTheWindow) {
    struct Case {
        const char* what;
        int topLeft;
        int column;
        int row;
        int expectedTopLeft;
        int windowColumn;
        int cursorY;
    };
    // clang-format off
    const Case cases[] = {
        {.what = "visible cell", .topLeft = 0, .column = 0, .row = 5, .expectedTopLeft = 0, .windowColumn = 0, .cursorY = 8},
        {.what = "bottom-right of the window", .topLeft = 0, .column = 5, .row = 18, .expectedTopLeft = 0, .windowColumn = 5, .cursorY = 21},
        {.what = "just below the window", .topLeft = 0, .column = 0, .row = 19, .expectedTopLeft = 19, .windowColumn = 0, .cursorY = 3},
        {.what = "below a visible column", .topLeft = 0, .column = 1, .row = 19, .expectedTopLeft = 145, .windowColumn = 0, .cursorY = 3},
        {.what = "near the last row", .topLeft = 0, .column = 0, .row = 125, .expectedTopLeft = 107, .windowColumn = 0, .cursorY = 21},
        {.what = "the last cell", .topLeft = 0, .column = 125, .row = 125, .expectedTopLeft = 120 * 126 + 107, .windowColumn = 5, .cursorY = 21},
        {.what = "in the last columns", .topLeft = 0, .column = 123, .row = 0, .expectedTopLeft = 120 * 126, .windowColumn = 3, .cursorY = 3},
        {.what = "above the window", .topLeft = 50, .column = 0, .row = 10, .expectedTopLeft = 10, .windowColumn = 0, .cursorY = 3},
        {.what = "left of the window", .topLeft = 126 * 10, .column = 2, .row = 3, .expectedTopLeft = 2 * 126 + 3, .windowColumn = 0, .cursorY = 3},
    };
    // clang-format on
    SetUpLayout();
    // ScrollToIndex is called here without Open, so the column layout has to be computed first.
    ComputeColumnLayout(sheetView);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int index = GridIndex(c.column, c.row);
        // The old top-left cell is an argument and the new one is the return value, while the
        // cursor fields are written into the view. That is why the cases can follow each other
        // without a reset.
        EXPECT_EQ(ScrollToIndex(sheetView, index, c.topLeft), c.expectedTopLeft);
        EXPECT_EQ(sheetView.column, c.column);
        EXPECT_EQ(sheetView.row, c.row);
        EXPECT_EQ(sheetView.windowColumn, c.windowColumn);
        EXPECT_EQ(sheetView.cursorY, c.cursorY);
    }
}

TEST_F(NavigationTest, ShowCellScrollsAndRedrawsWithoutReadingKeys) {
    char text[numberTextCapacity] = "hier";
    ASSERT_EQ(StoreCell(GridIndex(25, 50), text, "", CellKind::Text), Completion::Done);
    Open();
    // ShowCell would throw on this empty script if it waited for a key.
    Keys({});
    ShowCell(sheetView, GridIndex(25, 50));
    EXPECT_EQ(sheetView.interactive, 1);
    EXPECT_EQ(sheetView.state, ViewState::Normal);
    // Z50 lies outside the first window and short of the limits at column 120 and row 107, so it
    // becomes the top-left cell unchanged.
    EXPECT_EQ(sheetView.topLeft, GridIndex(25, 50));
    EXPECT_EQ(RowPart(1, 6, 2), "Z ");
    EXPECT_EQ(RowPart(3, 1, 3), "050");
    EXPECT_EQ(RowPart(3, 6, 4), "hier");
    // ShowCell draws the target in the grid colours, without the highlight.
    EXPECT_EQ(Attr(6, 3), 0x1F);
    // The next interactive pass highlights it.
    EXPECT_THROW(Navigate(sheetView, KeyList{keyListEnd}), KeyScriptExhausted);
    EXPECT_EQ(Attr(6, 3), 0x4F);
    EXPECT_EQ(RowPart(22, 40, 3), "Z50");
}

TEST_F(NavigationTest, ClearingTheSheetBringsTheWindowBackToA0) {
    char text[numberTextCapacity] = "weg";
    ASSERT_EQ(StoreCell(GridIndex(1, 1), text, "", CellKind::Text), Completion::Done);
    Open();
    // Leaves the window with top row 19 and the cursor on C19, so both have to be brought back.
    Press({pgDn, right, right});
    ClearSheet();
    EXPECT_EQ(sheetView.index, 0);
    EXPECT_EQ(sheetView.topLeft, 0);
    // Read before the next Navigate, so clearing the sheet must itself have led to a redraw.
    EXPECT_EQ(RowPart(3, 1, 3), "000");
    Keys({});
    EXPECT_THROW(Navigate(sheetView, KeyList{keyListEnd}), KeyScriptExhausted);
    // B1, which held the text, is on screen row 4 from column 18; it is visible again and must be
    // blank.
    EXPECT_EQ(RowPart(4, 18, 3), "   ");
    EXPECT_EQ(RowPart(22, 40, 2), "A0");
}

}  // namespace

namespace {

TEST_F(NavigationTest, CellInputEditsTheCellText) {
    struct Case {
        const char* what;
        Alignment alignment;
        std::string text;
        // The character that opened the input, put in front of the text before the script is read;
        // 0 means there is none and the text is edited as it is.
        int first;
        std::vector<int> script;
        std::string expected;
        int result;
    };
    const std::string full(76, 'a');
    const Case cases[] = {
        {.what = "typed character goes in front, cursor behind it",
         .alignment = Alignment::Left,
         .text = "abc",
         .first = 'x',
         .script = {'y', 13},
         .expected = "xyabc",
         .result = LeftWith::Enter},
        {.what = "Enter on a right-aligned cell starts on its first character",
         .alignment = Alignment::Right,
         .text = "       abc",
         .first = 0,
         .script = {'z', 13},
         .expected = "zabc",
         .result = LeftWith::Enter},
        {.what = "centred blanks are not edited either",
         .alignment = Alignment::Centred,
         .text = "   abc",
         .first = 'q',
         .script = {9},
         .expected = "qabc",
         .result = LeftWith::Tab},
        {.what = "left alignment keeps leading blanks",
         .alignment = Alignment::Left,
         .text = "  abc",
         .first = 0,
         .script = {27},
         .expected = "  abc",
         .result = LeftWith::Esc},
        {.what = "a character in front of the longest text",
         .alignment = Alignment::Left,
         .text = full,
         .first = 'x',
         .script = {13},
         .expected = "x" + full.substr(0, int(ScanCode::Left)),
         .result = LeftWith::Enter},
    };
    SetUpLayout();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // CellInput takes the alignment from the sheet, not from an argument. With Right and
        // Centred the leading blanks are dropped before editing; with Left they belong to the
        // text.
        sheet.alignment = c.alignment;
        // The zero fill supplies the terminator, as memcpy copies only the characters.
        char buffer[cellInputLength + 1] = {};
        std::memcpy(buffer, c.text.data(), c.text.size());
        Keys(c.script);
        // Set to something other than the menu colours 0x70, so the check at the end can tell
        // whether CellInput restored the caller's attribute.
        SetAttribute(0x07);
        EXPECT_EQ(CellInput(sheet.layout.areaLeft, sheet.layout.inputRow, buffer, c.first), c.result);
        EXPECT_EQ(std::string(buffer), c.expected);
        EXPECT_EQ(KeysLeft(), 0);
        // Afterwards the input line is blank in the menu colours, the editor
        // starts in column 1 again and the text cursor is visible.
        EXPECT_EQ(RowPart(23, 6, 72), std::string(72, ' '));
        EXPECT_EQ(Attr(6, 23), 0x70);
        // Last column of the 72-wide input line, 6 + 72 - 1 = 77; together with column 6 this
        // checks the colours at both ends.
        EXPECT_EQ(Attr(77, 23), 0x70);
        EXPECT_EQ(EditStartColumn, 1);
        EXPECT_EQ(consoleGrid.cursorStart, 11);
        EXPECT_EQ(GetAttribute(), 0x07);
    }
}

TEST_F(NavigationTest, CellInputShowsTheTextInTheMenuColours) {
    SetUpLayout();
    char buffer[cellInputLength + 1] = "abc";
    // Static so that the lambda below can write to them without a capture.
    static std::string shown;
    static int attribute = 0;
    toolkitProfile.breakHook = [] {
        shown = ScreenFixture::RowPart(23, 6, 5);
        attribute = ScreenFixture::Attr(6, 23);
    };
    // The break key comes before Enter because CellInput blanks the line when it leaves. By then
    // the 'x' is already in front of the text, although no key has been edited in.
    Keys({testBreakKey, 13});
    EXPECT_EQ(CellInput(sheet.layout.areaLeft, sheet.layout.inputRow, buffer, 'x'), LeftWith::Enter);
    EXPECT_EQ(shown, "xabc ");
    EXPECT_EQ(attribute, 0x70);
}

}  // namespace
