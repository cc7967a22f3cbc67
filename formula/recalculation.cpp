// Recalculation of all formula cells in grid order (index = column x 126 + row).
// A formula is compiled on its first recalculation and then computed from the
// numbers its cells' display texts read as; whatever that run cannot decide goes the
// text path.
#include "formula/recalculation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "formula/compiled_formula.h"
#include "formula/evaluator.h"
#include "formula/formula_check.h"
#include "formula/functions.h"
#include "formula/messages.h"
#include "platform/results.h"
#include "sheet/sheet.h"

namespace {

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

// What the text of a computed number depends on besides the number.
struct DisplaySettings {
    NumberFormat format;
    std::uint8_t width = 0;
    Alignment alignment = Alignment::Left;
};

// The settings of the last recalculation: the texts it marked as written from
// their values hold for these.
DisplaySettings lastSettings;

bool SameSettings(const DisplaySettings& a, const DisplaySettings& b) {
    return std::memcmp(&a.format, &b.format, sizeof a.format) == 0 && a.width == b.width &&
           a.alignment == b.alignment;
}

// Forgets the texts written from their values when the settings changed since
// the last recalculation.
void CheckDisplaySettings() {
    const DisplaySettings now{
        .format = sheet.numberFormat, .width = sheet.cellWidth, .alignment = sheet.alignment};
    if (!SameSettings(now, lastSettings)) {
        ForgetWrittenValues();
        lastSettings = now;
    }
}

// Whether the number text reads as exactly value: a whole number below 10^15
// written with all its digits (no exponent).
bool ReadsAsValue(const NumberText& number, double value) {
    return value == std::trunc(value) && std::fabs(value) < 1E15 &&
           std::memchr(number.chars.data(), 'E', number.length) == nullptr;
}

// Puts a result into the cell as its display text: fitted to the cell width (the
// "*" fill where no text of the width reads as the number) and aligned. A left-
// aligned text that fits is the number text itself; only a text wider than the
// cell needs the fitting, and the cell's text is written only when it changes.
// computed points to the number the result was written from, when known.
void StoreResult(Cell& cell, const NumberText& number, RecalcBuffers& buffers, const double* computed) {
    const char* text = number.chars.data();
    std::size_t length = number.length;
    const bool fits = length <= sheet.cellWidth;
    if (!fits || sheet.alignment != Alignment::Left) {
        char* const fitted = buffers.fitted;
        length = std::min<std::size_t>(length, numberTextCapacity - 1);
        std::memcpy(fitted, text, length);
        fitted[length] = '\0';
        if (!fits) {
            if (FitNumberText(fitted, sheet.cellWidth, sizeof buffers.fitted) == Completion::NotDone) {
                FillNoNumber(fitted, sheet.cellWidth);
            }
            length = std::strlen(fitted);
        }
        if (length > 0) {
            length = AlignText(fitted, length);
        }
        text = fitted;
    }
    if (!SameText(cell.display, text, length)) {
        std::memcpy(cell.display, text, length + 1);
        DisplayChanged(cell);
    }
    if (computed != nullptr && fits && ReadsAsValue(number, *computed)) {
        DisplayWrittenFromValue(cell, *computed + 0.0, length);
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
    return EvaluateFormula(buffers.work, result) == ErrorNumber::None;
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
        double value = 0;
        if (RunCompiledFormula(CompiledForm(*cell), value)) {
            // A text written from this very value stays as it is ("+ 0.0": a
            // negative zero is written, and reads, as 0).
            value += 0.0;
            if (!ShowsWrittenValue(*cell, value)) {
                StoreResult(*cell, FormatNumber(value, NumberMode::Sheet), buffers, &value);
            }
            sheet.modified = 1;
            return;
        }
        NumberText result;
        if (TextPathResult(*cell, buffers, result)) {
            StoreResult(*cell, result, buffers, nullptr);
        }
    } catch (const FormulaAbort&) {
        return;
    }
}

}  // namespace

void RecalculateCells() {
    CheckDisplaySettings();
    RecalcBuffers buffers;
    // Room for a formula whose references all became long texts, reserved once.
    buffers.work.reserve(cellInputLength * cellInputLength / 2);
    // A break is looked for once per column: at most 126 cells apart.
    for (int column = 0; column < sheet.usedColumns; ++column) {
        PollSheetBreak();
        for (int row = 0; row < sheet.usedRows; ++row) {
            RecalculateCell(GridIndex(column, row), buffers);
        }
    }
}
