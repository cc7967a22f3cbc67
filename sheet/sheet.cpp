// The one sheet, its view hooks and the slot look-up. Columns and rows are 0-based;
// the grid index runs column by column (column x 126 + row).
#include "sheet/sheet.h"

Sheet sheet;
SheetViewHooks sheetViewHooks;

Cell* CellAt(int index) {
    if (index < 0 || index >= cellCount) {
        return nullptr;
    }
    return sheet.slots[index];
}

CellKind KindAt(int index) {
    const Cell* cell = CellAt(index);
    return cell == nullptr ? CellKind::Empty : cell->kind;
}
