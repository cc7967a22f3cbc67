// The used extents of the sheet: grown by a stored cell, shrunk after a deleted one.
#include "sheet/extents.h"

#include <algorithm>

namespace {

// Looks across the full sheet width, so a cell beyond the used columns still keeps its row in use.
bool RowHoldsCell(int row) {
    for (int column = 0; column < sheetColumns; ++column) {
        if (sheet.slots[GridIndex(column, row)] != nullptr) {
            return true;
        }
    }
    return false;
}

bool ColumnHoldsCell(int column) {
    for (int row = 0; row < sheetRows; ++row) {
        if (sheet.slots[GridIndex(column, row)] != nullptr) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Extents are counts, not last positions: a cell at column 3, row 7 raises them to at least 4 and
// 8. They never shrink here.
void GrowExtents(CellRef ref) {
    sheet.usedColumns = std::max<std::int16_t>(sheet.usedColumns, static_cast<std::int16_t>(ref.column + 1));
    sheet.usedRows = std::max<std::int16_t>(sheet.usedRows, static_cast<std::int16_t>(ref.row + 1));
}

void ShrinkExtents() {
    if (sheet.usedRows == 0 || sheet.usedColumns == 0) {
        return;
    }
    // Walks back from the last used row: with 9 rows used and the lowest remaining cell in row 4,
    // usedRows becomes 5.
    for (int row = sheet.usedRows - 1; row >= 0; --row) {
        if (RowHoldsCell(row)) {
            sheet.usedRows = static_cast<std::int16_t>(row + 1);
            break;
        }
    }
    for (int column = sheet.usedColumns - 1; column >= 0; --column) {
        if (ColumnHoldsCell(column)) {
            sheet.usedColumns = static_cast<std::int16_t>(column + 1);
            return;
        }
    }
    sheet.usedRows = 0;
    sheet.usedColumns = 0;
}

// The corner of the used area, whose slot may itself be empty. With extents of 0 both positions
// are -1, which is no cell.
int LastUsedIndex() { return GridIndex(sheet.usedColumns - 1, sheet.usedRows - 1); }
