// Fuzzes the two calculation paths of the recalculation against each other. The
// first byte picks the integer digits of the number format (its value modulo 10)
// and the angle mode (its tens modulo 3), then come lines: the
// display texts of A0, A1, B0, B1, C0 and C1 (a line starting with "#" makes a text
// cell, "~" leaves the slot empty), and the last line is the formula. Whenever the
// compiled path decides, the text path must give the same number text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sheet/sheet.h"
#include "tests/support/formula_paths.h"

namespace {

constexpr int cellLines = 6;

void PutCell(int line, std::string_view text) {
    const int index = GridIndex(line / 2, line % 2);
    if (!text.empty() && text[0] == '~') {
        FreeCell(index);
        return;
    }
    const bool isText = !text.empty() && text[0] == '#';
    const std::string display(text.substr(0, cellInputLength));
    CreateCell(index, isText ? CellKind::Text : CellKind::Value, display.c_str(), nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 1024) {
        return 0;
    }
    ResetSheet();
    sheet.usedColumns = 126;
    sheet.usedRows = 126;
    sheet.numberFormat.intDigits = static_cast<std::int16_t>(data[0] % 10 + 1);
    sheet.angleMode = static_cast<AngleMode>(data[0] / 10 % 3);
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (int line = 0; line < cellLines; ++line) {
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) {
            break;
        }
        PutCell(line, rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    if (!CompareFormulaPaths(rest).Agrees()) {
        std::abort();
    }
    return 0;
}
