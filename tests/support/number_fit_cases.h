// Numbers that do not fit narrow cells, and the check that a cell shows one of them
// faithfully: the typed entry, the recalculation and the narrowing of the width all
// run these cases over the widths 3 to 10.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formula/evaluator.h"
#include "formula/formula_check.h"
#include "formula/functions.h"
#include "sheet/sheet.h"

struct NumberFitCase {
    const char* typed;  // the entry as typed, also a formula operand
    int narrowest;      // the narrowest width with a text that reads as the number
};

inline constexpr NumberFitCase numberFitCases[] = {
    {.typed = "3000000", .narrowest = 3},     // 3E6
    {.typed = "12345678", .narrowest = 3},    // 1E7
    {.typed = "123456.7", .narrowest = 3},    // 1E5
    {.typed = "98765.4321", .narrowest = 3},  // 1E5
    {.typed = "999.96", .narrowest = 3},      // 1000.0 rounds past the width: 1.0E3
    {.typed = "123456789", .narrowest = 3},   // written 1.23456789E+008
    {.typed = "9960000000", .narrowest = 4},  // rounds up to 1E10
    {.typed = "-123456789", .narrowest = 4},  // -1E8
    {.typed = "1E10", .narrowest = 4},        {.typed = "1E-10", .narrowest = 5},
    {.typed = "1E100", .narrowest = 5},       {.typed = "-1.5E50", .narrowest = 5},    // -2E50
    {.typed = "1E-100", .narrowest = 6},      {.typed = "-2.4E-300", .narrowest = 7},  // -2E-300
    {.typed = "-4E-5", .narrowest = 3},                                                // fixed-point: -0
    {.typed = "0.000012345", .narrowest = 3},                                          // fixed-point: 0.0
    {.typed = "2.5", .narrowest = 3},         {.typed = "-7", .narrowest = 3},
};

// Runs check(case, width) for every case at the widths 3 to 10, each time on an
// empty sheet of that cell width, with the case named in a failure.
template <typename Check>
void ForEachNarrowCase(Check check) {
    for (const NumberFitCase& c : numberFitCases) {
        for (int width = 3; width <= 10; ++width) {
            SCOPED_TRACE(std::string(c.typed) + " at width " + std::to_string(width));
            ResetSheet();
            sheet.cellWidth = static_cast<std::uint8_t>(width);
            check(c, width);
        }
    }
}

// Whether the display text of the cell reads back as `value` to the precision it
// shows: no wider than the cell, numeric, within half a unit of its last digit, and
// a formula naming the cell computes with that same number.
inline ::testing::AssertionResult ShowsFaithfully(int index, double value) {
    const Cell* cell = CellAt(index);
    if (cell == nullptr) {
        return ::testing::AssertionFailure() << "empty cell";
    }
    const std::string shown = cell->display;
    if (shown.size() > sheet.cellWidth) {
        return ::testing::AssertionFailure() << '"' << shown << "\" is wider than " << int{sheet.cellWidth};
    }
    if (IsNumericText(shown) == 0) {
        return ::testing::AssertionFailure() << '"' << shown << "\" is not numeric";
    }
    const std::size_t mark = shown.find('E');
    const std::string mantissa = shown.substr(0, mark);
    const std::size_t point = mantissa.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
    const int exponent = mark == std::string::npos ? 0 : std::atoi(shown.c_str() + mark + 1);
    const double unit = std::pow(10.0, exponent - decimals);
    const double read = LeadingValue(shown.c_str());
    if (!(std::fabs(read - value) <= 0.5 * unit * (1 + 1e-9))) {
        return ::testing::AssertionFailure()
               << '"' << shown << "\" reads as " << read << ", not as " << value;
    }
    std::string formula = CellName(index / sheetRows, index % sheetRows);
    NumberText result;
    if (SubstituteReferences(formula) != 1 || EvaluateFormula(formula, result) != 0) {
        return ::testing::AssertionFailure() << "a formula cannot use \"" << shown << '"';
    }
    const double computed = std::strtod(std::string(result.View()).c_str(), nullptr);
    if (!(std::fabs(computed - read) <= 1e-8 * std::fabs(read))) {
        return ::testing::AssertionFailure()
               << "a formula computes with " << computed << " for \"" << shown << '"';
    }
    return ::testing::AssertionSuccess() << '"' << shown << '"';
}
