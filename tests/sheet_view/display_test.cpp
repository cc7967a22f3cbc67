// Screen tests of the sheet window: the start-up screen cell by cell on colour and
// monochrome displays, the column layout, the status fields and the kind indicator.

#include "sheet_view/display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/sheet.h"
#include "sheet_view/colours.h"
#include "sheet_view/menu_bar.h"
#include "sheet_view/navigation.h"
#include "tests/support/key_script.h"
#include "tests/support/sheet_cells.h"
#include "tests/support/sheet_screen_fixture.h"

namespace {

// The main loop's key list: every ordinary key and the command keys.
const std::vector<int> mainKeys(mainKeyList.begin(), mainKeyList.end());

// Drives the sheet window through the global sheet and sheetView and reads the result back from
// the console grid. Tests put their frame, cell width and cells in place first and then call
// StartUp, which lays out and draws from those values. Later changes show up after a DrawStatus
// call or another WaitInNavigation. Tests of the layout arithmetic alone call SetUpLayout or
// ComputeColumnLayout and draw nothing.
class DisplayTest : public SheetScreenFixture {
protected:
    // Start-up as the main loop does it: colours, layout, one draw-only pass that
    // takes over the key list, all status fields and the counters; then one
    // interactive pass that draws the cursor, cell name and indicator and stops at
    // its first key read.
    static void StartUp(int displayMode = 3) {
        // The empty key script is what ends the interactive pass at its first read. Colours and
        // layout must both be set before DrawFirstPass, because drawing uses the scheme and the
        // column positions.
        Keys({}, displayMode);
        ResetToolkit();
        SetDefaultColours();
        SetUpLayout();
        DrawFirstPass();
    }

    static void DrawFirstPass() {
        // SetUpLayout leaves interactive at 1, so it has to be cleared here for Navigate to return
        // DrawOnly without reading a key. It goes back to 1 before WaitInNavigation, which counts
        // on a key read to end its pass.
        sheetView.interactive = 0;
        EXPECT_EQ(Navigate(sheetView, KeyList(std::span<const int>(mainKeys))), NavigateResult::DrawOnly);
        sheetView.interactive = 1;
        DrawStatus(StatusField::All);
        DrawStatus(StatusField::Counters);
        WaitInNavigation();
    }

    static void WaitInNavigation() {
        // Navigate would go on waiting for keys, so running out of script is the expected way out.
        // Keys queued beforehand are handled first, and whatever was drawn up to the exception
        // stays on the grid for the checks.
        EXPECT_THROW(Navigate(sheetView, KeyList{keyListEnd}), KeyScriptExhausted);
    }

    static void SetFrame(int left, int top, int right, int bottom) {
        // Stores the four edges and nothing else. The cell area, header row and tag columns are
        // derived from them by SetUpLayout, which must run afterwards. The casts narrow to one
        // byte, so arguments have to lie within 0 to 255.
        sheet.layout.frameLeft = static_cast<std::uint8_t>(left);
        sheet.layout.frameTop = static_cast<std::uint8_t>(top);
        sheet.layout.frameRight = static_cast<std::uint8_t>(right);
        sheet.layout.frameBottom = static_cast<std::uint8_t>(bottom);
    }
};

// Entry 0 is screen row 1, so lookups use row - 1. Sheet rows 000 to 018 stand on screen rows 3 to
// 21. Column names start at 6, 18, 30 and so on: ten columns of cell plus a gap of two.
const char* const startUpScreen[25] = {
    "     A           B           C           D           E           F              ",
    "   ╔═KEINNAME.TAB══════X[000]═Y[000]═F[00000]══════[AUTOFORM]═[DEGREE]═[AUTO]═╗ ",
    "000║                                                                          ║ ",
    "001║                                                                          ║ ",
    "002║                                                                          ║ ",
    "003║                                                                          ║ ",
    "004║                                                                          ║ ",
    "005║                                                                          ║ ",
    "006║                                                                          ║ ",
    "007║                                                                          ║ ",
    "008║                                                                          ║ ",
    "009║                                                                          ║ ",
    "010║                                                                          ║ ",
    "011║                                                                          ║ ",
    "012║                                                                          ║ ",
    "013║                                                                          ║ ",
    "014║                                                                          ║ ",
    "015║                                                                          ║ ",
    "016║                                                                          ║ ",
    "017║                                                                          ║ ",
    "018║                                                                          ↓ ",
    "   ╚═══════════════════════════════════A0═════════════════════════════════►►►═╝ ",
    "                                      LEER                                      ",
    "                                                                                ",
    " F1[FILE]══F2[FORM]══F3[SUCH]══F4[ZEIL]══F5[SPAL]══F6[EDIT]══F7[ZUSA]══F8[ENDE] ",
};

// One screen position with its attribute on both displays, so the two start-up tests share a
// table. Columns and rows count from 1. The cursor cell shows how a value comes about: background
// 4 with text 15 gives 0x4F in colour, while background 15 drops to 7 on monochrome and gives
// 0x7F.
struct AttrCase {
    const char* what;
    int column;
    int row;
    int colour;      // expected on a colour display
    int monochrome;  // expected on a monochrome display
};

// Attribute bytes: background in the high nibble (8-15 show as 0-7), foreground low.
const AttrCase startUpAttributes[] = {
    {.what = "column name", .column = 6, .row = 1, .colour = 0x70, .monochrome = 0x70},
    {.what = "between column names", .column = 9, .row = 1, .colour = 0x70, .monochrome = 0x70},
    {.what = "row number", .column = 1, .row = 3, .colour = 0x70, .monochrome = 0x70},
    {.what = "frame corner", .column = 4, .row = 2, .colour = 0x70, .monochrome = 0x70},
    {.what = "file name", .column = 6, .row = 2, .colour = 0x70, .monochrome = 0x70},
    {.what = "counter", .column = 24, .row = 2, .colour = 0x70, .monochrome = 0x70},
    {.what = "calc tag", .column = 52, .row = 2, .colour = 0x70, .monochrome = 0x70},
    {.what = "input tag end", .column = 77, .row = 2, .colour = 0x70, .monochrome = 0x70},
    {.what = "inside left of the cells", .column = 5, .row = 3, .colour = 0x1F, .monochrome = 0x0F},
    {.what = "cursor cell start", .column = 6, .row = 3, .colour = 0x4F, .monochrome = 0x7F},
    {.what = "cursor cell end", .column = 15, .row = 3, .colour = 0x4F, .monochrome = 0x7F},
    {.what = "gap behind the cursor cell", .column = 16, .row = 3, .colour = 0x1F, .monochrome = 0x0F},
    {.what = "cell B0", .column = 18, .row = 3, .colour = 0x1F, .monochrome = 0x0F},
    {.what = "cell A1", .column = 6, .row = 4, .colour = 0x1F, .monochrome = 0x0F},
    {.what = "last inside cell", .column = 78, .row = 21, .colour = 0x1F, .monochrome = 0x0F},
    {.what = "down mark", .column = 79, .row = 21, .colour = 0x70, .monochrome = 0x70},
    {.what = "right mark", .column = 75, .row = 22, .colour = 0x70, .monochrome = 0x70},
    {.what = "cell name", .column = 40, .row = 22, .colour = 0x70, .monochrome = 0x70},
    {.what = "indicator line", .column = 4, .row = 23, .colour = 0x70, .monochrome = 0x70},
    {.what = "LEER", .column = 39, .row = 23, .colour = 0x1F, .monochrome = 0x0F},
    {.what = "behind LEER", .column = 43, .row = 23, .colour = 0x70, .monochrome = 0x70},
    {.what = "message line", .column = 40, .row = 24, .colour = 0x70, .monochrome = 0x70},
    {.what = "key label F1", .column = 2, .row = 25, .colour = 0x74, .monochrome = 0x7F},
    {.what = "key label F8 digit", .column = 73, .row = 25, .colour = 0x74, .monochrome = 0x7F},
    {.what = "menu item", .column = 4, .row = 25, .colour = 0x70, .monochrome = 0x70},
    {.what = "last screen cell", .column = 80, .row = 25, .colour = 0x70, .monochrome = 0x70},
};

TEST_F(DisplayTest, StartUpScreenOnAColourDisplay) {
    StartUp(3);
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(Row(row), startUpScreen[row - 1]) << "row " << row;
    }
    for (const AttrCase& c : startUpAttributes) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Attr(c.column, c.row), c.colour);
    }
    // The text cursor waits hidden on the last character of the cursor cell.
    EXPECT_EQ(CursorColumn(), 15);
    EXPECT_EQ(CursorRow(), 3);
}

TEST_F(DisplayTest, StartUpScreenOnAMonochromeDisplay) {
    StartUp(7);
    // The same text is expected as on the colour display; the two differ in their attributes
    // alone.
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(Row(row), startUpScreen[row - 1]) << "row " << row;
    }
    for (const AttrCase& c : startUpAttributes) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Attr(c.column, c.row), c.monochrome);
    }
}

TEST_F(DisplayTest, SetUpLayoutDerivesTheAreas) {
    // Four different edges away from the start-up frame, so a fixed number or a mixed-up edge
    // shows. The cell area lies two columns inside the sides and one row inside top and bottom: 10
    // and 60 give 12 and 58, 5 and 18 give 6 and 17. The tags hang on the right edge, at 60 - 27,
    // 60 - 16 and 60 - 7.
    SetFrame(10, 5, 60, 18);
    SetUpLayout();
    EXPECT_EQ(sheetView.state, ViewState::Home);
    EXPECT_EQ(sheetView.interactive, 1);
    EXPECT_EQ(sheet.layout.areaLeft, 12);
    EXPECT_EQ(sheet.layout.areaTop, 6);
    EXPECT_EQ(sheet.layout.areaRight, 58);
    EXPECT_EQ(sheet.layout.areaBottom, 17);
    EXPECT_EQ(sheet.layout.headerRow, 4);
    EXPECT_EQ(sheet.layout.rowNumberColumn, 7);
    EXPECT_EQ(sheetView.calcTag.column, 33);
    EXPECT_EQ(sheetView.angleTag.column, 44);
    EXPECT_EQ(sheetView.inputTag.column, 53);
    EXPECT_EQ(sheetView.fileName.column, 12);
    EXPECT_EQ(sheet.layout.inputRow, 19);
    EXPECT_EQ(sheet.layout.bottomTop, 23);
}

TEST_F(DisplayTest, HeadersNeverLeaveTheScreen) {
    // Frame at the top-left limits: header row and row-number column stay at 1.
    SetFrame(4, 2, 79, 22);
    // The header row is one above the frame and the row numbers start three columns left of it, so
    // top 2 and left 4 give exactly 1 with nothing to spare.
    SetUpLayout();
    EXPECT_EQ(sheet.layout.headerRow, 1);
    EXPECT_EQ(sheet.layout.rowNumberColumn, 1);
}

TEST_F(DisplayTest, ColumnLayoutFollowsTheCellWidth) {
    struct Case {
        int width;
        int columns;
        int gap;
        std::vector<int> x;
    };
    // clang-format off
    const Case cases[] = {
        {.width = 10, .columns = 6, .gap = 2, .x = {6, 18, 30, 42, 54, 66}},
        {.width = 3, .columns = 18, .gap = 1, .x = {6, 10, 14, 18, 22, 26, 30, 34, 38, 42, 46, 50, 54, 58, 62, 66, 70, 74}},
        {.width = 71, .columns = 1, .gap = 1, .x = {6}},
        {.width = 35, .columns = 2, .gap = 2, .x = {6, 43}},
    };
    // clang-format on
    SetUpLayout();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        sheet.cellWidth = static_cast<std::uint8_t>(c.width);
        // The start-up frame leaves columns 6 to 77, 72 in all, and each cell needs its width plus
        // at least one blank: 72 / 11 gives 6 columns, 72 / 4 gives 18. The expected gaps share
        // out what is left between the columns. Width 35 leaves 2 for a single gap, so the second
        // column starts at 6 + 35 + 2 = 43; width 10 leaves 12 for five gaps, rounded down to 2.
        ComputeColumnLayout(sheetView);
        EXPECT_EQ(sheetView.visibleColumns, c.columns);
        EXPECT_EQ(sheetView.gap, c.gap);
        EXPECT_EQ(sheetView.visibleRows, 19);
        // Compares as many positions as the case lists; entries of columnX beyond the visible
        // columns are not looked at.
        for (std::size_t i = 0; i < c.x.size(); ++i) {
            EXPECT_EQ(sheetView.columnX[i], c.x[i]) << "column " << i;
        }
    }
}

TEST_F(DisplayTest, AFrameWithoutInsideRowsStillShowsOneRow) {
    // The cell area would run from row 16 to row 15, which is 15 - 16 + 1 = 0 rows, and the count
    // is raised to 1.
    SetFrame(4, 15, 79, 16);
    SetUpLayout();
    ComputeColumnLayout(sheetView);
    EXPECT_EQ(sheetView.visibleRows, 1);
}

TEST_F(DisplayTest, WidthSeventyOneShowsOneColumnAndTheCursorSpansIt) {
    // 71 is the widest cell that still leaves its one blank in the 72 columns. The cell covers 6
    // to 76, so column 77 keeps the grid background.
    sheet.cellWidth = 71;
    StartUp();
    EXPECT_EQ(sheetView.visibleColumns, 1);
    EXPECT_EQ(Attr(6, 3), 0x4F);
    EXPECT_EQ(Attr(76, 3), 0x4F);
    EXPECT_EQ(Attr(77, 3), 0x1F);
    EXPECT_EQ(RowPart(1, 6, 3), "A  ");
    // One column of 126: there are columns right of the window.
    EXPECT_EQ(RowPart(22, 75, 3), "►►►");
}

TEST_F(DisplayTest, AColumnWiderThanANarrowWindowStaysInsideTheFrame) {
    // Frame 4-19 leaves a cell area of columns 6-17; width 18 is wider than that.
    SetFrame(4, 2, 19, 22);
    // No whole column fits, since 12 / 19 is 0, yet one is still shown. The text has 18 letters,
    // one for each column of the cell, so anything drawn past the cut would land on the frame.
    sheet.cellWidth = 18;
    PutEntry("A0", CellKind::Text, "abcdefghijklmnopqr");
    StartUp();
    EXPECT_EQ(sheetView.visibleColumns, 1);
    EXPECT_EQ(RowPart(3, 6, 12), "abcdefghijkl");  // the cursor cell, cut at the area
    EXPECT_EQ(RowPart(3, 18, 3), " ║ ");           // the frame's right edge is intact
    EXPECT_EQ(RowPart(4, 18, 3), " ║ ");
    EXPECT_EQ(Attr(18, 4), Attr(18, 5));  // nothing of a cell stands beside it
}

TEST_F(DisplayTest, CellsShowInTheColourOfTheirKind) {
    // The entries start at B0 because the cursor stands on A0 and would replace the grid
    // background there. The low digit of each attribute is then the colour of the kind: F for 15,
    // B for 11, E for 14.
    PutEntry("B0", CellKind::Text, "Hallo");
    PutEntry("C0", CellKind::Value, "12.5");
    PutEntry("D0", CellKind::Formula, "7", "A0+7");
    StartUp();
    EXPECT_EQ(RowPart(3, 18, 12), "Hallo       ");
    EXPECT_EQ(RowPart(3, 30, 4), "12.5");
    // A formula cell shows its result, 7, and not the formula text "A0+7".
    EXPECT_EQ(RowPart(3, 42, 1), "7");
    EXPECT_EQ(Attr(18, 3), 0x1F);
    EXPECT_EQ(Attr(30, 3), 0x1B);
    EXPECT_EQ(Attr(42, 3), 0x1E);
    EXPECT_EQ(Attr(51, 3), 0x1E);  // the blank fill of a field keeps the kind's colour
}

TEST_F(DisplayTest, CountersShowTheSheetsExtents) {
    StartUp();
    // Setting the totals directly tests the formatting without filling a sheet. Columns and rows
    // are padded to three digits and formulas to five, so the three counters take 22 columns, 24
    // to 45, and the frame line must survive at 23 and 46.
    sheet.usedColumns = 3;
    sheet.usedRows = 125;
    sheet.formulaCount = 5886;
    DrawStatus(StatusField::Counters);
    EXPECT_EQ(RowPart(2, 24, 22), "X[003]═Y[125]═F[05886]");
    EXPECT_EQ(RowPart(2, 23, 1), "═");
    EXPECT_EQ(RowPart(2, 46, 1), "═");
}

TEST_F(DisplayTest, StatusTagsShowTheModesAndRestoreTheAttribute) {
    StartUp();
    sheet.calcMode = CalcMode::Manual;
    sheet.angleMode = AngleMode::Grad;
    sheet.inputMode = InputMode::Calc;
    // 0x07 differs from the 0x70 the tags are drawn in, so a tag that failed to restore the
    // attribute would be noticed.
    SetAttribute(0x07);
    DrawStatus(StatusField::CalcTag);
    DrawStatus(StatusField::AngleTag);
    DrawStatus(StatusField::InputTag);
    EXPECT_EQ(GetAttribute(), 0x07);
    // These tags are as wide as the start-up ones, 10, 8 and 6 characters, so they cover the old
    // text exactly and the line between them stays.
    EXPECT_EQ(RowPart(2, 52, 26), "[MANUFORM]═[NEUDEG]═[CALC]");
    EXPECT_EQ(Attr(52, 2), 0x70);
}

TEST_F(DisplayTest, NarrowFramesShowOnlyTheFileName) {
    struct Case {
        int right;
        bool tags;
    };
    // 53 columns is below the limit, 54 reaches it.
    for (const Case c : {Case{.right = 56, .tags = false}, Case{.right = 57, .tags = true}}) {
        SCOPED_TRACE(c.right);
        // Both cases draw at nearly the same place, so the grid is cleared to keep the first
        // case's text out of the second. Nothing here draws the frame either, so blanks mean that
        // a field was skipped.
        ResetConsoleGrid();
        SetFrame(4, 2, c.right, 22);
        SetUpLayout();
        // In a frame this narrow the counters run into the first tag: draw them first.
        DrawStatus(StatusField::Counters);
        DrawStatus(StatusField::All);
        const int calcColumn = c.right - 27;
        EXPECT_EQ(RowPart(2, calcColumn, 10), c.tags ? "[AUTOFORM]" : "          ");
        // With the right edge at 57 the first tag starts at column 30 and overwrites the later
        // counters. Columns 24 to 29 lie just ahead of it, so the first counter is still whole.
        EXPECT_EQ(RowPart(2, 24, 6), c.tags ? "X[000]" : "      ");
        EXPECT_EQ(RowPart(2, 6, 12), c.tags ? "KEINNAME.TAB" : "            ");
        // Asked for by itself, the file name appears even in the frame where drawing all fields
        // left it out. The line character after it comes from this call, as no frame was drawn.
        DrawStatus(StatusField::FileName);
        EXPECT_EQ(RowPart(2, 6, 13), "KEINNAME.TAB═");
    }
}

TEST_F(DisplayTest, FileNameNeedsAFrameWiderThanIt) {
    sheet.name = "KEINNAME.TAB";
    struct Case {
        int right;
        bool shown;
    };
    // A frame of 12 columns does not take the 12 characters; 13 does.
    for (const Case c : {Case{.right = 15, .shown = false}, Case{.right = 16, .shown = true}}) {
        SCOPED_TRACE(c.right);
        ResetConsoleGrid();
        SetFrame(4, 2, c.right, 22);
        SetUpLayout();
        DrawStatus(StatusField::FileName);
        EXPECT_EQ(RowPart(2, 6, 4), c.shown ? "KEIN" : "    ");
    }
}

TEST_F(DisplayTest, KindIndicatorNamesTheCursorCell) {
    struct Case {
        const char* what;
        CellKind kind;
        std::string formula;
        int frameRight;
        std::string expected;
        int colour;
    };
    // The parentheses matter: with braces, std::string would take 54 and '1' as a list of two
    // characters.
    const std::string formula54(54, '1');
    const std::string formula55(55, '1');
    const std::string formula60(60, '1');
    const std::string formula76(76, '1');
    // clang-format off
    const Case cases[] = {
        {.what = "text", .kind = CellKind::Text, .formula = "", .frameRight = 79, .expected = "TEXT", .colour = 0x1F},
        {.what = "value", .kind = CellKind::Value, .formula = "", .frameRight = 79, .expected = "WERT", .colour = 0x1B},
        {.what = "short formula", .kind = CellKind::Formula, .formula = "A1*2", .frameRight = 79, .expected = "A1*2", .colour = 0x1E},
        {.what = "formula as wide as the frame", .kind = CellKind::Formula, .formula = formula54, .frameRight = 57, .expected = formula54, .colour = 0x1E},
        {.what = "formula one wider", .kind = CellKind::Formula, .formula = formula55, .frameRight = 57, .expected = "FORMEL", .colour = 0x1E},
        {.what = "formula of 60", .kind = CellKind::Formula, .formula = formula60, .frameRight = 57, .expected = "FORMEL", .colour = 0x1E},
        {.what = "longest formula, start-up frame", .kind = CellKind::Formula, .formula = formula76, .frameRight = 79, .expected = formula76, .colour = 0x1E},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // StartUp leaves the sheet and the view changed, so both are reset for each case. This has
        // to come before SetFrame, which writes into sheet.layout.
        ResetSheet();
        ResetSheetView();
        SetFrame(4, 2, c.frameRight, 22);
        PutEntry("A0", c.kind, "1", c.formula.c_str());
        StartUp();
        const int length = static_cast<int>(c.expected.size());
        // The text is centred between the frame edges, with halves rounded down: TEXT in the
        // start-up frame starts at (4 + 79 - 4) / 2 = 39. A formula is shown in full up to the
        // frame's width, 57 - 4 + 1 = 54 characters, and one more turns it into FORMEL.
        const int column = (4 + c.frameRight - length) / 2;
        EXPECT_EQ(RowPart(23, column, length), c.expected);
        EXPECT_EQ(Attr(column, 23), c.colour);
        EXPECT_EQ(Attr(column + length - 1, 23), c.colour);
        // The kind's colour covers the text alone; the column before it keeps the colour of the
        // bar.
        EXPECT_EQ(Attr(column - 1, 23), 0x70);
    }
}

TEST_F(DisplayTest, KindIndicatorBlanksWhatStoodBefore) {
    PutEntry("A0", CellKind::Formula, "1", "A1+B1+C1+D1+E1");
    StartUp();
    // Fourteen characters fill columns 34 to 47, while LEER will take just 39 to 42. Leftovers on
    // either side would show in the full-row comparison below.
    EXPECT_EQ(RowPart(23, 34, 14), "A1+B1+C1+D1+E1");
    // An extended key arrives as two reads, a 0 and then the scan code. The pass handles the move
    // and then stops at the next read.
    Keys({0, int(ScanCode::Down)});  // Down onto the empty A1
    WaitInNavigation();
    EXPECT_EQ(Row(23), "                                      LEER                                      ");
}

}  // namespace

namespace {

TEST_F(DisplayTest, KeyLabelsCanBeHighlighted) {
    StartUp();
    // Labels stand ten columns apart from column 2, so F3 is at 22 and 23. Column 24 already
    // belongs to the menu item and must keep its colour.
    DrawKeyLabel(3, true);
    EXPECT_EQ(RowPart(25, 22, 2), "F3");
    EXPECT_EQ(Attr(22, 25), 0x0F);  // white on black with the default colours
    EXPECT_EQ(Attr(23, 25), 0x0F);
    EXPECT_EQ(Attr(24, 25), 0x70);
    DrawKeyLabel(3, false);
    EXPECT_EQ(Attr(22, 25), 0x74);
    // Switching the highlight on and off changes attributes only; the text of the row is as it was
    // at start-up.
    EXPECT_EQ(Row(25), startUpScreen[24]);
}

}  // namespace
