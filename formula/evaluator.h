// Expression evaluator: the reader that computes an expression of numbers, operators
// and parentheses, and the mathematical-library hook; errors leave as FormulaAbort.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formula/messages.h"

// Reads one expression from the start of text and returns its value; what follows
// the expression is not read. Raises FormulaAbort (3, 11, 18, 32, 33, 34, 2).
double EvaluateExpression(std::string_view text);

// Binding power of a binary operator (1 loosest … 6 tightest; every level binds to
// the left), 0 for any other character.
int BindingPower(char token);

// One step of the calculation: a op b for a binary operator, with its aborts (2, 3, 11,
// 18, 32, 34).
double Combine(char op, double a, double b);

// End of the longest number at pos: digits, an optional "." with digits, an optional
// exponent "E" with optional sign and at least one digit. pos when none is there.
std::size_t ScanNumber(std::string_view text, std::size_t pos);

// The integer conversion of "%", "\" and the bitwise operators: truncation toward
// zero to 64 bits (magnitude 2^63 or more raises 18).
std::int64_t TruncateToInteger(double value);

// The mathematical-library hook: calls f(x) and raises FormulaAbort(32) for a pole
// error, FormulaAbort(2) for a domain or range error.
double CallMath(double (*f)(double), double x);
// The same for the power function.
double CallPower(double base, double exponent);

// Computes a calculation and writes its result with the sheet's number format.
// Returns 0 (result set; an empty calculation gives an empty result) or an error
// number: 2, 4, 5, 6 (functions), 7, 8, 9, 10 (characters and parentheses),
// 11, 13 (syntax), 12 (more than 20 innermost calls). Errors of the arithmetic raise
// FormulaAbort: 2, 3, 11, 18, 32, 33 (text longer than 349 characters), 34. The
// caller catches it. Its checks and the resolving of the function calls before
// the arithmetic are formula_check's, where it is defined.
struct NumberText;  // formula/number_writer.h
int EvaluateFormula(std::string_view text, NumberText& result);
