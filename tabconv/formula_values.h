// The values of the formulas of a freshly imported sheet, which has no earlier
// values to keep: every formula gets the value it has once the formulas it names
// have theirs, whatever their places in the grid.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A formula cell (grid index) that has no value, and why (UTF-8).
struct FormulaWithoutValue {
    int index = 0;
    std::string why;
};

// Computes every formula cell of the sheet in the order of its references, again
// until nothing changes (a few passes at most); the display text of each one with
// a value is written, fitted and aligned. Returns those without a value: one that
// depends on itself, one that names a cell showing no number, one the evaluator
// refuses (its message).
std::vector<FormulaWithoutValue> SettleFormulas();

// The evaluator's message of error n in UTF-8 ("Fehler n" where it has none).
std::string ErrorMessage(int error);

// A calculation's result with the sheet's number format: 0 with the display text,
// a returned error number, or a raised one as its negative.
int EvaluateNumber(std::string_view text, std::string& display);
