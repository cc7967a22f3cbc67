// The seventeen functions of the formula language and the number writer. Angles
// follow the sheet's angle mode; computed numbers follow its number format.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// A number written as text (code page 437 digits): at most 23 characters, zero-terminated.
struct NumberText {
    std::array<char, 32> chars{};
    std::uint8_t length = 0;
    std::string_view View() const { return {chars.data(), length}; }
};

// Function arguments and results use Argument ("%.10lf" / "%.10E", digit limit 10);
// the final result of a calculation uses Sheet (the sheet's NumberFormat).
enum class NumberMode : int { Argument = 0, Sheet = 1 };

// A function name as typed and the one-letter code it becomes before the check.
struct FunctionName {
    std::string_view name;
    char code;
};

// In the order the names are replaced (a name inside a longer word is replaced too).
inline constexpr std::array<FunctionName, 17> functionNames = {{
    {.name = "SIN", .code = 'A'},   {.name = "COS", .code = 'B'}, {.name = "TAN", .code = 'D'},
    {.name = "SQR", .code = 'F'},   {.name = "CUR", .code = 'G'}, {.name = "EXP", .code = 'H'},
    {.name = "LN", .code = 'I'},    {.name = "LOG", .code = 'J'}, {.name = "ASN", .code = 'K'},
    {.name = "ACS", .code = 'L'},   {.name = "ATN", .code = 'M'}, {.name = "SNH", .code = 'N'},
    {.name = "CSH", .code = 'O'},   {.name = "TNH", .code = 'P'}, {.name = "FAC", .code = 'Q'},
    {.name = "ROUND", .code = 'R'}, {.name = "ABS", .code = 'S'},
}};

// True for the 17 code letters "ABDFGHIJKLMNOPQRS".
constexpr bool IsCodeLetter(char c) {
    return c >= 'A' && c <= 'S' && c != 'C' && c != 'E';
}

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

// Writes a number in fixed-point form, or in exponent form with three exponent
// digits when its decimal exponent exceeds the mode's digit limit; trailing zeros of
// the fixed form are removed. Magnitudes up to the smallest normal double write 0;
// the largest double and beyond raise FormulaAbort(2).
NumberText FormatNumber(double value, NumberMode mode);
