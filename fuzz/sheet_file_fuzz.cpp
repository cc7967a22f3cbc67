// Feeds arbitrary bytes to the sheet file reader and checks that the sheet it
// leaves behind is consistent: extents cover every cell, formulaCount counts the
// formula cells, settings and texts stay within their limits.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "fuzz/sheet_invariants.h"
#include "sheet/sheet.h"
#include "sheet_file/sheet_file.h"

namespace {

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
    CheckSheetCells();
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
