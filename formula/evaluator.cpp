// Expression evaluator: a recursive-descent reader with one token of look-ahead over
// seven precedence levels, in double precision. An arithmetic step on finite
// operands raises a trapped floating-point flag exactly when its result is not
// finite, so such a step checks its result; library calls test the flags.
#include "formula/evaluator.h"

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstddef>

#include "platform/ascii.h"
#include "platform/cp437.h"

namespace {

constexpr int trappedFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
constexpr double integerLimit = 9223372036854775808.0;  // 2^63
constexpr std::int64_t remainderLimit = 2147483647;
// Nesting can never be deeper than the longest text a calculation may hold.
constexpr int maxDepth = 350;

// Clears the trapped flags only when one is set: reading them is cheap, clearing
// them costs more than a whole short calculation.
void ClearTrappedFlags() {
    if (std::fetestexcept(trappedFlags) != 0) {
        std::feclearexcept(trappedFlags);
    }
}

[[noreturn]] void Abort(int number) {
    std::feclearexcept(trappedFlags);
    throw FormulaAbort{number};
}

// Raises 18 for the result of a step that overflowed or was invalid. Every operand
// the reader meets is finite (numbers beyond the range and library errors abort), so
// a step raised a trapped flag exactly when its result is not finite.
double Checked(double value) {
    if (!std::isfinite(value)) {
        Abort(ErrorNumber::FloatingPoint);
    }
    return value;
}

// Token codes besides the operator characters themselves.
constexpr char numberToken = 'n';
constexpr char endToken = '\0';

// The reader's position and its one token of look-ahead.
struct Reader {
    std::string_view text;
    std::size_t pos = 0;
    char token = endToken;
    double number = 0;  // value of the current number token
    int depth = 0;      // nesting of parentheses and signs
};

std::size_t SkipDigits(std::string_view text, std::size_t pos) {
    while (pos < text.size() && IsDigit(text[pos])) {
        ++pos;
    }
    return pos;
}

// Skips an exponent "E", optional sign and digits at pos; an "E" without digits
// behind it is no exponent.
std::size_t SkipExponent(std::string_view text, std::size_t pos) {
    if (pos >= text.size() || text[pos] != 'E') {
        return pos;
    }
    std::size_t digits = pos + 1;
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) {
        ++digits;
    }
    const std::size_t end = SkipDigits(text, digits);
    return end > digits ? end : pos;
}

// Decimal exponent of a number text that does not fit a double: positive means it
// is too large, otherwise too small.
long MagnitudeOf(std::string_view number) {
    std::size_t pos = 0;
    while (pos < number.size() && number[pos] == '0') {
        ++pos;
    }
    long magnitude = 0;
    const std::size_t intEnd = SkipDigits(number, pos);
    if (intEnd > pos) {
        magnitude = static_cast<long>(intEnd - pos);
        pos = intEnd;
    }
    if (pos < number.size() && number[pos] == '.') {
        ++pos;
        if (magnitude == 0) {
            while (pos < number.size() && number[pos] == '0') {
                ++pos;
                --magnitude;
            }
        }
        pos = SkipDigits(number, pos);
    }
    if (pos < number.size() && number[pos] == 'E') {
        ++pos;
        const bool negative = pos < number.size() && number[pos] == '-';
        if (pos < number.size() && (number[pos] == '-' || number[pos] == '+')) {
            ++pos;
        }
        long exponent = 0;
        for (; pos < number.size() && IsDigit(number[pos]); ++pos) {
            exponent = std::min(exponent * 10 + (number[pos] - '0'), 100000L);
        }
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude;
}

// Reads the longest number at the reader's position: digits, an optional "." with
// digits, an optional exponent. A value too large for a
// double is an overflow (18); one too small reads as 0.
void ReadNumber(Reader& r) {
    const std::size_t start = r.pos;
    const std::size_t pos = ScanNumber(r.text, start);
    const std::string_view number = r.text.substr(start, pos - start);
    r.pos = pos;
    r.token = numberToken;
    r.number = 0;  // a lone "." reads as 0
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), r.number);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        if (MagnitudeOf(number) > 0) {
            Abort(ErrorNumber::FloatingPoint);
        }
        r.number = 0;
    }
}

// Advances to the next token.
void NextToken(Reader& r) {
    while (r.pos < r.text.size() && r.text[r.pos] == ' ') {
        ++r.pos;
    }
    if (r.pos >= r.text.size()) {
        r.token = endToken;
        return;
    }
    const char c = r.text[r.pos];
    if (IsDigit(c) || c == '.') {
        ReadNumber(r);
        return;
    }
    switch (c) {
        case '|':
        case '!':
        case '%':
        case '&':
        case '(':
        case ')':
        case '*':
        case '+':
        case '-':
        case '/':
        case '\\':
        case '^':
            r.token = c;
            ++r.pos;
            return;
        default:
            Abort(ErrorNumber::Syntax);
    }
}

constexpr int powerLevel = 6;

// The low 32 bits of the integer conversion, read as a signed number.
std::int32_t Low32(double value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(TruncateToInteger(value)));
}

// Integer operand of "%" and "\": 34 outside -2147483647 … 2147483647.
std::int64_t RemainderOperand(double value) {
    const std::int64_t n = TruncateToInteger(value);
    if (n < -remainderLimit || n > remainderLimit) {
        Abort(ErrorNumber::IntegerRange);
    }
    return n;
}

// a % b and a \ b: a divisor below 1 (0 included) is a division by zero (3).
double IntegerDivision(char op, double a, double b) {
    if (b < 1) {
        Abort(ErrorNumber::DivideByZero);
    }
    const std::int64_t ia = RemainderOperand(a);
    const std::int64_t ib = RemainderOperand(b);
    return static_cast<double>(op == '%' ? ia % ib : ia / ib);
}

double Unary(Reader& r);

// binary(min) := unary { op unary-or-tighter }, for operators binding at least min;
// every level is left-associative.
double Binary(Reader& r, int minPower) {
    double value = Unary(r);
    for (int power = BindingPower(r.token); power >= minPower && power > 0; power = BindingPower(r.token)) {
        const char op = r.token;
        NextToken(r);
        const double operand = Binary(r, power + 1);
        value = Combine(op, value, operand);
    }
    return value;
}

// unary := number | "(" binary(1) [")"] | "+" binary(6) | "-" binary(6)
double Unary(Reader& r) {
    if (++r.depth > maxDepth) {
        Abort(ErrorNumber::TextTooLong);
    }
    double value = 0;
    switch (r.token) {
        case numberToken:
            value = r.number;
            NextToken(r);
            break;
        case '(':
            NextToken(r);
            value = Binary(r, 1);
            // A missing ")" at the very end is accepted.
            if (r.token != ')' && r.token != endToken) {
                Abort(ErrorNumber::Syntax);
            }
            NextToken(r);
            break;
        case '+':
            NextToken(r);
            value = Binary(r, powerLevel);
            break;
        case '-':
            NextToken(r);
            value = -Binary(r, powerLevel);
            break;
        default:
            Abort(ErrorNumber::Syntax);
    }
    --r.depth;
    return value;
}

// Raises the abort a library call reported through errno and the flags.
void CheckMath(int flags) {
    if ((flags & FE_DIVBYZERO) != 0) {
        Abort(ErrorNumber::Pole);
    }
    if (flags != 0 || errno == EDOM || errno == ERANGE) {
        Abort(ErrorNumber::OutOfRange);
    }
}

}  // namespace

int BindingPower(char token) {
    switch (token) {
        case '|':
            return 1;
        case '!':
            return 2;
        case '&':
            return 3;
        case '+':
        case '-':
            return 4;
        case '*':
        case '/':
        case '%':
        case '\\':
            return 5;
        case '^':
            return 6;
        default:
            return 0;
    }
}

double Combine(char op, double a, double b) {
    switch (op) {
        case '|':
            return static_cast<double>(Low32(a) | Low32(b));
        case '!':
            return static_cast<double>(Low32(a) ^ Low32(b));
        case '&':
            return static_cast<double>(Low32(a) & Low32(b));
        case '+':
            return Checked(a + b);
        case '-':
            return Checked(a - b);
        case '*':
            return Checked(a * b);
        case '/':
            if (b == 0) {
                Abort(ErrorNumber::DivideByZero);
            }
            return Checked(a / b);
        case '%':
        case '\\':
            return IntegerDivision(op, a, b);
        case '^':
            return CallPower(a, b);
        default:
            Abort(ErrorNumber::Syntax);
    }
}

std::size_t ScanNumber(std::string_view text, std::size_t pos) {
    pos = SkipDigits(text, pos);
    if (pos < text.size() && text[pos] == '.') {
        pos = SkipDigits(text, pos + 1);
    }
    return SkipExponent(text, pos);
}

std::int64_t TruncateToInteger(double value) {
    if (!(std::fabs(value) < integerLimit)) {
        Abort(ErrorNumber::FloatingPoint);
    }
    return static_cast<std::int64_t>(value);
}

double CallMath(double (*f)(double), double x) {
    errno = 0;
    ClearTrappedFlags();
    volatile double result = f(x);
    CheckMath(std::fetestexcept(trappedFlags));
    return result;
}

double CallPower(double base, double exponent) {
    errno = 0;
    ClearTrappedFlags();
    volatile double result = std::pow(base, exponent);
    CheckMath(std::fetestexcept(trappedFlags));
    return result;
}

double EvaluateExpression(std::string_view text) {
    Reader r{.text = text};
    NextToken(r);
    return Binary(r, 1);
}
