// Expression evaluator: a recursive-descent reader with one token of look-ahead over
// seven precedence levels, in double precision. An arithmetic step on finite
// operands raises a trapped floating-point flag exactly when its result is not
// finite, so such a step checks its result; library calls test the flags.
#include "formula/evaluator.h"

#include "platform/ascii.h"
#include "platform/cp437.h"

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <iterator>

namespace {

// One message of the error table, kept in static storage.
struct ErrorEntry {
    char bytes[48]{};
    std::size_t size = 0;
};

template <std::size_t N>
constexpr ErrorEntry Entry(const Cp437Literal<N>& text) {
    static_assert(N <= sizeof(ErrorEntry::bytes));
    ErrorEntry entry{};
    for (std::size_t i = 0; i < text.size; ++i) {
        entry.bytes[i] = text.bytes[i];
    }
    entry.size = text.size;
    return entry;
}

constexpr ErrorEntry errorTexts[] = {
    Entry(" "_cp437),                                               // 0
    Entry(" "_cp437),                                               // 1
    Entry("Außerhalb des Wertsbereichs!"_cp437),                    // 2
    Entry("Dividiert durch 0!"_cp437),                              // 3
    Entry("Logorithmus Fehler!"_cp437),                             // 4
    Entry("Quadrat-Wurzel-Fehler!"_cp437),                          // 5
    Entry("Trigonometr. Fehler!"_cp437),                            // 6
    Entry("Klammer-Fehler!"_cp437),                                 // 7
    Entry("Rechtsklammer fehlt!"_cp437),                            // 8
    Entry("Linksklammer fehlt!"_cp437),                             // 9
    Entry("Unzulässige Zeichen"_cp437),                             // 10
    Entry("Syntax-Fehler!"_cp437),                                  // 11
    Entry("Max.paral.Klamm.Anz:20!"_cp437),                         // 12
    Entry(""_cp437),                                                // 13
    Entry(""_cp437),                                                // 14
    Entry(""_cp437),                                                // 15
    Entry(""_cp437),                                                // 16
    Entry(""_cp437),                                                // 17
    Entry("Gleitkomma-Fehler"_cp437),                               // 18
    Entry(" "_cp437),                                               // 19
    Entry(" "_cp437),                                               // 20
    Entry(" "_cp437),                                               // 21
    Entry(" "_cp437),                                               // 22
    Entry(" "_cp437),                                               // 23
    Entry("Zellebreit kann nicht mehr verkleinert werden!"_cp437),  // 24
    Entry("Unzurechender Speicher"_cp437),                          // 25
    Entry("Max.VariableAnzahl überschr.!"_cp437),                   // 26
    Entry("Schleife schon zu Ende"_cp437),                          // 27
    Entry("Konstant-Fehler"_cp437),                                 // 28
    Entry("Fehler bei Dateiöffnen"_cp437),                          // 29
    Entry("Fehler bei Befehle-Syntax"_cp437),                       // 30
    Entry("keine Daten vorhanden"_cp437),                           // 31
    Entry("unzulässiger Wert"_cp437),                               // 32
    Entry("Zeichenkette zu lang"_cp437),                            // 33
    Entry("Ganzzahl-Bereich überschritten"_cp437),                  // 34
    Entry("Drucker-Fehler"_cp437),                                  // 35
};
static_assert(std::size(errorTexts) == errorTextCount);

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
        Abort(FormulaError::FloatingPoint);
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
            Abort(FormulaError::FloatingPoint);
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
        case '|': case '!': case '%': case '&': case '(': case ')':
        case '*': case '+': case '-': case '/': case '\\': case '^':
            r.token = c;
            ++r.pos;
            return;
        default:
            Abort(FormulaError::Syntax);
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
        Abort(FormulaError::IntegerRange);
    }
    return n;
}

// a % b and a \ b: a divisor below 1 (0 included) is a division by zero (3).
double IntegerDivision(char op, double a, double b) {
    if (b < 1) {
        Abort(FormulaError::DivideByZero);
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
        Abort(FormulaError::TextTooLong);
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
                Abort(FormulaError::Syntax);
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
            Abort(FormulaError::Syntax);
    }
    --r.depth;
    return value;
}

// Raises the abort a library call reported through errno and the flags.
void CheckMath(int flags) {
    if ((flags & FE_DIVBYZERO) != 0) {
        Abort(FormulaError::Pole);
    }
    if (flags != 0 || errno == EDOM || errno == ERANGE) {
        Abort(FormulaError::OutOfRange);
    }
}

}  // namespace

int BindingPower(char token) {
    switch (token) {
        case '|': return 1;
        case '!': return 2;
        case '&': return 3;
        case '+': case '-': return 4;
        case '*': case '/': case '%': case '\\': return 5;
        case '^': return 6;
        default: return 0;
    }
}

double Combine(char op, double a, double b) {
    switch (op) {
        case '|': return static_cast<double>(Low32(a) | Low32(b));
        case '!': return static_cast<double>(Low32(a) ^ Low32(b));
        case '&': return static_cast<double>(Low32(a) & Low32(b));
        case '+': return Checked(a + b);
        case '-': return Checked(a - b);
        case '*': return Checked(a * b);
        case '/':
            if (b == 0) {
                Abort(FormulaError::DivideByZero);
            }
            return Checked(a / b);
        case '%': case '\\': return IntegerDivision(op, a, b);
        case '^': return CallPower(a, b);
        default: Abort(FormulaError::Syntax);
    }
}

std::size_t ScanNumber(std::string_view text, std::size_t pos) {
    pos = SkipDigits(text, pos);
    if (pos < text.size() && text[pos] == '.') {
        pos = SkipDigits(text, pos + 1);
    }
    return SkipExponent(text, pos);
}

std::string_view ErrorText(int n) {
    if (n < 0 || n >= errorTextCount) {
        return {};
    }
    const ErrorEntry& entry = errorTexts[n];
    return {entry.bytes, entry.size};
}

std::int64_t TruncateToInteger(double value) {
    if (!(std::fabs(value) < integerLimit)) {
        Abort(FormulaError::FloatingPoint);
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
