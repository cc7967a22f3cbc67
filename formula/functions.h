// The seventeen functions of the formula language. Angles follow the sheet's
// angle mode.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "formula/number_writer.h"

// A function name as typed and the one-letter code it becomes before the check.
struct FunctionName {
    std::string_view name;
    char code;
};

// In the order the names are replaced (a name inside a longer word is replaced too).
inline constexpr std::array<FunctionName, 17> functionNames = {{
    {.name = "SIN", .code = 'A'},
    {.name = "COS", .code = 'B'},
    {.name = "TAN", .code = 'D'},
    {.name = "SQR", .code = 'F'},
    {.name = "CUR", .code = 'G'},
    {.name = "EXP", .code = 'H'},
    {.name = "LN", .code = 'I'},
    {.name = "LOG", .code = 'J'},
    {.name = "ASN", .code = 'K'},
    {.name = "ACS", .code = 'L'},
    {.name = "ATN", .code = 'M'},
    {.name = "SNH", .code = 'N'},
    {.name = "CSH", .code = 'O'},
    {.name = "TNH", .code = 'P'},
    {.name = "FAC", .code = 'Q'},
    {.name = "ROUND", .code = 'R'},
    {.name = "ABS", .code = 'S'},
}};

// True for the 17 code letters "ABDFGHIJKLMNOPQRS".
constexpr bool IsCodeLetter(char c) { return c >= 'A' && c <= 'S' && c != 'C' && c != 'E'; }

// Applies the function of a code letter to the number in `argument` and writes the
// result back in its place. Returns 0, or the error number 2 (FAC out of range),
// 4 (LN, LOG of x <= 0), 5 (SQR of x < 0), 6 (TAN of an odd multiple of 90 degrees),
// 11 (not a code letter). Library errors raise FormulaAbort (2 or 32).
int ApplyFunction(char code, NumberText& argument);

// The same on numbers: the function of a code letter at x. Sets error (as
// ApplyFunction returns it) and gives 0 on a returned error; library errors raise
// FormulaAbort (2 or 32).
double FunctionValue(char code, double x, int& error);

// The number the argument form of x reads as: x written with FormatNumber in
// NumberMode::Argument and read back, computed on the number where that is exact.
// Raises FormulaAbort(2) where FormatNumber does.
double ArgumentValue(double x);
