// The seventeen functions of the formula language.
#include "formula/functions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "formula/evaluator.h"
#include "formula/messages.h"
#include "formula/number_writer.h"
#include "sheet/sheet.h"

namespace {

constexpr double degreesToRadians = 0.017453292519943295;
constexpr double gradsToRadians = 0.015707963267948967;
constexpr double radiansToDegrees = 57.29577951308232;
constexpr double radiansToGrads = 63.66197723675813;
constexpr double smallestTrigResult = 1E-15;
constexpr double cubeRootExponent = 0.3333333333333333;
// 170! is about 7.26E306; 171! would pass the largest double, about 1.8E308.
constexpr int largestFactorial = 170;

// Magnitudes whose argument form ArgumentValue computes on the number: written in
// the fixed form, with at most 15 digits in all, so that the ten-decimal rounding
// is an integer below 2^53.
constexpr double exactArgumentLow = 1E-10;
// Times 10^10 this is 9E15, just under 2^53 (about 9.007E15), so the scaled integer still converts
// to double without rounding.
constexpr double exactArgumentHigh = 9E5;
constexpr std::uint64_t fifthPowerTen = 9765625;  // 5^10
constexpr double decimalScale = 1E10;
constexpr int mantissaBits = 53;
// A 53-bit mantissa times 5^10, which needs 24 bits, takes up to 77 bits, more than a 64-bit
// integer holds.
__extension__ using WideInteger = unsigned __int128;

double ArgumentToRadians(double x) {
    switch (sheet.angleMode) {
        case AngleMode::Radian:
            return x;
        case AngleMode::Degree:
            return x * degreesToRadians;
        case AngleMode::Grad:
            return x * gradsToRadians;
    }
    return x;
}

double ResultFromRadians(double r) {
    switch (sheet.angleMode) {
        case AngleMode::Radian:
            return r;
        case AngleMode::Degree:
            return r * radiansToDegrees;
        case AngleMode::Grad:
            return r * radiansToGrads;
    }
    return r;
}

// Sine and cosine below 1E-15 are 0, so that SIN(180) shows 0.
double Trig(double (*f)(double), double x) {
    const double r = CallMath(f, ArgumentToRadians(x));
    // In degree mode 180 becomes the double nearest to pi, whose sine is about 1.2E-16 rather than
    // 0.
    return std::fabs(r) < smallestTrigResult ? 0.0 : r;
}

// x / 90 an odd whole number: 90, 270, -90, ...
bool IsOddRightAngle(double x) {
    const double q = x / 90;
    // 270 gives q = 3 and remainder 1, 180 gives q = 2 and remainder 0; -90 leaves -1, hence the
    // fabs.
    return q == std::trunc(q) && std::fabs(std::fmod(q, 2.0)) == 1.0;
}

double Factorial(int n) {
    double product = 1;
    for (int i = 2; i <= n; ++i) {
        product *= i;
    }
    return product;
}

// Halves away from zero.
double RoundHalfAway(double x) {
    // Cutting off first keeps the fraction exact: 2.5 splits into 2 and 0.5 and gives 3, -2.5
    // gives -3. Adding 0.5 before cutting would turn 0.49999999999999994 into 1.
    const double whole = std::trunc(x);
    const double fraction = x - whole;
    if (x >= 0) {
        return fraction >= 0.5 ? whole + 1 : whole;
    }
    return fraction <= -0.5 ? whole - 1 : whole;
}

}  // namespace

// error is written only on failure, so the caller must set it to 0 beforehand, as ApplyFunction
// does.
double FunctionValue(char code, double x, int& error) {
    switch (code) {
        case 'A':
            return Trig([](double v) { return std::sin(v); }, x);
        case 'B':
            return Trig([](double v) { return std::cos(v); }, x);
        case 'D':
            // Tested on the degrees as given: once converted, 90 is not exactly pi/2, and tan
            // would return a huge finite number instead of failing.
            if (sheet.angleMode == AngleMode::Degree && IsOddRightAngle(x)) {
                error = ErrorNumber::Trigonometric;
                return 0;
            }
            return CallMath([](double v) { return std::tan(v); }, ArgumentToRadians(x));
        case 'F':
            if (x < 0) {
                error = ErrorNumber::SquareRoot;
                return 0;
            }
            return CallMath([](double v) { return std::sqrt(v); }, x);
        case 'G': {
            // A negative base has no real power for a fractional exponent, so the root is taken of
            // the magnitude and the sign put back: -8 gives -2.
            const double r = CallPower(std::fabs(x), cubeRootExponent);
            return x < 0 ? -r : r;
        }
        case 'H':
            return CallMath([](double v) { return std::exp(v); }, x);
        case 'I':
        case 'J':
            if (x <= 0) {
                error = ErrorNumber::Logarithm;
                return 0;
            }
            if (code == 'I') {
                return CallMath([](double v) { return std::log(v); }, x);
            }
            return CallMath([](double v) { return std::log10(v); }, x);
        case 'K':
            // For the inverse functions the angle is the result, so the angle mode is applied
            // after the call.
            return ResultFromRadians(CallMath([](double v) { return std::asin(v); }, x));
        case 'L':
            return ResultFromRadians(CallMath([](double v) { return std::acos(v); }, x));
        case 'M':
            return ResultFromRadians(CallMath([](double v) { return std::atan(v); }, x));
        case 'N':
            return CallMath([](double v) { return std::sinh(v); }, x);
        case 'O':
            return CallMath([](double v) { return std::cosh(v); }, x);
        case 'P':
            return CallMath([](double v) { return std::tanh(v); }, x);
        case 'Q': {
            // The fraction is dropped, so 5.9 gives 5! = 120 and -0.5 counts as 0. The range is
            // tested on the double because converting an out-of-range double to int is undefined.
            const double n = std::trunc(x);
            if (n < 0 || n > largestFactorial) {
                error = ErrorNumber::OutOfRange;
                return 0;
            }
            return Factorial(static_cast<int>(n));
        }
        case 'R':
            return RoundHalfAway(x);
        case 'S':
            return std::fabs(x);
        default:
            error = ErrorNumber::Syntax;
            return 0;
    }
}

int ApplyFunction(char code, NumberText& argument) {
    double x = 0;
    const std::string_view text = argument.View();
    std::from_chars(text.data(), text.data() + text.size(), x);
    int error = ErrorNumber::None;
    const double r = FunctionValue(code, x, error);
    if (error != ErrorNumber::None) {
        return error;
    }
    // Reached only on success: after a returned error or a FormulaAbort, argument still holds the
    // number it came with.
    argument = FormatNumber(r, NumberMode::Argument);
    return 0;
}

double ArgumentValue(double x) {
    const double magnitude = std::fabs(x);
    if (magnitude >= exactArgumentLow && magnitude < exactArgumentHigh) {
        // x = mantissa * 2^(exponent - 53), so x * 10^10 = mantissa * 5^10 * 2^-shift:
        // the fixed form's ten decimals are that product rounded to an integer, half
        // to even as the writer rounds an exact tie, and reading the text divides
        // by 10^10 with one rounding, as the division of two exact doubles does.
        int exponent = 0;
        const double fraction = std::frexp(magnitude, &exponent);
        const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, mantissaBits));
        // For the magnitudes let in, exponent runs from -33 to 20, so shift stays between 23 and
        // 76 and the shifts below are defined. With x = 0.5 the mantissa is 2^52 and shift is 43,
        // so whole becomes 2^9 * 9765625 = 5000000000, which divides back to 0.5.
        const int shift = mantissaBits - argumentDecimals - exponent;
        const WideInteger product = static_cast<WideInteger>(mantissa) * fifthPowerTen;
        WideInteger whole = product >> shift;
        const WideInteger rest = product & ((static_cast<WideInteger>(1) << shift) - 1);
        const WideInteger half = static_cast<WideInteger>(1) << (shift - 1);
        if (rest > half || (rest == half && (whole & 1) != 0)) {
            ++whole;
        }
        return std::copysign(static_cast<double>(static_cast<std::uint64_t>(whole)) / decimalScale, x);
    }
    // Zero, magnitudes below 1E-10 and those from 9E5 up go through the real text, where
    // FormatNumber chooses between the fixed and the exponent form.
    const NumberText text = FormatNumber(x, NumberMode::Argument);
    double value = 0;
    std::from_chars(text.chars.data(), text.chars.data() + text.length, value);
    return value;
}
