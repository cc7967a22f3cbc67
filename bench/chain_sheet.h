// The chain sheet of the measurements: 126 x 126 cells, A0 the number 1, every
// other cell of column A the cell above + 1, every other cell its left neighbour
// + 1 (15875 formulas). Columns and rows are 0-based, as in the sheet.
#pragma once

#include <string>

#include "recalc.h"
#include "sheet.h"

// The formula of a cell of the chain sheet; empty for A0, which holds a number.
inline std::string ChainFormula(int column, int row) {
    if (column == 0) {
        return row == 0 ? std::string() : CellName(0, row - 1) + "+1";
    }
    return CellName(column - 1, row) + "+1";
}

// Fills the sheet with the chain sheet and computes it.
inline void FillChainSheet() {
    ResetSheet();
    for (int column = 0; column < sheetColumns; ++column) {
        for (int row = 0; row < sheetRows; ++row) {
            const std::string formula = ChainFormula(column, row);
            if (formula.empty()) {
                CreateCell(GridIndex(column, row), CellKind::Value, "1", nullptr);
            } else {
                CreateCell(GridIndex(column, row), CellKind::Formula, "0", formula.c_str());
            }
        }
    }
    sheet.usedColumns = sheetColumns;
    sheet.usedRows = sheetRows;
    Recalculate();
}
