// The translation of a formula: references become numbered placeholders, the
// formula engine normalises the text (PI, function codes, bare arguments, signs),
// and the text is read into a tree by the precedence rules of the evaluator. The
// tree is written in the standard language and computed once more with the rules
// of the standard functions, to see where the two languages part.
#include "tabconv/formula_translation.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "formula/evaluator.h"
#include "formula/formula_check.h"
#include "formula/functions.h"
#include "formula/messages.h"
#include "platform/results.h"
#include "sheet/sheet.h"

namespace {

// A placeholder is nothing but digits, so it passes through the engine's normalisation as an
// ordinary number and comes out as one literal that `TreeReader::Number` can recognise.
constexpr std::string_view placeholderStart = "777";
constexpr std::string_view placeholderEnd = "777";
// The engine's eight-decimal form of pi. `Writer::Write` and `Computer::Compute` both look for
// this exact literal, so a typed 3.14159265 is treated as pi as well.
constexpr std::string_view truncatedPi = "3.14159265";
// Shared by the ROUND calls the writer puts into the text and the rounding in `Computer::Compute`.
// If the two differed, the check would compute another formula than the one written.
constexpr int argumentDecimals = 10;
// BITAND, BITOR and BITXOR give an error for operands above this.
constexpr double largestBitOperand = 281474976710655.0;  // 2^48 - 1

// Pads the number to three digits: 5 becomes 777005777. `n` must stay below 1000, since with a
// fourth digit the unsigned count of zeros would wrap around. The callback in `TranslateFormula`
// keeps this bound.
std::string Placeholder(std::size_t n) {
    std::string digits = std::to_string(n);
    digits.insert(0, 3 - digits.size(), '0');
    return std::string(placeholderStart) + digits + std::string(placeholderEnd);
}

enum class NodeKind { Number, Cell, Negate, Plus, Binary, Call };

// One node of the tree, which lives in a flat vector. Operands are named by index because the
// vector moves its nodes as it grows. They are added before the node using them, and -1 stands for
// no operand.
struct Node {
    NodeKind kind = NodeKind::Number;
    char op = 0;          // the operator, or the function's code letter
    std::string literal;  // a number as written
    double value = 0;
    int cell = 0;   // grid index of a named cell
    int left = -1;  // operands: indices into the tree
    int right = -1;
};

// The normalised text read into a tree, by the evaluator's rules: seven levels,
// each binding to the left, a sign binding looser than "^", a call a primary.
struct TreeReader {
    std::string_view text;
    // Refers to the caller's list, which must stay unchanged while the reader is in use.
    const std::vector<int>& cells;  // by placeholder number
    std::vector<Node> nodes;
    std::size_t pos = 0;
    // Once set, it stays set. `Unary` then returns -1 without reading on, so the tree may hold
    // operands of -1 and must not be written or computed.
    bool failed = false;

    // The zero byte marks the end of the text, so callers can look ahead without checking the
    // position.
    char Peek() const { return pos < text.size() ? text[pos] : '\0'; }

    int Add(NodeKind kind, char op, int left, int right = -1) {
        Node node;
        node.kind = kind;
        node.op = op;
        node.left = left;
        node.right = right;
        nodes.push_back(std::move(node));
        return static_cast<int>(nodes.size()) - 1;
    }

    // Reads an operand and then the operators that bind at least as tightly as `minPower`. The
    // right operand is read one level higher, which groups equal operators to the left: 8-3-2
    // becomes (8-3)-2.
    int Binary(int minPower) {
        int value = Unary();
        for (int power = BindingPower(Peek()); !failed && power >= minPower && power > 0;
             power = BindingPower(Peek())) {
            const char op = text[pos++];
            const int operand = Binary(power + 1);
            value = Add(NodeKind::Binary, op, value, operand);
        }
        return value;
    }

    int Number() {
        const std::size_t end = ScanNumber(text, pos);
        const std::string literal(text.substr(pos, end - pos));
        pos = end;
        // Placeholders are tried before the literal is taken as a number, because they look like
        // numbers too. The comparison is with the whole literal, so 2777000777 is no reference.
        for (std::size_t n = 0; n < cells.size(); ++n) {
            if (literal == Placeholder(n)) {
                const int cell = Add(NodeKind::Cell, 0, -1);
                nodes.back().cell = cells[n];
                return cell;
            }
        }
        double value = 0;
        std::from_chars(literal.data(), literal.data() + literal.size(), value);
        // Here the literal is no whole placeholder, so one that contains 777 can't be told from a
        // damaged reference. The translation is given up, for a typed 1777 as well.
        if (literal.find(placeholderStart) != std::string::npos) {
            failed = true;  // a reference that ran into a number
        }
        const int number = Add(NodeKind::Number, 0, -1);
        nodes.back().literal = literal;
        nodes.back().value = value;
        return number;
    }

    int Unary() {
        // After a failure this ends the recursion without consuming text. The bound on nodes,
        // proportional to the length of the text, stops a tree that grows out of proportion.
        if (failed || nodes.size() > 4 * text.size() + 8) {
            failed = true;
            return -1;
        }
        const char c = Peek();
        if ((c >= '0' && c <= '9') || c == '.') {
            return Number();
        }
        if (c == '(') {
            ++pos;
            const int inner = Binary(1);
            // A parenthesis still open at the end of the text counts as closed there, so "(1+2"
            // reads as 1+2. Any other character in place of the closing one is a failure.
            if (Peek() == ')') {
                ++pos;
            } else if (Peek() != '\0') {
                failed = true;
            }
            return inner;
        }
        if (c == '+' || c == '-') {
            ++pos;
            // Starting at level 6 lets the sign take in a following power: -2^2 is the negation of
            // 2^2. The writer then has to spell it -(2^2), because spreadsheets read -2^2 as 4.
            const int operand = Binary(6);
            return Add(c == '-' ? NodeKind::Negate : NodeKind::Plus, 0, operand);
        }
        // The call takes only the parenthesis right after the letter as its argument. In A(30)^2
        // the power applies to the result of the call.
        if (IsCodeLetter(c) && pos + 1 < text.size() && text[pos + 1] == '(') {
            ++pos;
            const int argument = Unary();
            return Add(NodeKind::Call, c, argument);
        }
        failed = true;
        return -1;
    }
};

// ---- Writing the tree ---------------------------------------------------------

struct Writer {
    const std::vector<Node>& nodes;
    AngleMode mode;

    // True for what `Write` spells as a number, a cell name, a function call or an expression in
    // its own parentheses. An operator added to this list must be written in such a closed form.
    bool IsAtom(int n) const {
        const NodeKind kind = nodes[static_cast<std::size_t>(n)].kind;
        return kind == NodeKind::Number || kind == NodeKind::Cell || kind == NodeKind::Call ||
               (kind == NodeKind::Binary &&
                std::string_view("%\\&|!").find(nodes[static_cast<std::size_t>(n)].op) !=
                    std::string_view::npos);
    }

    // Puts parentheses around everything that is no atom, so the text doesn't depend on the
    // precedence of the reading program: 1+2*3 is written 1+(2*3).
    std::string Operand(int n) const { return IsAtom(n) ? Write(n) : "(" + Write(n) + ")"; }

    // A number, or a sign in front of one: its value.
    bool Constant(int n, double& value) const {
        const Node& node = nodes[static_cast<std::size_t>(n)];
        if (node.kind == NodeKind::Negate || node.kind == NodeKind::Plus) {
            const bool constant = Constant(node.left, value);
            value = node.kind == NodeKind::Negate ? -value : value;
            return constant;
        }
        // `value` is set even when the result is false, to 0 for a cell, so it may be used only
        // after a true result.
        value = node.value;
        return node.kind == NodeKind::Number;
    }

    // The operand cut toward zero.
    std::string Truncated(int n) const {
        // A whole constant needs no TRUNC: 7 stays 7, while 7.5 becomes TRUNC(7.5).
        if (double c = 0; Constant(n, c) && c == std::trunc(c)) {
            return Write(n);
        }
        return "TRUNC(" + Write(n) + ")";
    }

    // The divisor of "%" and "\": below 1 a division by zero.
    std::string Divisor(int n) const {
        if (double c = 0; Constant(n, c) && c >= 1) {
            return Truncated(n);
        }
        // The comparison counts as 1 or 0 in arithmetic. With 3.7 in A1, TRUNC(A1)/(A1>=1) is 3/1;
        // with 0.5 it is 0/0, the error wanted. A constant of at least 1 can't fail, so it goes
        // without this test.
        return "TRUNC(" + Write(n) + ")/(" + Operand(n) + ">=1)";
    }

    // A function's argument in the 10-decimal form this program hands it over in.
    std::string Argument(int n) const {
        if (double c = 0; Constant(n, c)) {
            const NumberText form = FormatNumber(c, NumberMode::Argument);
            double rounded = 0;
            std::from_chars(form.chars.data(), form.chars.data() + form.length, rounded);
            // A constant that the argument format gives back unchanged needs no ROUND. Others, and
            // every operand that is no constant, get it.
            if (rounded == c) {
                return Write(n);
            }
        }
        return "ROUND(" + Write(n) + "," + std::to_string(argumentDecimals) + ")";
    }

    std::string ToRadians(const std::string& x) const {
        switch (mode) {
            case AngleMode::Degree:
                return "RADIANS(" + x + ")";
            case AngleMode::Grad:
                // A half circle is 200 grads, so 100 becomes PI()/2. The computation in
                // `Computer::Radians` has to follow the same factors.
                return "(" + x + ")*PI()/200";
            case AngleMode::Radian:
                break;
        }
        return x;
    }

    std::string FromRadians(const std::string& r) const {
        switch (mode) {
            case AngleMode::Degree:
                return "DEGREES(" + r + ")";
            case AngleMode::Grad:
                return r + "*200/PI()";
            case AngleMode::Radian:
                break;
        }
        return r;
    }

    // The letters must have the same meaning here as in `Computer::Function`; a change to one
    // switch needs the same change in the other.
    std::string Call(char code, int argument) const {
        const std::string x = Argument(argument);
        switch (code) {
            case 'A':
                return "SIN(" + ToRadians(x) + ")";
            case 'B':
                return "COS(" + ToRadians(x) + ")";
            case 'D':
                return "TAN(" + ToRadians(x) + ")";
            case 'K':
                return FromRadians("ASIN(" + x + ")");
            case 'L':
                return FromRadians("ACOS(" + x + ")");
            case 'M':
                return FromRadians("ATAN(" + x + ")");
            case 'F':
                return "SQRT(" + x + ")";
            case 'G':
                // POWER gives an error for a negative base with a broken exponent, so the root is
                // taken of the absolute value and the sign put back: -8 gives -1*2 = -2.
                return "SIGN(" + x + ")*POWER(ABS(" + x + "),1/3)";
            case 'H':
                return "EXP(" + x + ")";
            case 'I':
                return "LN(" + x + ")";
            case 'J':
                return "LOG10(" + x + ")";
            case 'N':
                return "SINH(" + x + ")";
            case 'O':
                return "COSH(" + x + ")";
            case 'P':
                return "TANH(" + x + ")";
            case 'Q':
                return "FACT(TRUNC(" + x + "))";
            case 'R':
                return "ROUND(" + x + ",0)";
            case 'S':
                return "ABS(" + x + ")";
            default:
                return x;
        }
    }

    std::string Write(int n) const {
        const Node& node = nodes[static_cast<std::size_t>(n)];
        switch (node.kind) {
            case NodeKind::Number:
                // Rounding PI() to eight decimals gives 3.14159265 again, so the value stays the
                // one the engine uses.
                return node.literal == truncatedPi ? "ROUND(PI(),8)" : node.literal;
            case NodeKind::Cell: {
                const CellRef ref = RefOfIndex(node.cell);
                std::string column = ColumnName(ref.column);
                // A column name padded with a trailing blank would break the reference, so "A " in
                // row index 0 becomes A1.
                if (column.back() == ' ') {
                    column.pop_back();
                }
                return column + std::to_string(ref.row + 1);
            }
            case NodeKind::Negate:
                return "-" + Operand(node.left);
            case NodeKind::Plus:
                return Write(node.left);
            case NodeKind::Call:
                // Results come back in the 10-decimal form too.
                return "ROUND(" + Call(node.op, node.left) + "," + std::to_string(argumentDecimals) + ")";
            case NodeKind::Binary:
                break;
        }
        switch (node.op) {
            case '%':
                // MOD takes the sign of the divisor, so the remainder is formed from absolute
                // values and given the sign of the left operand. For -7 and 3 this gives -1, where
                // MOD(-7,3) would give 2. The outer parentheses are what lets `IsAtom` count it as
                // closed.
                return "(SIGN(" + Truncated(node.left) + ")*MOD(ABS(" + Truncated(node.left) + ")," +
                       Divisor(node.right) + "))";
            case '\\':
                return "QUOTIENT(" + Truncated(node.left) + "," + Divisor(node.right) + ")";
            case '&':
                // The prefix is how workbook files store functions added after the first version
                // of their format; Excel doesn't recognise the bare name in a file.
                return "_xlfn.BITAND(" + Truncated(node.left) + "," + Truncated(node.right) + ")";
            case '|':
                return "_xlfn.BITOR(" + Truncated(node.left) + "," + Truncated(node.right) + ")";
            case '!':
                return "_xlfn.BITXOR(" + Truncated(node.left) + "," + Truncated(node.right) + ")";
            default:
                return Operand(node.left) + node.op + Operand(node.right);
        }
    }
};

// ---- Computing the tree as the standard functions do ------------------------------

// A value, or the reason why the standard functions give an error.
struct Outcome {
    // Valid only while `error` is empty.
    double value = 0;
    std::string error;
};

double RoundHalfAway(double x, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // `std::round` takes halves away from zero, as ROUND does: 2.5 becomes 3 and -2.5 becomes -3.
    return std::round(x * scale) / scale;
}

// Evaluates the same nodes as `Writer`, but with the results and errors of the standard functions.
// Each rule the writer spells out, such as a truncation or a rounding, needs its counterpart here.
struct Computer {
    const std::vector<Node>& nodes;
    AngleMode mode;

    static Outcome Fail(std::string why) { return {0, std::move(why)}; }

    Outcome CellValue(int index) const {
        const Cell* cell = CellAt(index);
        if (cell == nullptr) {
            return {};  // an empty cell counts 0 there
        }
        std::string_view display = cell->display;
        // `from_chars` doesn't skip leading blanks, so those of a right-aligned display have to go
        // first. Trailing ones don't matter, as the reading stops at the end of the number.
        const std::size_t first = display.find_first_not_of(' ');
        display = first == std::string_view::npos ? std::string_view() : display.substr(first);
        double value = 0;
        const auto [end, fault] = std::from_chars(display.data(), display.data() + display.size(), value);
        if (cell->kind == CellKind::Text || display.empty() || fault != std::errc()) {
            return Fail("nennt eine Zelle ohne Zahl");
        }
        (void)end;
        return {value, {}};
    }

    double Radians(double x) const {
        using std::numbers::pi;
        // The comparison of results depends on the same angle mode as the text, so both objects
        // get `sheet.angleMode`.
        return mode == AngleMode::Degree ? x * pi / 180 : mode == AngleMode::Grad ? x * pi / 200 : x;
    }

    double FromRadians(double r) const {
        using std::numbers::pi;
        return mode == AngleMode::Degree ? r * 180 / pi : mode == AngleMode::Grad ? r * 200 / pi : r;
    }

    // `x` arrives already rounded to ten decimals by `Compute`, which rounds the result in the
    // same way.
    Outcome Function(char code, double x) const {
        switch (code) {
            case 'A':
                return {std::sin(Radians(x)), {}};
            case 'B':
                return {std::cos(Radians(x)), {}};
            case 'D':
                return {std::tan(Radians(x)), {}};
            case 'K':
            case 'L':
                if (std::fabs(x) > 1) {
                    return Fail("ASIN/ACOS außerhalb von -1 bis 1");
                }
                return {FromRadians(code == 'K' ? std::asin(x) : std::acos(x)), {}};
            case 'M':
                return {FromRadians(std::atan(x)), {}};
            case 'F':
                return x < 0 ? Fail("SQRT einer negativen Zahl") : Outcome{std::sqrt(x), {}};
            case 'G':
                // `std::pow` of a negative base with a broken exponent is no number, hence the
                // root of the absolute value with the sign in front.
                return {(x > 0 ? 1 : x < 0 ? -1 : 0) * std::pow(std::fabs(x), 1.0 / 3), {}};
            case 'H':
                return {std::exp(x), {}};
            case 'I':
            case 'J':
                if (x <= 0) {
                    return Fail("Logarithmus einer Zahl <= 0");
                }
                return {code == 'I' ? std::log(x) : std::log10(x), {}};
            case 'N':
                return {std::sinh(x), {}};
            case 'O':
                return {std::cosh(x), {}};
            case 'P':
                return {std::tanh(x), {}};
            case 'Q': {
                // 170! is the last factorial a double can hold. The argument is cut to a whole
                // number in the loop, so 5.9 gives 5! = 120.
                if (x < 0 || x >= 171) {
                    return Fail("FACT außerhalb von 0 bis 170");
                }
                double product = 1;
                for (int i = 2; i <= static_cast<int>(x); ++i) {
                    product *= i;
                }
                return {product, {}};
            }
            case 'R':
                return {RoundHalfAway(x, 0), {}};
            case 'S':
                return {std::fabs(x), {}};
            default:
                return Fail("unbekannte Funktion");
        }
    }

    Outcome Combine(char op, double a, double b) const {
        // The cut values serve only the whole-number and bitwise operators; the others use `a` and
        // `b` as they are.
        const double ta = std::trunc(a);
        const double tb = std::trunc(b);
        switch (op) {
            case '+':
                return {a + b, {}};
            case '-':
                return {a - b, {}};
            case '*':
                return {a * b, {}};
            case '/':
                return b == 0 ? Fail("Division durch 0") : Outcome{a / b, {}};
            case '^':
                // Spreadsheets give an error for 0^0, whereas `std::pow` would return 1.
                if (a == 0 && b <= 0) {
                    return Fail("0 hoch " + std::string(b == 0 ? "0" : "einer negativen Zahl"));
                }
                return {std::pow(a, b), {}};
            case '%':
            case '\\':
                // The test is on the uncut divisor and comes first, so `tb` is at least 1 below
                // and nothing is divided by zero. For 7.9 and 2.5 the operands become 7 and 2: the
                // remainder is 1, the quotient 3.
                if (b < 1) {
                    return Fail("Teiler unter 1");
                }
                return {op == '%' ? (ta < 0 ? -1 : 1) * std::fmod(std::fabs(ta), tb) : std::trunc(ta / tb),
                        {}};
            default:
                // Both range tests must come before the casts, since converting a double that
                // doesn't fit the unsigned type is undefined. For 6 and 3 the results are 2 with
                // "&", 7 with "|" and 5 with "!".
                if (ta < 0 || tb < 0) {
                    return Fail("bitweise Verknüpfung mit negativem Operanden");
                }
                if (ta > largestBitOperand || tb > largestBitOperand) {
                    return Fail("bitweise Verknüpfung mit einem Operanden ab 2^48");
                }
                const auto x = static_cast<std::uint64_t>(ta);
                const auto y = static_cast<std::uint64_t>(tb);
                return {static_cast<double>(op == '&' ? (x & y) : op == '|' ? (x | y) : (x ^ y)), {}};
        }
    }

    Outcome Compute(int n) const {
        const Node& node = nodes[static_cast<std::size_t>(n)];
        switch (node.kind) {
            case NodeKind::Number:
                // Counterpart of the ROUND(PI(),8) in `Writer::Write`.
                return {node.literal == truncatedPi ? RoundHalfAway(std::numbers::pi, 8) : node.value, {}};
            case NodeKind::Cell:
                return CellValue(node.cell);
            case NodeKind::Plus:
                return Compute(node.left);
            case NodeKind::Negate: {
                Outcome inner = Compute(node.left);
                // An error passes through with the outcome; only the value changes its sign.
                inner.value = -inner.value;
                return inner;
            }
            case NodeKind::Call: {
                const Outcome x = Compute(node.left);
                if (!x.error.empty()) {
                    return x;
                }
                // Rounds the argument before and the result after the function, at the two places
                // where the written text has its ROUND calls.
                Outcome r = Function(node.op, RoundHalfAway(x.value, argumentDecimals));
                r.value = RoundHalfAway(r.value, argumentDecimals);
                return r;
            }
            case NodeKind::Binary:
                break;
        }
        // The left operand is computed first, so when both sides fail, the notice names the reason
        // from the left one.
        const Outcome a = Compute(node.left);
        if (!a.error.empty()) {
            return a;
        }
        const Outcome b = Compute(node.right);
        if (!b.error.empty()) {
            return b;
        }
        Outcome r = Combine(node.op, a.value, b.value);
        // Catches overflow, such as 1E200*1E200, and the root of a negative number written as a
        // power, such as (-8)^0.5, for which `std::pow` returns NaN.
        if (r.error.empty() && !std::isfinite(r.value)) {
            return Fail("Ergebnis außerhalb des Zahlbereichs");
        }
        return r;
    }
};

// The number as this program would show it in the cell; empty when it has no text.
std::string Shown(double value) {
    try {
        const NumberText text = FormatNumber(value, NumberMode::Sheet);
        // The zeros end the copied text, which `FitNumberText` then shortens in place. `PutResult`
        // takes the same steps to fill a cell, so the two must stay alike for the comparison to
        // hold.
        char fitted[numberTextCapacity] = {};
        std::copy(text.chars.begin(), text.chars.begin() + text.length, fitted);
        if (text.length > sheet.cellWidth &&
            FitNumberText(fitted, sheet.cellWidth, sizeof fitted) == Completion::NotDone) {
            return {};
        }
        return TrimmedText(fitted);
    } catch (const FormulaAbort&) {
        return {};
    }
}

// One unit of the last digit a shown number text has.
double LastDigitUnit(std::string_view shown) {
    // The unit is the power of ten of the last mantissa digit: "12.34" gives 0.01, and "1.5E+03"
    // gives 10^(3-1) = 100. An E must be followed by its exponent.
    const std::size_t e = shown.find('E');
    const std::string_view mantissa = shown.substr(0, e);
    const std::size_t point = mantissa.find('.');
    const int decimals = point == std::string_view::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
    int exponent = 0;
    if (e != std::string_view::npos) {
        // `from_chars` takes a minus but no plus, so a plus is stepped over.
        std::from_chars(shown.data() + e + 1 + (shown[e + 1] == '+' ? 1 : 0), shown.data() + shown.size(),
                        exponent);
    }
    return std::pow(10.0, exponent - decimals);
}

// Where the standard computation and the cell part: empty when they agree.
std::string Comparison(const Cell& cell, const Outcome& there) {
    const std::string here = TrimmedText(cell.display);
    double value = 0;
    const bool hereNumber =
        !here.empty() && std::from_chars(here.data(), here.data() + here.size(), value).ec == std::errc();
    if (!there.error.empty()) {
        // When neither side has a number, they agree and there is no notice.
        return hereNumber ? "dort ein Fehler (" + there.error + "), hier " + here : std::string();
    }
    const std::string shown = Shown(there.value);
    if (!hereNumber) {
        return "hier ohne Wert, dort " + (shown.empty() ? std::string("eine Zahl") : shown);
    }
    // The display is already rounded, so a difference of up to one unit of its last digit is no
    // disagreement: 0.33 here and 0.3333 there differ by 0.0033, less than 0.01.
    if (shown == here || std::fabs(there.value - value) <= LastDigitUnit(here)) {
        return {};
    }
    return "dort " + (shown.empty() ? std::string("eine andere Zahl") : shown) + " statt " + here;
}

}  // namespace

// Only the blank itself is trimmed, no tabs or line ends. A text of nothing but blanks becomes
// empty.
std::string TrimmedText(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos
               ? std::string()
               : std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Replaces references, normalises, reads the tree, then writes and computes it. For a cell that
// holds no formula the result is empty. When the translation fails, `text` stays empty and
// `notice` says so, but `named` keeps the cells found. The displays of the named cells must be up
// to date, because the comparison reads them.
TranslatedFormula TranslateFormula(int index) {
    TranslatedFormula translated;
    const Cell* cell = CellAt(index);
    if (cell == nullptr || cell->kind != CellKind::Formula) {
        return translated;
    }
    std::string text = cell->formula;
    // Declared outside the callback because `replacement` is only a view: the characters must
    // still exist after the callback has returned.
    std::string placeholder;
    // Each mention gets its own number, so A1+A1 becomes 777000777+777001777 and `named` lists the
    // cell twice. The position in `named` is the placeholder's number.
    ReplaceNamedCells(text, [&](CellRef ref, std::string_view& replacement) {
        placeholder = Placeholder(translated.named.size());
        translated.named.push_back(GridIndex(ref));
        replacement = placeholder;
        // False at the thousandth name, since 999 is the highest number three digits can hold.
        return translated.named.size() < 1000;
    });
    bool clash = false;
    for (std::size_t n = 0; n < translated.named.size(); ++n) {
        // Searches the formula as typed: a number that already contains one of the placeholders in
        // use could be taken for a reference.
        clash = clash || std::string_view(cell->formula).find(Placeholder(n)) != std::string_view::npos;
    }
    std::string normalised;
    if (clash || NormaliseCalculation(text, normalised) != ErrorNumber::None) {
        translated.notice = "Formel nicht übersetzbar; nur ihr Wert geschrieben";
        return translated;
    }
    TreeReader reader{.text = normalised, .cells = translated.named, .nodes = {}, .pos = 0, .failed = false};
    const int root = reader.Binary(1);
    // Text left over, such as a stray closing parenthesis, means the tree covers only part of the
    // formula. This test must come before the writer and the computer, which use operand indices
    // unchecked.
    if (reader.failed || root < 0 || reader.pos != normalised.size()) {
        translated.notice = "Formel nicht übersetzbar; nur ihr Wert geschrieben";
        return translated;
    }
    const Writer writer{.nodes = reader.nodes, .mode = sheet.angleMode};
    translated.text = "=" + writer.Write(root);
    const Computer computer{.nodes = reader.nodes, .mode = sheet.angleMode};
    // A disagreement only adds a notice; the translated text is kept.
    translated.notice = Comparison(*cell, computer.Compute(root));
    return translated;
}
