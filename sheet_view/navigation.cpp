// The cell cursor over the 126 x 126 grid: the movement table, scrolling the
// window, the key loop of the sheet window and the cell input line. Sheet columns
// and rows are 0-based; grid index = column x rows + row; screen positions 1-based.

#include "sheet_view/navigation.h"

#include <cstring>
#include <span>

#include "platform/keys.h"
#include "platform/results.h"
#include "sheet/sheet.h"
#include "sheet_view/colours.h"
#include "toolkit/line_editor.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_profile.h"

namespace {

// The bounds of the movement table, taken from the cursor before each key.
struct CursorBounds {
    int rows;
    int columns;
    int columnTop;     // row 0 of the cursor column
    int columnBottom;  // last row of the cursor column
    int rowFirst;      // the cursor row in column 0
    int rowLast;       // the cursor row in the last column
    int visLeft;       // the cursor row in the leftmost visible column
    int visRight;      // the cursor row in the rightmost visible column
    int visTop;        // the top visible row in the cursor column
    int visBottom;     // the bottom visible row in the cursor column
    int bottomY;       // screen row of the window's bottom row
};

CursorBounds BoundsOf(const SheetView& view) {
    const int rows = sheet.rows;
    CursorBounds b{};
    b.rows = rows;
    b.columns = sheet.columns;
    b.columnTop = view.column * rows;
    b.columnBottom = b.columnTop + rows - 1;
    b.rowFirst = view.row;
    b.rowLast = (b.columns - 1) * rows + view.row;
    b.visLeft = view.index - rows * view.windowColumn;
    b.visRight = b.visLeft + (view.visibleColumns - 1) * rows;
    b.bottomY = sheet.layout.areaTop + view.visibleRows - 1;
    b.visTop = view.index - (view.cursorY - sheet.layout.areaTop);
    b.visBottom = view.index + (b.bottomY - view.cursorY);
    return b;
}

int WindowTopRow(const SheetView& view) { return view.topLeft % sheet.rows; }
int WindowLeftColumn(const SheetView& view) { return view.topLeft / sheet.rows; }

void SetIndex(SheetView& view, int index) { view.index = static_cast<std::int16_t>(index); }
void SetTopLeft(SheetView& view, int topLeft) { view.topLeft = static_cast<std::int16_t>(topLeft); }

// Keeps every cursor field inside the sheet and the window, and the index on the
// cursor's cell, whatever a move computed.
void ClampCursor(SheetView& view) {
    const auto clamp = [](int value, int low, int high) {
        return value < low ? low : value > high ? high : value;
    };
    view.column = static_cast<std::int16_t>(clamp(view.column, 0, sheet.columns - 1));
    view.row = static_cast<std::int16_t>(clamp(view.row, 0, sheet.rows - 1));
    view.windowColumn = static_cast<std::int16_t>(clamp(view.windowColumn, 0, view.visibleColumns - 1));
    view.cursorY = static_cast<std::uint8_t>(
        clamp(view.cursorY, sheet.layout.areaTop, sheet.layout.areaTop + view.visibleRows - 1));
    SetIndex(view, view.column * sheet.rows + view.row);
}

CursorMove MoveUp(SheetView& view, const CursorBounds& b) {
    if (view.cursorY == sheet.layout.areaTop && view.row != 0) {
        SetTopLeft(view, view.topLeft - 1);
        SetIndex(view, view.index - 1);
        --view.row;
        return CursorMove::Scrolled;
    }
    if (view.row == 0 && view.column == 0) {
        return CursorMove::Stayed;
    }
    if (view.row == 0) {
        // Wrap to the bottom visible row of the previous column.
        CursorMove result = CursorMove::Moved;
        view.cursorY = static_cast<std::uint8_t>(b.bottomY);
        if (view.windowColumn > 0) {
            --view.windowColumn;
        } else {
            SetTopLeft(view, view.topLeft - b.rows);
            result = CursorMove::Scrolled;
        }
        --view.column;
        view.row = static_cast<std::int16_t>(view.visibleRows - 1);
        SetIndex(view, b.visBottom - b.rows);
        return result;
    }
    SetIndex(view, view.index - 1);
    --view.row;
    --view.cursorY;
    return CursorMove::Moved;
}

CursorMove MoveDown(SheetView& view, const CursorBounds& b) {
    if (view.cursorY == b.bottomY && view.row != b.rows - 1) {
        SetTopLeft(view, view.topLeft + 1);
        SetIndex(view, view.index + 1);
        ++view.row;
        return CursorMove::Scrolled;
    }
    if (view.index == view.cellCount - 1) {
        return CursorMove::Stayed;
    }
    if (view.row == b.rows - 1) {
        // Wrap to the top visible row of the next column.
        CursorMove result = CursorMove::Moved;
        view.cursorY = sheet.layout.areaTop;
        if (view.windowColumn < view.visibleColumns - 1) {
            ++view.windowColumn;
        } else {
            SetTopLeft(view, view.topLeft + b.rows);
            result = CursorMove::Scrolled;
        }
        ++view.column;
        view.row = static_cast<std::int16_t>(view.row + 1 - view.visibleRows);
        SetIndex(view, b.visTop + b.rows);
        return result;
    }
    SetIndex(view, view.index + 1);
    ++view.row;
    ++view.cursorY;
    return CursorMove::Moved;
}

CursorMove MoveLeft(SheetView& view, const CursorBounds& b) {
    if (view.windowColumn == 0 && view.column != 0) {
        SetTopLeft(view, view.topLeft - b.rows);
        SetIndex(view, view.index - b.rows);
        --view.column;
        return CursorMove::Scrolled;
    }
    if (view.index == 0) {
        return CursorMove::Stayed;
    }
    if (view.column == 0) {
        // Wrap to the rightmost visible column of the previous row.
        CursorMove result = CursorMove::Moved;
        view.windowColumn = static_cast<std::int16_t>(view.visibleColumns - 1);
        if (view.index > view.topLeft) {
            --view.cursorY;
        } else {
            SetTopLeft(view, view.topLeft - 1);
            result = CursorMove::Scrolled;
        }
        view.column = static_cast<std::int16_t>(view.visibleColumns - 1);
        --view.row;
        SetIndex(view, b.visRight - 1);
        return result;
    }
    SetIndex(view, view.index - b.rows);
    --view.column;
    --view.windowColumn;
    return CursorMove::Moved;
}

CursorMove MoveRight(SheetView& view, const CursorBounds& b) {
    if (view.windowColumn == view.visibleColumns - 1 && view.column != b.columns - 1) {
        SetTopLeft(view, view.topLeft + b.rows);
        SetIndex(view, view.index + b.rows);
        ++view.column;
        return CursorMove::Scrolled;
    }
    if (view.index == view.cellCount - 1) {
        return CursorMove::Stayed;
    }
    if (view.column == b.columns - 1) {
        // Wrap to the leftmost visible column of the next row.
        CursorMove result = CursorMove::Moved;
        view.windowColumn = 0;
        if (view.cursorY < b.bottomY) {
            ++view.cursorY;
        } else {
            SetTopLeft(view, view.topLeft + 1);
            result = CursorMove::Scrolled;
        }
        view.column = static_cast<std::int16_t>(view.column + 1 - view.visibleColumns);
        ++view.row;
        SetIndex(view, b.visLeft + 1);
        return result;
    }
    SetIndex(view, view.index + b.rows);
    ++view.column;
    ++view.windowColumn;
    return CursorMove::Moved;
}

CursorMove MoveHome(SheetView& view, const CursorBounds& b) {
    view.column = static_cast<std::int16_t>(view.column - view.windowColumn);
    view.windowColumn = 0;
    SetIndex(view, b.visLeft);
    return CursorMove::Moved;
}

CursorMove MoveEnd(SheetView& view, const CursorBounds& b) {
    view.column = static_cast<std::int16_t>(view.column + view.visibleColumns - view.windowColumn - 1);
    view.windowColumn = static_cast<std::int16_t>(view.visibleColumns - 1);
    SetIndex(view, b.visRight);
    return CursorMove::Moved;
}

// Window to row 0 of its leftmost column, cursor to row 0 of its column.
CursorMove MoveToTopRow(SheetView& view, const CursorBounds& b) {
    SetTopLeft(view, WindowLeftColumn(view) * b.rows);
    SetIndex(view, b.columnTop);
    view.row = 0;
    view.cursorY = sheet.layout.areaTop;
    return CursorMove::Scrolled;
}

// Window to the last page of its leftmost column, cursor to the last row.
CursorMove MoveToBottomRow(SheetView& view, const CursorBounds& b) {
    SetTopLeft(view, WindowLeftColumn(view) * b.rows + b.rows - view.visibleRows);
    SetIndex(view, b.columnBottom);
    view.row = static_cast<std::int16_t>(b.rows - 1);
    view.cursorY = static_cast<std::uint8_t>(b.bottomY);
    return CursorMove::Scrolled;
}

CursorMove MovePageUp(SheetView& view, const CursorBounds& b) {
    if (WindowTopRow(view) - view.visibleRows < 0) {
        return MoveToTopRow(view, b);
    }
    SetTopLeft(view, view.topLeft - view.visibleRows);
    SetIndex(view, view.index - view.visibleRows);
    view.row = static_cast<std::int16_t>(view.row - view.visibleRows);
    return CursorMove::Scrolled;
}

CursorMove MovePageDown(SheetView& view, const CursorBounds& b) {
    if (WindowTopRow(view) + 2 * view.visibleRows - 1 > b.rows - 1) {
        return MoveToBottomRow(view, b);
    }
    SetTopLeft(view, view.topLeft + view.visibleRows);
    SetIndex(view, view.index + view.visibleRows);
    view.row = static_cast<std::int16_t>(view.row + view.visibleRows);
    return CursorMove::Scrolled;
}

CursorMove MoveFirstColumn(SheetView& view, const CursorBounds& b) {
    SetTopLeft(view, b.visTop - b.columnTop);
    SetIndex(view, b.rowFirst);
    view.windowColumn = 0;
    view.column = 0;
    return CursorMove::Scrolled;
}

CursorMove MoveLastColumn(SheetView& view, const CursorBounds& b) {
    SetTopLeft(view, (b.columns - view.visibleColumns) * b.rows + WindowTopRow(view));
    SetIndex(view, b.rowLast);
    view.windowColumn = static_cast<std::int16_t>(view.visibleColumns - 1);
    view.column = static_cast<std::int16_t>(b.columns - 1);
    return CursorMove::Scrolled;
}

struct MoveEntry {
    ScanCode key;
    CursorMove (*move)(SheetView&, const CursorBounds&);
};

constexpr MoveEntry moveTable[] = {
    {.key = ScanCode::Up, .move = MoveUp},
    {.key = ScanCode::Down, .move = MoveDown},
    {.key = ScanCode::Left, .move = MoveLeft},
    {.key = ScanCode::Right, .move = MoveRight},
    {.key = ScanCode::Home, .move = MoveHome},
    {.key = ScanCode::End, .move = MoveEnd},
    {.key = ScanCode::PgUp, .move = MovePageUp},
    {.key = ScanCode::PgDn, .move = MovePageDown},
    {.key = ScanCode::CtrlHome, .move = MoveFirstColumn},
    {.key = ScanCode::CtrlEnd, .move = MoveLastColumn},
    {.key = ScanCode::CtrlPgUp, .move = MoveToTopRow},
    {.key = ScanCode::CtrlPgDn, .move = MoveToBottomRow},
};

}  // namespace

CursorMove MoveCursor(SheetView& view, int scanCode) {
    for (const MoveEntry& entry : moveTable) {
        if (static_cast<int>(entry.key) == scanCode) {
            const CursorMove result = entry.move(view, BoundsOf(view));
            ClampCursor(view);
            return result;
        }
    }
    return CursorMove::Unknown;
}

int ScrollToIndex(SheetView& view, int index, int topLeft) {
    const int rows = sheet.rows;
    const int columns = sheet.columns;
    const int visibleColumns = view.visibleColumns;
    const int visibleRows = view.visibleRows;
    const int column = index / rows;
    const int row = index % rows;
    view.column = static_cast<std::int16_t>(column);
    view.row = static_cast<std::int16_t>(row);

    bool visible = index >= topLeft && index <= topLeft + (visibleColumns - 1) * rows + visibleRows - 1;
    for (int i = 0; visible && i < visibleColumns; ++i) {
        if (topLeft + i * rows + visibleRows - 1 < index && index < topLeft + (i + 1) * rows) {
            visible = false;
        }
    }
    int result = topLeft;
    if (!visible) {
        result = index;
        if (result > (column + 1) * rows - visibleRows) {
            result = (column + 1) * rows - visibleRows;
        }
        if (result > (columns - visibleColumns + 1) * rows - 1) {
            result = (columns - visibleColumns) * rows + row;
            if (result > (columns - visibleColumns) * rows + rows - visibleRows) {
                result = (columns - visibleColumns) * rows + rows - visibleRows;
            }
        }
    }
    view.windowColumn = static_cast<std::int16_t>(column - result / rows);
    view.cursorY = static_cast<std::uint8_t>(sheet.layout.areaTop + row - result % rows);
    return result;
}

namespace {

constexpr int hiddenCursorStart = 32;  // a start line of 32 hides the text cursor
constexpr int hiddenCursorEnd = 1;
constexpr int inputCursorStart = 11;
constexpr int inputCursorEnd = 12;
constexpr int highestAnyKey = 254;  // the any-key marker does not cover 255

// Home state: cursor on A0 at the window's top-left corner.
void PutCursorHome(SheetView& view) {
    view.column = 0;
    view.row = 0;
    view.index = 0;
    view.topLeft = 0;
    view.windowColumn = 0;
    view.cursorY = sheet.layout.areaTop;
}

// Frame, inside, column layout and cells.
void DrawWholeWindow(SheetView& view) {
    DrawWindowFrame(view);
    ComputeColumnLayout(view);
    DrawCells(view);
}

// The parts every pass refreshes before it waits: cursor cell, marks, headers.
void DrawCursorSurroundings(SheetView& view) {
    if (view.interactive != 0) {
        view.cursorX = view.columnX[view.windowColumn];
        DrawCursorCell(view, colorScheme.cursorBackground);
    }
    DrawScrollMarks(view);
    DrawHeaders(view);
}

// An ordinary key: true when Navigate returns it, with resultKind set.
bool TakesOrdinaryKey(SheetView& view, int code) {
    if (code == KeyChar::Esc) {
        view.resultKind = ResultKind::AnyKey;
        return true;
    }
    if (view.acceptedKeys.ordinaryCount == keyListAllOrdinary) {
        view.resultKind = ResultKind::AnyKey;
        return code <= highestAnyKey;
    }
    if (AcceptsOrdinaryKey(view.acceptedKeys, code)) {
        view.resultKind = ResultKind::ListedOrdinary;
        return true;
    }
    return false;
}

// An extended key that is not the caller's: move the cursor, redrawing the cells
// only when the window scrolled.
void HandleSheetCursorKey(SheetView& view, int scanCode) {
    DrawCursorCell(view, colorScheme.gridBackground);
    switch (MoveCursor(view, scanCode)) {
        case CursorMove::Unknown:
            Beep();
            break;
        case CursorMove::Scrolled:
            DrawCells(view);
            break;
        case CursorMove::Stayed:
        case CursorMove::Moved:
            break;
    }
}

// The key loop; returns the key that ends it.
int WaitForSheetKey(SheetView& view) {
    for (;;) {
        DrawCursorSurroundings(view);
        if (view.interactive == 0) {
            return NavigateResult::DrawOnly;
        }
        DrawCellName(view);
        SetCursor(view.cursorX + sheet.cellWidth - 1, view.cursorY);
        const int code = ReadKey();
        if (code == 0) {
            const int scanCode = ReadKey();
            if (AcceptsExtendedKey(view.acceptedKeys, scanCode)) {
                view.resultKind = ResultKind::ListedExtended;
                return scanCode;
            }
            HandleSheetCursorKey(view, scanCode);
        } else if (TakesOrdinaryKey(view, code)) {
            return code;
        } else {
            Beep();
        }
    }
}

// Shows the text cursor again for whatever reads input next, also when a
// recovery exception leaves the navigation.
struct InputCursorOnExit {
    InputCursorOnExit() = default;
    InputCursorOnExit(const InputCursorOnExit&) = delete;
    InputCursorOnExit& operator=(const InputCursorOnExit&) = delete;
    ~InputCursorOnExit() { SetCursorShape(inputCursorStart, inputCursorEnd); }
};

void ClearSheetView() {
    SheetView& view = sheetView;
    PutCursorHome(view);
    if (view.state != ViewState::Home) {
        ShowCell(view, 0);
    }
}

}  // namespace

int Navigate(SheetView& view, const KeyList& keys) {
    ScreenStateGuard guard;
    InputCursorOnExit showCursor;
    SetCursorShape(hiddenCursorStart, hiddenCursorEnd);
    view.resultKind = ResultKind::AnyKey;
    if (view.state == ViewState::RedrawRequest) {
        SetTopLeft(view, ScrollToIndex(view, view.index, view.topLeft));
        view.cursorX = view.columnX[view.windowColumn];
        view.state = ViewState::Normal;
        DrawCells(view);
    } else if (view.state != ViewState::Normal) {
        if (view.state == ViewState::Home) {
            PutCursorHome(view);
            view.state = ViewState::Normal;
        }
        if (ParseKeyList(keys, view.acceptedKeys, keyCapacityNavigation) != Completion::Done) {
            return NavigateResult::BadKeyList;
        }
        view.cellCount = static_cast<std::int16_t>(sheet.columns * sheet.rows);
        DrawWholeWindow(view);
    }
    return WaitForSheetKey(view);
}

int CellInput(int x, int y, char* buffer, int firstCharacter) {
    ScreenStateGuard guard;
    SetCursorShape(inputCursorStart, inputCursorEnd);
    SetColors(colorScheme.menuForeground, colorScheme.menuBackground);
    if (sheet.alignment == Alignment::Right || sheet.alignment == Alignment::Centred) {
        // The alignment blanks are not edited.
        const std::size_t blanks = std::strspn(buffer, " ");
        std::memmove(buffer, buffer + blanks, std::strlen(buffer + blanks) + 1);
    }
    EditStartColumn = 1;
    if (firstCharacter != 0) {
        // The editor keeps at most cellInputLength characters anyway; cutting first
        // keeps the insertion inside the buffer.
        if (std::strlen(buffer) >= static_cast<std::size_t>(cellInputLength)) {
            buffer[cellInputLength - 1] = '\0';
        }
        InsertCharAt(buffer, 0, static_cast<char>(firstCharacter));
        EditStartColumn = 2;
    }
    const int right = sheet.layout.areaRight;
    const int result = LineEditor(x, y, right, std::span<char>(buffer, cellInputLength + 1), cellInputLength);
    SetColors(colorScheme.menuForeground, colorScheme.menuBackground);
    if (right >= x) {
        FillChar(x, y, ' ', right - x + 1);
    }
    EditStartColumn = 1;
    return result;
}

void ShowCell(SheetView& view, int index) {
    SetIndex(view, index);
    view.state = ViewState::RedrawRequest;
    view.interactive = 0;
    Navigate(view, KeyList{keyListEnd});
    view.interactive = 1;
}

void RequestRedraw() {
    // A pending home state redraws everything anyway.
    if (sheetView.state != ViewState::Home) {
        sheetView.state = ViewState::RedrawRequest;
    }
}

void InstallSheetViewHooks() {
    sheetViewHooks.requestRedraw = RequestRedraw;
    sheetViewHooks.clearView = ClearSheetView;
    sheetViewHooks.pollBreak = PollBreak;
}
