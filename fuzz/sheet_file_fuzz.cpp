// Feeds arbitrary bytes to the sheet file reader and checks that the sheet it
// leaves behind is consistent: extents cover every cell, formulaCount counts the
// formula cells, settings and texts stay within their limits.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "sheet.h"
#include "sheet_file.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool IsBuiltPattern(const char* pattern, const char* type) {
    const std::size_t length = strnlen(pattern, sizeof(NumberFormat::fixedPattern));
    Require(length < sizeof(NumberFormat::fixedPattern));
    const std::string text(pattern, length);
    for (int decimals = 0; decimals <= 10; ++decimals) {
        const std::string digits = std::to_string(decimals);
        if (text == "%." + digits + type || (decimals < 10 && text == "%.0" + digits + type)) {
            return true;
        }
    }
    return false;
}

void CheckSheet() {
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
            Require(std::strlen(cell->formula) <= 76);
            ++formulas;
        }
    }
    Require(formulas == sheet.formulaCount);
    Require(sheet.cellWidth >= minCellWidth && sheet.cellWidth <= maxCellWidth);
    Require(IsBuiltPattern(sheet.numberFormat.fixedPattern, "lf"));
    Require(IsBuiltPattern(sheet.numberFormat.expPattern, "E"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ResetSheet();
    const int result = LoadSheetBytes(std::span<const std::uint8_t>(data, size));
    Require(result >= -3 && result <= 1 && result != 0);
    CheckSheet();
    ResetSheet();
    return 0;
}
