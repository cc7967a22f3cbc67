// Fuzzes the calculation of typed formulas: the first byte picks the angle mode,
// the rest is the text. Up to 76 bytes it goes through the reference replacement
// first, as typed input does; longer texts (up to 349) go straight to the check.
// Every outcome must be a result of at most 23 characters or an error 2 to 35.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "formula/evaluator.h"
#include "formula/formula_check.h"
#include "sheet/sheet.h"

namespace {

void SetUpSheet() {
    ResetSheet();
    ResetFormulaWork();
    const struct {
        int column;
        int row;
        CellKind kind;
        const char* display;
    } cells[] = {
        {0, 0, CellKind::Value, "3"},
        {0, 1, CellKind::Value, "     -2.5"},
        {1, 1, CellKind::Formula, "1.00000E+005"},
        {2, 2, CellKind::Text, "Summe"},
        {15, 1, CellKind::Value, "0.5"},
        {125, 125, CellKind::Value, "1E-5"},
    };
    for (const auto& cell : cells) {
        CreateCell(GridIndex(cell.column, cell.row), cell.kind, cell.display, "A0+1");
    }
    sheet.usedColumns = 126;
    sheet.usedRows = 126;
}

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > workTextCapacity + 1) {
        return 0;
    }
    if (sheet.usedRows == 0) {
        SetUpSheet();
    }
    sheet.angleMode = static_cast<AngleMode>(data[0] % 3);
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (text.size() <= cellInputLength) {
        const int count = SubstituteReferences(text);
        Check(count >= -1);
        if (count < 0) {
            return 0;
        }
    }
    try {
        NumberText result;
        const int error = EvaluateFormula(text, result);
        Check(error == 0 ? result.length <= 23 && std::strlen(result.chars.data()) == result.length
                         : error >= 2 && error <= 35);
    } catch (const FormulaAbort& abort) {
        Check(abort.number >= 2 && abort.number <= 35);
    }
    return 0;
}
