// Cells by the names the screen shows, for the sheet tests: columns A ... Z, then
// AA ... DV, rows from 0, so "A0" is the top-left cell and "AA5" column 26, row 5.
// Puts a cell the two ways the model stores one, and reads back its display text
// and formula. Texts are the cell's own bytes, code page 437 (Utf8ToCp437 for
// umlauts written in UTF-8).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "platform/results.h"
#include "sheet/sheet.h"

// The grid index of a cell name; anything else fails the test and gives slot 0.
inline int CellIndex(std::string_view name) {
    std::size_t at = 0;
    int column = 0;  // the letters as a number with digits A = 1 ... Z = 26
    while (at < name.size() && at < 2 && name[at] >= 'A' && name[at] <= 'Z') {
        column = column * 26 + (name[at] - 'A' + 1);
        ++at;
    }
    int row = 0;
    const std::size_t digitsFrom = at;
    while (at < name.size() && name[at] >= '0' && name[at] <= '9' && row < sheetRows) {
        row = row * 10 + (name[at] - '0');
        ++at;
    }
    if (digitsFrom == 0 || at == digitsFrom || at != name.size() || column > sheetColumns ||
        row >= sheetRows) {
        ADD_FAILURE() << "\"" << name << "\" names no cell";
        return 0;
    }
    return GridIndex(column - 1, row);
}

// Puts a cell as a typed entry leaves it (StoreCell): a number fitted to the
// cell width, a text cut to it, aligned, the extents grown, the sheet changed.
inline void PutEntry(int index, CellKind kind, std::string_view display, const char* formula = nullptr) {
    char buffer[numberTextCapacity] = {};
    ASSERT_LT(display.size(), sizeof buffer) << CellName(RefOfIndex(index).column, RefOfIndex(index).row);
    std::memcpy(buffer, display.data(), display.size());
    ASSERT_EQ(StoreCell(index, buffer, formula, kind), Completion::Done)
        << CellName(RefOfIndex(index).column, RefOfIndex(index).row);
}
inline void PutEntry(std::string_view name, CellKind kind, std::string_view display,
                     const char* formula = nullptr) {
    PutEntry(CellIndex(name), kind, display, formula);
}

// Puts a cell with exactly this display text, as a sheet file holds it
// (CreateCell: no fitting, cutting or alignment), and grows the extents to it as
// typing would. The sheet's changed mark is left as it was.
inline void PutCell(int index, CellKind kind, std::string_view display, const char* formula = nullptr) {
    const std::string text(display);
    const CellRef ref = RefOfIndex(index);
    ASSERT_EQ(CreateCell(index, kind, text.c_str(), formula), Completion::Done)
        << CellName(ref.column, ref.row);
    sheet.usedColumns = std::max<std::int16_t>(sheet.usedColumns, static_cast<std::int16_t>(ref.column + 1));
    sheet.usedRows = std::max<std::int16_t>(sheet.usedRows, static_cast<std::int16_t>(ref.row + 1));
}
inline void PutCell(std::string_view name, CellKind kind, std::string_view display,
                    const char* formula = nullptr) {
    PutCell(CellIndex(name), kind, display, formula);
}
inline void PutText(int index, std::string_view text) { PutCell(index, CellKind::Text, text); }
inline void PutText(std::string_view name, std::string_view text) { PutCell(name, CellKind::Text, text); }

// The cell's display text as stored, blanks of the alignment included;
// "<empty>" for an empty slot.
inline std::string Display(int index) {
    const Cell* cell = CellAt(index);
    return cell == nullptr ? "<empty>" : std::string(cell->display);
}
inline std::string Display(std::string_view name) { return Display(CellIndex(name)); }

// The cell's formula as typed; "<none>" for an empty slot or a cell without one.
inline std::string Formula(std::string_view name) {
    const Cell* cell = CellAt(CellIndex(name));
    return cell == nullptr || cell->formula == nullptr ? "<none>" : std::string(cell->formula);
}
