// Recalculation of all formula cells in grid order (index = column x 126 + row).
#include "recalc.h"

#include <cstring>
#include <string>
#include <string_view>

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
    NumberText result;
    char fitted[numberTextCapacity];
};

// Evaluates one formula cell into its display text; a failed check or evaluation
// leaves the cell as it was.
void RecalculateCell(int index, RecalcBuffers& buffers) {
    Cell* cell = sheet.slots[index];
    if (cell == nullptr || cell->kind != CellKind::Formula) {
        return;
    }
    buffers.work.assign(cell->formula);
    if (SubstituteReferences(buffers.work) <= 0) {
        return;
    }
    try {
        if (EvaluateFormula(buffers.work, buffers.result) != 0) {
            return;
        }
    } catch (const FormulaAbort&) {
        return;
    }
    const std::string_view result = buffers.result.View().substr(0, numberTextCapacity - 1);
    std::memcpy(buffers.fitted, result.data(), result.size());
    buffers.fitted[result.size()] = '\0';
    if (FitNumberText(buffers.fitted, sheet.cellWidth, sizeof buffers.fitted) == 0) {
        FillNoNumber(buffers.fitted, sheet.cellWidth);
    }
    std::strcpy(cell->display, buffers.fitted);
    ApplyAlignment(index, AlignScope::OneCell);
    sheet.modified = 1;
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
