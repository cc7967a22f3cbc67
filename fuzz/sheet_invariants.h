// What every fuzz target that fills the sheet checks afterwards: extents cover
// every cell, formulaCount counts the formula cells, texts and the cell width stay
// within their limits. A broken rule aborts, which the fuzzer reports.
#pragma once

#include <cstdlib>
#include <cstring>

#include "sheet/sheet.h"

inline void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

inline void CheckSheetCells() {
    int formulas = 0;
    for (int index = 0; index < cellCount; ++index) {
        const Cell* cell = CellAt(index);
        if (cell == nullptr) {
            continue;
        }
        Require(index / sheetRows < sheet.usedColumns && index % sheetRows < sheet.usedRows);
        Require(cell->kind != CellKind::Empty);
        Require(std::strlen(cell->display) <= sheet.cellWidth);
        if (cell->kind == CellKind::Formula) {
            Require(std::strlen(cell->formula) <= static_cast<std::size_t>(cellInputLength));
            ++formulas;
        }
    }
    Require(formulas == sheet.formulaCount);
    Require(sheet.cellWidth >= minCellWidth && sheet.cellWidth <= maxCellWidth);
}
