// Recalculation of all formula cells in grid order (index = column x 126 + row).
// A formula is compiled on its first recalculation and then computed from the
// numbers its cells' display texts read as; whatever that run cannot decide goes the
// text path.
#include "recalc.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "compiled_formula.h"
#include "cp437.h"
#include "evaluator.h"
#include "formula_check.h"
#include "functions.h"
#include "message_line.h"
#include "screen.h"
#include "sheet.h"

namespace {

constexpr auto recalcNotice = "Recalculation..."_cp437;

// Both buffers are the recalculation's own; the main loop's entry buffers stay
// untouched. The work text grows as references are replaced by display texts.
struct RecalcBuffers {
    std::string work;
    char fitted[numberTextCapacity];
};

// Whether display holds text, whose zero stands at length. Byte by byte: the text
// was just written, and a wide load of it would wait for those writes.
bool SameText(const char* display, const char* text, std::size_t length) {
    for (std::size_t i = 0; i <= length; ++i) {
        if (display[i] != text[i]) {
            return false;
        }
    }
    return true;
}

// Puts a result into the cell as its display text: fitted to the cell width (the
// "*" fill where no text of the width reads as the number) and aligned. Only a text
// wider than the cell needs the fitting, and the cell's text is written only when
// it changes.
void StoreResult(Cell& cell, const NumberText& number, RecalcBuffers& buffers) {
    char* const text = buffers.fitted;
    std::size_t length = std::min<std::size_t>(number.length, numberTextCapacity - 1);
    std::memcpy(text, number.chars.data(), length);
    text[length] = '\0';
    if (length > sheet.cellWidth) {
        if (FitNumberText(text, sheet.cellWidth, sizeof buffers.fitted) == 0) {
            FillNoNumber(text, sheet.cellWidth);
        }
        length = std::strlen(text);
    }
    if (length > 0) {
        length = AlignText(text, length);
    }
    if (!SameText(cell.display, text, length)) {
        std::memcpy(cell.display, text, length + 1);
        DisplayChanged(cell);
    }
    sheet.modified = 1;
}

// The result of the text path: references replaced by display texts, the text
// checked and evaluated. False when that fails.
bool TextPathResult(const Cell& cell, RecalcBuffers& buffers, NumberText& result) {
    buffers.work.assign(cell.formula);
    if (SubstituteReferences(buffers.work) <= 0) {
        return false;
    }
    return EvaluateFormula(buffers.work, result) == 0;
}

// The formula's compiled form, made the first time it is needed; nullptr when there
// is no memory for it (the text path then decides).
const std::uint8_t* CompiledForm(Cell& cell) {
    if (const std::uint8_t* compiled = CompiledFormulaOf(cell)) {
        return compiled;
    }
    std::uint8_t compiled[compiledFormulaCapacity];
    const std::size_t size = CompileFormula({cell.formula, cell.formulaLength}, compiled);
    AttachCompiledFormula(cell, std::span<const std::uint8_t>(compiled, size));
    return CompiledFormulaOf(cell);
}

// Evaluates one formula cell into its display text; a failed check or evaluation
// leaves the cell as it was.
void RecalculateCell(int index, RecalcBuffers& buffers) {
    Cell* cell = sheet.slots[index];
    if (cell == nullptr || cell->kind != CellKind::Formula) {
        return;
    }
    try {
        NumberText result;
        double value = 0;
        if (RunCompiledFormula(CompiledForm(*cell), value)) {
            result = FormatNumber(value, NumberMode::Sheet);
        } else if (!TextPathResult(*cell, buffers, result)) {
            return;
        }
        StoreResult(*cell, result, buffers);
    } catch (const FormulaAbort&) {
        return;
    }
}

}  // namespace

void RecalculateCells() {
    RecalcBuffers buffers;
    // Room for a formula whose references all became long texts, reserved once.
    buffers.work.reserve(cellInputLength * cellInputLength / 2);
    for (int column = 0; column < sheet.usedColumns; ++column) {
        for (int row = 0; row < sheet.usedRows; ++row) {
            PollBreak();
            RecalculateCell(GridIndex(column, row), buffers);
        }
    }
}

void Recalculate() {
    const ScreenLayout& layout = sheet.layout;
    const int messageRow = layout.bottomBottom - 1;
    MessageLine(layout.bottomLeft, messageRow, layout.bottomRight, recalcNotice, MessageMode::Notice);
    RecalculateCells();
    MessageLine(layout.bottomLeft, messageRow, layout.bottomRight, "", MessageMode::RemoveNotice);
    if (sheetViewHooks.requestRedraw != nullptr) {
        sheetViewHooks.requestRedraw();
    }
}
