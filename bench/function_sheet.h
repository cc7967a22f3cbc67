// The function sheet of the measurements: 126 x 126 cells, A0 the number 1, every
// other cell a formula of up to 76 characters summing functions of its left and
// upper neighbours (a cell of the top row or of column A takes the one neighbour
// it has for both). The same sheet in sc's file language.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "sheet/sheet.h"
#include "sheet_view/recalc.h"

// One term of a formula: its function calls as typed here and in sc's language,
// and which neighbour it names ('L' left, 'U' up).
struct FunctionTerm {
    std::string_view ours;
    std::string_view peer;
    char neighbour;
};

inline constexpr std::array<FunctionTerm, 8> functionTerms = {{
    {.ours = "SIN(#)", .peer = "@sin(#)", .neighbour = 'L'},
    {.ours = "COS(#)", .peer = "@cos(#)", .neighbour = 'U'},
    {.ours = "SQR(ABS(#))", .peer = "@sqrt(@abs(#))", .neighbour = 'L'},
    {.ours = "LN(1+ABS(#))", .peer = "@ln(1+@abs(#))", .neighbour = 'U'},
    {.ours = "ATN(#)", .peer = "@atan(#)", .neighbour = 'L'},
    {.ours = "EXP(SIN(#))", .peer = "@exp(@sin(#))", .neighbour = 'U'},
    {.ours = "LOG(1+ABS(#))", .peer = "@log(1+@abs(#))", .neighbour = 'L'},
    {.ours = "ABS(#)/9", .peer = "@abs(#)/9", .neighbour = 'U'},
}};

// The term with its neighbour's name in place of "#".
inline std::string FunctionTermText(std::string_view pattern, const std::string& name) {
    std::string text(pattern);
    text.replace(text.find('#'), 1, name);
    return text;
}

// The formula of a cell in our language (peer false) or sc's; empty for A0. Terms
// are taken in turn, starting at a place that moves from cell to cell, as long as
// our formula stays within 76 characters.
inline std::string FunctionFormula(int column, int row, bool peer) {
    if (column == 0 && row == 0) {
        return {};
    }
    const std::string left = column > 0 ? CellName(column - 1, row) : CellName(column, row - 1);
    const std::string up = row > 0 ? CellName(column, row - 1) : left;
    std::string ours;
    std::string theirs;
    for (std::size_t n = 0; n < functionTerms.size(); ++n) {
        const FunctionTerm& term =
            functionTerms[(static_cast<std::size_t>(column + row) + n) % functionTerms.size()];
        const std::string& name = term.neighbour == 'L' ? left : up;
        const std::string next = FunctionTermText(term.ours, name);
        if (ours.size() + next.size() + (ours.empty() ? 0 : 1) > static_cast<std::size_t>(cellInputLength)) {
            break;
        }
        ours += (ours.empty() ? "" : "+") + next;
        theirs += (theirs.empty() ? "" : "+") + FunctionTermText(term.peer, name);
    }
    return peer ? theirs : ours;
}

// Fills the whole grid with the function sheet and computes it once.
inline void FillFunctionSheet() {
    ResetSheet();
    for (int column = 0; column < sheetColumns; ++column) {
        for (int row = 0; row < sheetRows; ++row) {
            const std::string formula = FunctionFormula(column, row, false);
            if (formula.empty()) {
                CreateCell(GridIndex(column, row), CellKind::Value, "1", nullptr);
            } else {
                CreateCell(GridIndex(column, row), CellKind::Formula, "0", formula.c_str());
            }
        }
    }
    sheet.usedColumns = sheetColumns;
    sheet.usedRows = sheetRows;
    Recalculate();
}

// The function sheet as sc's "let" commands.
inline std::string ScFunctionSheet() {
    std::string text;
    for (int column = 0; column < sheetColumns; ++column) {
        for (int row = 0; row < sheetRows; ++row) {
            const std::string formula = FunctionFormula(column, row, true);
            text += "let " + CellName(column, row) + " = " + (formula.empty() ? "1" : formula) + "\n";
        }
    }
    return text;
}
