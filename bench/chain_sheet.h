// The chain sheet of the measurements: 126 x 126 cells, A0 the number 1, every
// other cell of column A the cell above + 1, every other cell its left neighbour
// + 1 (15875 formulas). Columns and rows are 0-based, as in the sheet.
#pragma once

#include <string>

#include "sheet/sheet.h"
#include "sheet_view/recalc.h"

// The formula of a cell of the chain sheet; empty for A0, which holds a number.
inline std::string ChainFormula(int column, int row) {
    if (column == 0) {
        return row == 0 ? std::string() : CellName(0, row - 1) + "+1";
    }
    return CellName(column - 1, row) + "+1";
}

// Fills the first `columns` columns (all 126 rows) with the chain sheet and computes
// it, so that every pass after it writes the same texts.
inline void FillChainSheet(int columns) {
    ResetSheet();
    for (int column = 0; column < columns; ++column) {
        for (int row = 0; row < sheetRows; ++row) {
            const std::string formula = ChainFormula(column, row);
            if (formula.empty()) {
                CreateCell(GridIndex(column, row), CellKind::Value, "1", nullptr);
            } else {
                CreateCell(GridIndex(column, row), CellKind::Formula, "0", formula.c_str());
            }
        }
    }
    sheet.usedColumns = static_cast<std::int16_t>(columns);
    sheet.usedRows = sheetRows;
    Recalculate();
}

// The whole chain sheet.
inline void FillChainSheet() { FillChainSheet(sheetColumns); }
