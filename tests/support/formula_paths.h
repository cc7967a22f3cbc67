// Runs one formula through both calculation paths of the recalculation and tells
// whether they disagree: the compiled form run on the numbers the display texts
// read as, and the text path (references replaced by display texts, the text
// checked and evaluated). Shared by the differential test and its fuzz target.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "formula/compiled_formula.h"
#include "formula/evaluator.h"
#include "formula/formula_check.h"
#include "formula/functions.h"
#include "sheet/sheet.h"

// What one path made of a formula: a number text, or why there is none.
inline std::string TextPathOutcome(std::string_view formula) {
    std::string work(formula);
    if (SubstituteReferences(work) <= 0) {
        return "no reference replaced";
    }
    try {
        NumberText result;
        const int error = EvaluateFormula(work, result);
        return error == ErrorNumber::None ? std::string(result.View()) : "error " + std::to_string(error);
    } catch (const FormulaAbort& abort) {
        return "abort " + std::to_string(abort.number);
    }
}

struct PathComparison {
    bool decided = false;  // the compiled path gave a result
    std::string compiled;  // its number text, when decided
    std::string text;      // the text path's outcome, when decided
    bool Agrees() const { return !decided || compiled == text; }
};

// The formula is cut to the longest entry, as a cell keeps it.
inline PathComparison CompareFormulaPaths(std::string_view formula) {
    formula = formula.substr(0, cellInputLength);
    PathComparison comparison;
    std::array<std::uint8_t, compiledFormulaCapacity> compiled{};
    CompileFormula(formula, compiled);
    double value = 0;
    if (!RunCompiledFormula(compiled.data(), value)) {
        return comparison;
    }
    comparison.decided = true;
    try {
        comparison.compiled = std::string(FormatNumber(value, NumberMode::Sheet).View());
    } catch (const FormulaAbort& abort) {
        comparison.compiled = "abort " + std::to_string(abort.number);
    }
    comparison.text = TextPathOutcome(formula);
    return comparison;
}
