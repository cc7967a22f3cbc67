// Shared helpers of the formula tests: a clean sheet and calculation outcomes.
#pragma once

#include <gtest/gtest.h>

#include <cfenv>
#include <string>
#include <string_view>

#include "formula/evaluator.h"
#include "formula/formula_check.h"
#include "sheet/sheet.h"
#include "tests/support/sheet_state.h"

// The outcome of one calculation: its result text, or the error number and
// whether it was returned or raised.
struct Outcome {
    std::string text;
    int error = ErrorNumber::None;
    bool raised = false;
};

inline Outcome Calculate(std::string_view formula) {
    Outcome outcome;
    try {
        NumberText result;
        outcome.error = EvaluateFormula(formula, result);
        outcome.text = std::string(result.View());
    } catch (const FormulaAbort& abort) {
        outcome.error = abort.number;
        outcome.raised = true;
    }
    return outcome;
}

// Every test starts from the start-up sheet and fresh work data.
class FormulaTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSheetState(); }
    void TearDown() override { ResetSheetState(); }
};
