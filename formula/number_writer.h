// The number writer: a computed number as the text a cell or a function argument
// shows. Computed numbers follow the sheet's number format.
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

// The argument form writes ten decimals.
inline constexpr int argumentDecimals = 10;

// Writes a number in fixed-point form, or in exponent form with three exponent
// digits when its decimal exponent exceeds the mode's digit limit; trailing zeros of
// the fixed form are removed. Magnitudes up to the smallest normal double write 0;
// the largest double and beyond raise FormulaAbort(2).
NumberText FormatNumber(double value, NumberMode mode);
