// The spreadsheet screen: menu bar, frame with status fields, scroll marks and
// cell name, headers, cells and the kind indicator, and the layout they follow.
// Screen positions are 1-based; sheet columns and rows 0-based.

#include "sheet_view/display.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "sheet/sheet.h"
#include "sheet_view/colours.h"
#include "sheet_view/menu_bar.h"
#include "toolkit/screen.h"

namespace {

constexpr auto labelSeparator = "══"_cp437;
constexpr int menuBarColumn = 2;
// Ten columns are two blanks for the key name, a bracket, four letters, a bracket and the two
// separator characters: 2 + 1 + 4 + 1 + 2.
constexpr int labelStep = 10;

constexpr std::uint8_t lineHorizontal = 205;  // ═
constexpr std::uint8_t lineVertical = 186;    // ║
constexpr std::uint8_t arrowRight = 16;       // ►
constexpr std::uint8_t arrowLeft = 17;        // ◄
constexpr std::uint8_t arrowUp = 24;          // ↑
constexpr std::uint8_t arrowDown = 25;        // ↓
constexpr int cellNameStrip = 8;
constexpr int fileNameStrip = 13;
constexpr int narrowestStatusFrame = 54;  // frames narrower than this show no tags or counters
constexpr int counterOffset = 20;

constexpr int calcTagOffset = 27;  // tags stand this far left of the frame's right corner
constexpr int angleTagOffset = 16;
constexpr int inputTagOffset = 7;

// Screen places are stored as bytes. Clamping keeps a place left of or above the screen at 0,
// where a plain cast would turn -3 into 253.
std::uint8_t Byte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

void SetFrameColours() { SetColors(colorScheme.frameForeground, colorScheme.frameBackground); }

// The layout's cell area, header places and input row, and the view's tag
// positions, from the frame corners.
void ComputeAreas(SheetView& view) {
    // Only the four frame corners and the header mode go in. A frame from column 4 to 80 and row 3
    // to 21 gives cells in columns 6 to 78 and rows 4 to 20, and the input row 22.
    // ComputeColumnLayout builds on this area, so it has to run afterwards.
    ScreenLayout& layout = sheet.layout;
    layout.areaLeft = Byte(layout.frameLeft + 2);
    layout.areaTop = Byte(layout.frameTop + 1);
    layout.areaRight = Byte(layout.frameRight - 2);
    layout.areaBottom = Byte(layout.frameBottom - 1);
    const bool outside = view.headerMode == 2;
    // In mode 2 the names stand one row above the frame and the three-digit row numbers fill the
    // three columns left of it: frameLeft 4 gives column 1. The lower limit of 1 keeps both on the
    // screen when the frame touches its edge.
    layout.headerRow = Byte(std::max(1, layout.frameTop - (outside ? 1 : 0)));
    layout.rowNumberColumn = Byte(std::max(1, layout.frameLeft - (outside ? 3 : 1)));
    layout.inputRow = Byte(layout.frameBottom + 1);
    view.calcTag = {Byte(layout.frameRight - calcTagOffset), layout.frameTop};
    view.angleTag = {Byte(layout.frameRight - angleTagOffset), layout.frameTop};
    view.inputTag = {Byte(layout.frameRight - inputTagOffset), layout.frameTop};
    view.fileName = {Byte(layout.frameLeft + 2), layout.frameTop};
}

// The name of a key on the menu bar: F1 ... F9.
std::string KeyName(ScanCode key) {
    // This relies on the function keys having consecutive scan codes: F3 lies 2 after F1 and gives
    // "F3". MenuBarRowsFit holds the labelled rows to F1 ... F9.
    return "F" + std::to_string(static_cast<int>(key) - static_cast<int>(ScanCode::F1) + 1);
}

int LabelColumn(int slot) { return menuBarColumn + labelStep * (slot - 1); }

// Every label in brackets with the line between them, then the key names over the
// blanks in front of each.
void DrawMenuBar() {
    SetColors(colorScheme.menuForeground, colorScheme.menuBackground);
    ClearWindow();
    std::string bar;
    for (int slot = 1; slot <= MenuBarLabelCount(); ++slot) {
        // The separator goes in front of every label but the first. Slot 1 thus starts at column 2
        // and slot 2 at column 12, the same places LabelColumn gives for the key names.
        bar += slot == 1 ? "  [" : std::string(labelSeparator.view()) + "  [";
        bar += MenuBarRow(slot).label;
        bar += ']';
    }
    PutString(menuBarColumn, sheet.layout.bottomBottom, bar);
    SetColors(colorScheme.keyLabelColour, colorScheme.menuBackground);
    for (int slot = 1; slot <= MenuBarLabelCount(); ++slot) {
        PutString(LabelColumn(slot), sheet.layout.bottomBottom, KeyName(MenuBarRow(slot).key));
    }
}

// With a frame from 4 to 80, a length of 8 starts at column 38 and a length of 2 at column 41,
// inside the strip of 8. The absolute value matters only for a text longer than the sum of both
// corners.
int CentredColumn(int length) {
    return std::abs((sheet.layout.frameLeft + sheet.layout.frameRight - length) / 2);
}

std::uint8_t KindColour(CellKind kind) {
    switch (kind) {
        case CellKind::Value:
            return colorScheme.valueColour;
        case CellKind::Formula:
            return colorScheme.formulaColour;
        case CellKind::Text:
        case CellKind::Empty:
            return colorScheme.textColour;
    }
    // Reached only by a value outside the enumerators, which is then shown like text.
    return colorScheme.textColour;
}

void DrawTag(ScreenPosition at, std::string_view tag) { PutString(at.column, at.row, tag); }

void DrawFileName(const SheetView& view) {
    const std::string& name = sheet.name;
    if (sheet.layout.frameRight - sheet.layout.frameLeft + 1 <= static_cast<int>(name.size())) {
        return;
    }
    // The frame line is put back over the strip first, so that a shorter name leaves no tail of
    // the previous one.
    FillChar(view.fileName.column, view.fileName.row, lineHorizontal, fileNameStrip);
    PutString(view.fileName.column, view.fileName.row, name);
}

void DrawCounters() {
    char text[16];
    // The line character after the bracket continues the frame between the fields, as in
    // X[005]═Y[012]═F[00030]. The second and third field are written at the cursor where the one
    // before ended, so the order of the calls fixes their places.
    std::snprintf(text, sizeof text, "X[%03i]%c", sheet.usedColumns, static_cast<char>(lineHorizontal));
    PutString(sheet.layout.frameLeft + counterOffset, sheet.layout.frameTop, text);
    std::snprintf(text, sizeof text, "Y[%03i]%c", sheet.usedRows, static_cast<char>(lineHorizontal));
    PutStringAtCursor(text);
    std::snprintf(text, sizeof text, "F[%05i]", sheet.formulaCount);
    PutStringAtCursor(text);
}

}  // namespace

SheetView sheetView;

// Cursor, scroll position and column table all go back to their member defaults. The frame corners
// belong to sheet.layout and are not touched.
void ResetSheetView() { sheetView = SheetView{}; }

void SetUpLayout() {
    ScreenStateGuard guard;
    // This clears the whole screen, so frame, headers and cells have to be drawn after
    // SetUpLayout.
    DrawMenuBar();
    SheetView& view = sheetView;
    // The header mode must be set before ComputeAreas, which derives the header row and the
    // row-number column from it.
    view.headerMode = 2;
    view.clearInside = 1;
    view.exitMode = 0;
    view.state = ViewState::Home;
    view.interactive = 1;
    ComputeAreas(view);
}

void DrawKeyLabel(int number, bool highlighted) {
    // MenuBarSlot returns 0 for a key that is not on the bar, so its result can be passed here
    // directly and draws nothing. Without the test, MenuBarRow would fall back to the first row of
    // the key table, which has no place on the bar.
    if (number < 1 || number > MenuBarLabelCount()) {
        return;
    }
    ScreenStateGuard guard;
    if (highlighted) {
        SetColors(colorScheme.menuBackground, colorScheme.menuForeground);
    } else {
        SetColors(colorScheme.keyLabelColour, colorScheme.menuBackground);
    }
    PutString(LabelColumn(number), sheet.layout.bottomBottom, KeyName(MenuBarRow(number).key));
}

void DrawStatus(int what) {
    ScreenStateGuard guard;
    const SheetView& view = sheetView;
    // The file name is let through because DrawFileName compares the width itself. All is stopped
    // here as well, so in a narrow frame the name appears only when FileName is asked for. A frame
    // from 1 to 53 is too narrow, one from 1 to 54 is not.
    if (what != StatusField::FileName &&
        sheet.layout.frameRight - sheet.layout.frameLeft + 1 < narrowestStatusFrame) {
        return;
    }
    SetFrameColours();
    switch (what) {
        case StatusField::All:
            DrawTag(view.calcTag, CalcModeTag(sheet.calcMode));
            DrawTag(view.angleTag, AngleModeTag(sheet.angleMode));
            DrawTag(view.inputTag, InputModeTag(sheet.inputMode));
            DrawFileName(view);
            break;
        case StatusField::CalcTag:
            DrawTag(view.calcTag, CalcModeTag(sheet.calcMode));
            break;
        case StatusField::AngleTag:
            DrawTag(view.angleTag, AngleModeTag(sheet.angleMode));
            break;
        case StatusField::InputTag:
            DrawTag(view.inputTag, InputModeTag(sheet.inputMode));
            break;
        case StatusField::FileName:
            DrawFileName(view);
            break;
        default:
            DrawCounters();
            break;
    }
}

// Fits as many columns as the area holds with one blank after each, then spreads the leftover
// width evenly over the gaps. Width 73 and cell width 12 give 73 / 13 = 5 columns and a gap of 1 +
// (74 - 65) / 4 = 3. From areaLeft 6 the columns start at 6, 21, 36, 51 and 66, and the last ends
// at 77, inside the area's edge at 78.
void ComputeColumnLayout(SheetView& view) {
    const int width = sheet.layout.areaRight - sheet.layout.areaLeft + 1;
    const int step = sheet.cellWidth + 1;
    int columns = std::max(1, width / step);
    // The last column needs no blank after it, hence width + 1. A single column has no gap to
    // widen, and its separate case avoids a division by zero.
    const int gap = columns == 1 ? 1 : 1 + (width + 1 - step * columns) / (columns - 1);
    // The limit of maxVisibleColumns keeps the count within columnX. It is applied after the gap
    // is computed, so fewer columns do not widen the gap.
    columns = std::min({columns, static_cast<int>(sheet.columns), maxVisibleColumns});
    // A frame only one row high still shows one row, so the cursor always has a place.
    const int rows =
        std::clamp(sheet.layout.areaBottom - sheet.layout.areaTop + 1, 1, static_cast<int>(sheet.rows));
    view.visibleColumns = static_cast<std::int16_t>(columns);
    view.visibleRows = static_cast<std::int16_t>(rows);
    view.gap = Byte(gap);
    // Entries past the visible columns are zeroed, so no position from an earlier layout survives.
    for (int i = 0; i < maxVisibleColumns; ++i) {
        view.columnX[i] = i < columns ? Byte(sheet.layout.areaLeft + i * (sheet.cellWidth + gap)) : 0;
    }
}

void DrawWindowFrame(SheetView& view) {
    ScreenStateGuard guard;
    const ScreenLayout& layout = sheet.layout;
    SetFrameColours();
    DrawFrame(layout.frameLeft, layout.frameTop, layout.frameRight, layout.frameBottom);
    // The frame needs at least one column and one row between its lines, otherwise the rectangle
    // below would have its edges reversed.
    if (view.clearInside != 0 && layout.frameRight - layout.frameLeft > 1 &&
        layout.frameBottom - layout.frameTop > 1) {
        // DrawCells paints only the cells themselves, so the gaps between the columns get their
        // grid background here.
        SetColors(colorScheme.textColour, colorScheme.gridBackground);
        ClearRect(layout.frameLeft + 1, layout.frameTop + 1, layout.frameRight - 1, layout.frameBottom - 1);
    }
}

void DrawCells(const SheetView& view) {
    ScreenStateGuard guard;
    for (int i = 0; i < view.visibleColumns; ++i) {
        for (int j = 0; j < view.visibleRows; ++j) {
            // Grid indices run down a column first. With 126 rows and topLeft 130 (column 1, row
            // 4), i = 2 and j = 3 give 385, which is column 3, row 7. The top row plus visibleRows
            // must not exceed sheet.rows, or j would run on into the next column.
            const int index = view.topLeft + i * sheet.rows + j;
            // Indices grow with j, so the rest of this column lies past the end too. A cellCount
            // still at its start value of 0 draws nothing.
            if (index >= view.cellCount) {
                break;
            }
            DrawCell(view.columnX[i], sheet.layout.areaTop + j, index, colorScheme.gridBackground);
        }
    }
}

void DrawCursorCell(const SheetView& view, std::uint8_t background) {
    // The place comes from windowColumn and cursorY, the contents from index, so the three have to
    // be updated together. With the grid background this repaints the cell just as DrawCells does.
    DrawCell(view.columnX[view.windowColumn], view.cursorY, view.index, background);
}

void DrawScrollMarks(const SheetView& view) {
    ScreenStateGuard guard;
    SetFrameColours();
    const int leftColumn = view.topLeft / sheet.rows;
    const int topRow = view.topLeft % sheet.rows;
    const bool moreLeft = leftColumn > 0;
    // The last visible column is leftColumn + visibleColumns - 1, so a sum equal to sheet.columns
    // means that the sheet's right edge is in view. Rows are tested the same way.
    const bool moreRight = leftColumn + view.visibleColumns < sheet.columns;
    const bool moreAbove = topRow > 0;
    const bool moreBelow = topRow + view.visibleRows < sheet.rows;
    const ScreenLayout& layout = sheet.layout;
    // Each mark is written whether or not there is more to see, so an arrow that no longer applies
    // turns back into frame line.
    FillChar(layout.frameLeft + 2, layout.frameBottom, moreLeft ? arrowLeft : lineHorizontal, 3);
    FillChar(layout.frameRight - 4, layout.frameBottom, moreRight ? arrowRight : lineHorizontal, 3);
    FillChar(layout.frameRight, layout.frameTop + 1, moreAbove ? arrowUp : lineVertical, 1);
    FillChar(layout.frameRight, layout.frameBottom - 1, moreBelow ? arrowDown : lineVertical, 1);
}

void DrawHeaders(const SheetView& view) {
    // Modes 1 and 2 need no distinction here, as ComputeAreas has already put their different
    // places into the layout.
    if (view.headerMode == 0) {
        return;
    }
    ScreenStateGuard guard;
    SetColors(colorScheme.headerForeground, colorScheme.headerBackground);
    const int leftColumn = view.topLeft / sheet.rows;
    const int topRow = view.topLeft % sheet.rows;
    for (int i = 0; i < view.visibleColumns; ++i) {
        PutString(view.columnX[i], sheet.layout.headerRow, ColumnName(leftColumn + i));
    }
    char number[8];
    for (int j = 0; j < view.visibleRows; ++j) {
        std::snprintf(number, sizeof number, "%03d", topRow + j);
        PutString(sheet.layout.rowNumberColumn, sheet.layout.areaTop + j, number);
    }
}

void DrawCellName(const SheetView& view) {
    ScreenStateGuard guard;
    SetFrameColours();
    // Names differ in length and are centred, so the line is restored over the whole strip before
    // the new name is written.
    FillChar(CentredColumn(cellNameStrip), sheet.layout.frameBottom, lineHorizontal, cellNameStrip);
    const std::string name = CellName(view.column, view.row);
    PutString(CentredColumn(static_cast<int>(name.size())), sheet.layout.frameBottom, name);
    // The name above comes from column and row, the indicator from index. Both describe the same
    // cell only while the view keeps these in step.
    DrawKindIndicator(view);
}

void DrawKindIndicator(const SheetView& view) {
    ScreenStateGuard guard;
    SetFrameColours();
    // This is the same row as the layout's inputRow, so drawing the indicator overwrites whatever
    // stands there across the frame's width.
    const int row = sheet.layout.frameBottom + 1;
    FillChar(sheet.layout.frameLeft, row, ' ', sheet.layout.frameRight - sheet.layout.frameLeft + 1);
    const CellKind kind = KindAt(view.index);
    std::string_view text = KindIndicator(kind);
    if (kind == CellKind::Formula) {
        const Cell* cell = CellAt(view.index);
        const std::string_view formula = cell != nullptr && cell->formula != nullptr ? cell->formula : "";
        // A formula that fits the frame's width replaces the kind word. A longer one is not cut,
        // and the word stays as the text.
        if (static_cast<int>(formula.size()) <= sheet.layout.frameRight - sheet.layout.frameLeft + 1) {
            text = formula;
        }
    }
    PutColoredString(CentredColumn(static_cast<int>(text.size())), row, KindColour(kind),
                     colorScheme.gridBackground, text);
}

void DrawCell(int x, int y, int index, std::uint8_t background) {
    ScreenStateGuard guard;
    const Cell* cell = CellAt(index);
    SetColors(KindColour(KindAt(index)), background);
    const std::string_view text =
        cell != nullptr && cell->display != nullptr ? cell->display : std::string_view{};
    // A replacement may leave a text longer than the column, and a column may be
    // wider than a narrow window: neither may run over the neighbour cells or the frame.
    const int right = std::min(x + sheet.cellWidth - 1, static_cast<int>(sheet.layout.areaRight));
    // A column that starts beyond the area has no room at all. Returning here also keeps the
    // length below positive before it becomes unsigned.
    if (right < x) {
        return;
    }
    PutField(x, y, right, text.substr(0, static_cast<std::size_t>(right - x + 1)));
}
