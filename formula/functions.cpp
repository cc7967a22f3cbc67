// The seventeen functions and the number writer. Numbers are written with
// std::to_chars, which rounds exactly as the C library's formatted output does but
// never depends on the locale's decimal point.
#include "formula/functions.h"

#include "formula/evaluator.h"
#include "formula/messages.h"
#include "sheet/sheet.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr double degreesToRadians = 0.017453292519943295;
constexpr double gradsToRadians = 0.015707963267948967;
constexpr double radiansToDegrees = 57.29577951308232;
constexpr double radiansToGrads = 63.66197723675813;
constexpr double smallestTrigResult = 1E-15;
constexpr double cubeRootExponent = 0.3333333333333333;
constexpr int largestFactorial = 170;
constexpr double flushLimit = 2.2250738585072014E-308;
constexpr double overflowLimit = 1.7976931348623157E+308;
// Below 10^15 every whole double is written exactly by the integer writer.
constexpr double exactIntegerLimit = 1E15;

constexpr int argumentDecimals = 10;
constexpr int argumentDigitLimit = 10;
constexpr int maxDecimals = 10;
constexpr int maxDigitLimit = 10;

// Magnitudes whose argument form ArgumentValue computes on the number: written in
// the fixed form, with at most 15 digits in all, so that the ten-decimal rounding
// is an integer below 2^53.
constexpr double exactArgumentLow = 1E-10;
constexpr double exactArgumentHigh = 9E5;
constexpr std::uint64_t fifthPowerTen = 9765625;  // 5^10
constexpr double decimalScale = 1E10;
constexpr int mantissaBits = 53;
__extension__ using WideInteger = unsigned __int128;

double ArgumentToRadians(double x) {
    switch (sheet.angleMode) {
        case AngleMode::Radian: return x;
        case AngleMode::Degree: return x * degreesToRadians;
        case AngleMode::Grad: return x * gradsToRadians;
    }
    return x;
}

double ResultFromRadians(double r) {
    switch (sheet.angleMode) {
        case AngleMode::Radian: return r;
        case AngleMode::Degree: return r * radiansToDegrees;
        case AngleMode::Grad: return r * radiansToGrads;
    }
    return r;
}

// Sine and cosine below 1E-15 are 0, so that SIN(180) shows 0.
double Trig(double (*f)(double), double x) {
    const double r = CallMath(f, ArgumentToRadians(x));
    return std::fabs(r) < smallestTrigResult ? 0.0 : r;
}

// x / 90 an odd whole number: 90, 270, -90, ...
bool IsOddRightAngle(double x) {
    const double q = x / 90;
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
    const double whole = std::trunc(x);
    const double fraction = x - whole;
    if (x >= 0) {
        return fraction >= 0.5 ? whole + 1 : whole;
    }
    return fraction <= -0.5 ? whole - 1 : whole;
}

}  // namespace

double FunctionValue(char code, double x, int& error) {
    switch (code) {
        case 'A': return Trig([](double v) { return std::sin(v); }, x);
        case 'B': return Trig([](double v) { return std::cos(v); }, x);
        case 'D':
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
            const double r = CallPower(std::fabs(x), cubeRootExponent);
            return x < 0 ? -r : r;
        }
        case 'H': return CallMath([](double v) { return std::exp(v); }, x);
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
        case 'K': return ResultFromRadians(CallMath([](double v) { return std::asin(v); }, x));
        case 'L': return ResultFromRadians(CallMath([](double v) { return std::acos(v); }, x));
        case 'M': return ResultFromRadians(CallMath([](double v) { return std::atan(v); }, x));
        case 'N': return CallMath([](double v) { return std::sinh(v); }, x);
        case 'O': return CallMath([](double v) { return std::cosh(v); }, x);
        case 'P': return CallMath([](double v) { return std::tanh(v); }, x);
        case 'Q': {
            const double n = std::trunc(x);
            if (n < 0 || n > largestFactorial) {
                error = ErrorNumber::OutOfRange;
                return 0;
            }
            return Factorial(static_cast<int>(n));
        }
        case 'R': return RoundHalfAway(x);
        case 'S': return std::fabs(x);
        default: error = ErrorNumber::Syntax; return 0;
    }
}

namespace {

// Decimals of an output pattern "%.<d>lf" or "%.<d>E"; a pattern of another shape
// falls back to the decimals kept beside it. Never more than 10.
int PatternDecimals(const char* pattern, std::size_t size, std::string_view suffix, int fallback) {
    const std::string_view text(pattern, strnlen(pattern, size));
    int decimals = -1;
    if (text.size() > 2 + suffix.size() && text.starts_with("%.") && text.ends_with(suffix)) {
        const std::string_view digits = text.substr(2, text.size() - 2 - suffix.size());
        int value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (error == std::errc() && end == digits.data() + digits.size() && digits.size() <= 2) {
            decimals = value;
        }
    }
    if (decimals < 0) {
        decimals = fallback;
    }
    return std::clamp(decimals, 0, maxDecimals);
}

// 10^k for k = -308 … 308, each the double nearest to it.
constexpr int smallestPower = -308;
constexpr int largestPower = 308;
using PowerTable = std::array<double, largestPower - smallestPower + 1>;

// Made on first use: a program that writes no number does not compute it.
const PowerTable& PowersOfTen() {
    static const PowerTable powers = [] {
        PowerTable table{};
        for (int k = smallestPower; k <= largestPower; ++k) {
            table[static_cast<std::size_t>(k - smallestPower)] = std::pow(10.0, k);
        }
        return table;
    }();
    return powers;
}

double PowerOfTen(int k) {
    return PowersOfTen()[static_cast<std::size_t>(std::clamp(k, smallestPower, largestPower) - smallestPower)];
}

// Decimal exponent e of a magnitude m = 0.d1d2... x 10^e with d1 != 0, so that
// 10^(e-1) <= m < 10^e; m is a normal double.
int DecimalExponent(double magnitude) {
    int binary = 0;
    std::frexp(magnitude, &binary);
    // log10(2) times the binary exponent is at most one away from the answer.
    int e = static_cast<int>(std::floor((binary - 1) * 0.30102999566398120)) + 1;
    while (e > smallestPower + 1 && magnitude < PowerOfTen(e - 1)) {
        --e;
    }
    while (e <= largestPower && magnitude >= PowerOfTen(e)) {
        ++e;
    }
    return e;
}

void WriteFixed(NumberText& out, double v, int decimals) {
    char* const begin = out.chars.data();
    const auto result = std::to_chars(begin, begin + out.chars.size() - 1, v, std::chars_format::fixed, decimals);
    std::size_t length = static_cast<std::size_t>(result.ptr - begin);
    if (std::memchr(begin, '.', length) != nullptr) {
        while (begin[length - 1] == '0') {
            --length;
        }
        if (begin[length - 1] == '.') {
            --length;
        }
    }
    out.length = static_cast<std::uint8_t>(length);
    begin[length] = '\0';
}

// The mantissa, "E", the exponent's sign and exactly three exponent digits.
void WriteExponent(NumberText& out, double v, int decimals) {
    char digits[40];
    const auto result = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::scientific, decimals);
    const std::string_view text(digits, static_cast<std::size_t>(result.ptr - digits));
    const std::size_t e = text.find('e');
    const std::string_view mantissa = text.substr(0, e);
    const char sign = text[e + 1];
    std::string_view exponent = text.substr(e + 2);
    char* p = std::copy(mantissa.begin(), mantissa.end(), out.chars.data());
    *p++ = 'E';
    *p++ = sign;
    for (std::size_t pad = exponent.size(); pad < 3; ++pad) {
        *p++ = '0';
    }
    p = std::copy(exponent.begin(), exponent.end(), p);
    out.length = static_cast<std::uint8_t>(p - out.chars.data());
    *p = '\0';
}

// A whole number of at most `digitLimit` digits in the fixed form: its digits, as the
// fixed form writes them once the trailing zeros and the point are gone. False for
// more digits, which take the exponent form.
bool WriteWholeNumber(NumberText& out, std::int64_t whole, int digitLimit) {
    char* const begin = out.chars.data();
    const auto result = std::to_chars(begin, begin + out.chars.size() - 1, whole);
    const std::size_t length = static_cast<std::size_t>(result.ptr - begin);
    const std::size_t digits = length - (whole < 0 ? 1 : 0);
    if (whole != 0 && digits > static_cast<std::size_t>(digitLimit)) {
        return false;
    }
    out.length = static_cast<std::uint8_t>(length);
    begin[length] = '\0';
    return true;
}

}  // namespace

NumberText FormatNumber(double value, NumberMode mode) {
    const NumberFormat& format = sheet.numberFormat;
    const int digitLimit =
        mode == NumberMode::Sheet ? std::clamp<int>(format.intDigits, 1, maxDigitLimit) : argumentDigitLimit;
    const double magnitude = std::fabs(value);
    if (magnitude <= flushLimit) {
        value = 0;
    } else if (!(magnitude < overflowLimit)) {
        throw FormulaAbort{ErrorNumber::OutOfRange};
    }
    NumberText out;
    if (magnitude < exactIntegerLimit && value == std::trunc(value) &&
        WriteWholeNumber(out, static_cast<std::int64_t>(value), digitLimit)) {
        return out;
    }
    int fixedDecimals = argumentDecimals;
    int expDecimals = argumentDecimals;
    if (mode == NumberMode::Sheet) {
        fixedDecimals = PatternDecimals(format.fixedPattern, sizeof format.fixedPattern, "lf", format.fixedDecimals);
        expDecimals = PatternDecimals(format.expPattern, sizeof format.expPattern, "E", format.expDecimals);
    }
    const int e = value == 0 ? 0 : DecimalExponent(magnitude);
    if (std::abs(e) > digitLimit) {
        WriteExponent(out, value, expDecimals);
    } else {
        WriteFixed(out, value, fixedDecimals);
    }
    return out;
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
    const NumberText text = FormatNumber(x, NumberMode::Argument);
    double value = 0;
    std::from_chars(text.chars.data(), text.chars.data() + text.length, value);
    return value;
}
