// The values of imported formulas: each formula computed after the formulas it
// names (found through the references the formula engine reads), with the display
// texts of the cells as they stand, and written as the recalculation writes them.
#include "tabconv/formula_values.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "formula/evaluator.h"
#include "formula/formula_check.h"
#include "formula/messages.h"
#include "platform/cp437.h"
#include "platform/results.h"
#include "sheet/sheet.h"

namespace {

// Passes over the formulas in the order of their references; the first one settles
// them, the next one confirms that nothing changes.
constexpr int maxFormulaPasses = 4;

// The formula cells a formula names.
std::vector<int> NamedFormulas(const Cell& cell) {
    std::vector<int> named;
    std::string text = cell.formula;
    ReplaceNamedCells(text, [&](CellRef ref, std::string_view&) {
        if (KindAt(GridIndex(ref)) == CellKind::Formula) {
            named.push_back(GridIndex(ref));
        }
        return true;
    });
    return named;
}

// The formula cells in an order where each one comes after the formulas it names
// (grid order among equals); those that depend on themselves, or on such a cell,
// come last and are marked in `circular`.
std::vector<int> FormulaOrder(std::vector<bool>& circular) {
    std::vector<std::vector<int>> users(cellCount);
    std::vector<int> waiting(cellCount, 0);
    std::vector<int> order;
    for (int index = 0; index < cellCount; ++index) {
        if (KindAt(index) == CellKind::Formula) {
            for (const int named : NamedFormulas(*CellAt(index))) {
                users[static_cast<std::size_t>(named)].push_back(index);
                ++waiting[static_cast<std::size_t>(index)];
            }
        }
    }
    for (int index = 0; index < cellCount; ++index) {
        if (KindAt(index) == CellKind::Formula && waiting[static_cast<std::size_t>(index)] == 0) {
            order.push_back(index);
        }
    }
    for (std::size_t next = 0; next < order.size(); ++next) {
        for (const int user : users[static_cast<std::size_t>(order[next])]) {
            if (--waiting[static_cast<std::size_t>(user)] == 0) {
                order.push_back(user);
            }
        }
    }
    circular.assign(cellCount, false);
    for (int index = 0; index < cellCount; ++index) {
        if (waiting[static_cast<std::size_t>(index)] > 0) {
            circular[static_cast<std::size_t>(index)] = true;
            order.push_back(index);
        }
    }
    return order;
}

// Writes a result into the cell as the recalculation does: fitted (the "*" fill
// where no text of the width reads as it) and aligned. True when the text changed.
bool PutResult(Cell& cell, std::string_view result) {
    char text[numberTextCapacity] = {};
    result.copy(text, std::min<std::size_t>(result.size(), numberTextCapacity - 1));
    std::size_t length = std::strlen(text);
    if (length > sheet.cellWidth) {
        if (FitNumberText(text, sheet.cellWidth, sizeof text) == Completion::NotDone) {
            FillNoNumber(text, sheet.cellWidth);
        }
        length = std::strlen(text);
    }
    if (length > 0) {
        length = AlignText(text, length);
    }
    if (std::strcmp(cell.display, text) == 0) {
        return false;
    }
    std::memcpy(cell.display, text, length + 1);
    DisplayChanged(cell);
    return true;
}

// Why a formula has no value: a named cell that shows no number, or the
// evaluator's message. Empty when it has one (then `result` holds it).
std::string EvaluateCell(const Cell& cell, std::string& result) {
    std::string work = cell.formula;
    std::string why;
    SubstituteReferences(work);
    std::string listed = cell.formula;
    ReplaceNamedCells(listed, [&](CellRef ref, std::string_view&) {
        const Cell* named = CellAt(GridIndex(ref));
        if (named == nullptr) {
            why = "nennt die leere Zelle " + CellName(ref.column, ref.row);
        } else if (named->kind == CellKind::Text || !IsNumericText(named->display)) {
            why = "nennt " + CellName(ref.column, ref.row) + ", das keine Zahl zeigt";
        }
        return why.empty();
    });
    if (!why.empty()) {
        return why;
    }
    const int error = EvaluateNumber(work, result);
    return error == ErrorNumber::None ? std::string() : ErrorMessage(std::abs(error));
}

}  // namespace

std::string ErrorMessage(int error) {
    // The one raised number whose own text is empty.
    if (error == ErrorNumber::BitOperand) {
        return "bitweiser Operator (& | !) ohne Zahl davor";
    }
    const std::string text = Cp437ToUtf8(ErrorText(error));
    return text.empty() || text == " " ? "Fehler " + std::to_string(error) : text;
}

// The value a typed number gets: its text evaluated with the sheet's number format.
// Returns 0 with the display text, a returned error number (the text is then no
// number) or a raised one as its negative.
int EvaluateNumber(std::string_view text, std::string& display) {
    NumberText result;
    try {
        if (const int error = EvaluateFormula(text, result); error != ErrorNumber::None) {
            return error;
        }
    } catch (const FormulaAbort& abort) {
        return -abort.number;
    }
    display.assign(result.View());
    return ErrorNumber::None;
}

std::vector<FormulaWithoutValue> SettleFormulas() {
    if (sheet.formulaCount == 0) {
        return {};
    }
    std::vector<bool> circular;
    const std::vector<int> order = FormulaOrder(circular);
    std::vector<FormulaWithoutValue> failed;
    for (int pass = 0; pass < maxFormulaPasses; ++pass) {
        bool changed = false;
        failed.clear();
        for (const int index : order) {
            Cell& cell = *CellAt(index);
            std::string result;
            std::string why = circular[static_cast<std::size_t>(index)] ? "hängt von sich selbst ab"
                                                                        : EvaluateCell(cell, result);
            if (why.empty()) {
                changed = PutResult(cell, result) || changed;
            } else {
                failed.push_back({index, std::move(why)});
            }
        }
        if (!changed) {
            break;
        }
    }
    return failed;
}
