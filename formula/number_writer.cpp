// The number writer. Numbers are written with std::to_chars, which rounds exactly
// as the C library's formatted output does but never depends on the locale's
// decimal point.
#include "formula/number_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "formula/evaluator.h"
#include "formula/messages.h"
#include "sheet/sheet.h"

namespace {

constexpr double flushLimit = 2.2250738585072014E-308;
constexpr double overflowLimit = 1.7976931348623157E+308;
// Below 10^15 every whole double is written exactly by the integer writer.
constexpr double exactIntegerLimit = 1E15;
constexpr int argumentDigitLimit = 10;
constexpr int maxDecimals = 10;
constexpr int maxDigitLimit = 10;

}  // namespace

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
    return PowersOfTen()[static_cast<std::size_t>(std::clamp(k, smallestPower, largestPower) -
                                                  smallestPower)];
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
    const auto result =
        std::to_chars(begin, begin + out.chars.size() - 1, v, std::chars_format::fixed, decimals);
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
    const auto result =
        std::to_chars(digits, digits + sizeof digits, v, std::chars_format::scientific, decimals);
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
        fixedDecimals =
            PatternDecimals(format.fixedPattern, sizeof format.fixedPattern, "lf", format.fixedDecimals);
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
