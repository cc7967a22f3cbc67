// Compiled formulas. The compiled form is a byte string: a mark (1 compiled, 0 not),
// the length the calculation text has without its references, the characters its
// function names give up when they become code letters, the number of function
// calls, then the terms and operators in evaluation order (operands first, each
// operator after its two operands, as the evaluator's binding powers group them):
// an operator as its character, 'r' (or 'p' for a reference beside "^") and a
// two-byte grid index for a reference, 'n' and the eight bytes of a double for a
// number, 'f' and the code letter for a function call after its argument, and a
// zero at the end.
//
// Why a run equals the text path: the formula's words are split at the same
// separators SubstituteReferences uses, and every word holding a letter must be a
// reference or a function name before its "(", so once each named cell's number
// has replaced its word no letter is left but the names' (each reference is found
// where it stands, nothing earlier can match it: a name is followed by "(").
// The names become their code letters and nothing else changes in the check but
// the sign of a negative number: "a+-b" becomes "a-b" and "a--b" "a+b", the same
// steps, and a sign binds tighter than every operator but "^", so a negative
// number beside "^" is left to the text path. Each innermost call is replaced by
// its result in parentheses: the function of its argument's number, both in the
// argument form, which ArgumentValue reads exactly as the text is read. So the
// evaluator meets these terms, grouped by the same binding powers, every level
// to the left. A named cell with an exponent or any other text is left to the
// text path, as is a calculation text that could grow beyond its limit; the text
// path also meets every abort and function error again and decides it.
#include "formula/compiled_formula.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "formula/evaluator.h"
#include "formula/formula_check.h"
#include "formula/messages.h"
#include "platform/ascii.h"
#include "sheet/sheet.h"

namespace {

constexpr std::uint8_t compiledMark = 1;
constexpr char referenceItem = 'r';
constexpr char powerReferenceItem = 'p';
constexpr char numberItem = 'n';
constexpr char functionItem = 'f';
constexpr std::size_t headerSize = 4;
// Longest text a function's result in the argument form can have
// ("-9999999999.9999999999"), and the most characters replacing one call by it can
// add to the calculation text (its argument has at least one character, and the
// code letter goes).
constexpr std::size_t resultRoom = 22;
constexpr std::size_t callGrowth = resultRoom - 2;
constexpr std::string_view binaryOperators = "+-*/%\\^&|!";
// A formula of at most 76 characters has at most 38 terms.
constexpr std::size_t maxTerms = cellInputLength / 2 + 1;

// A letter of the upper-cased text.
bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

// Appends items to the compiled form; full is set when one did not fit.
struct CompiledWriter {
    std::span<std::uint8_t, compiledFormulaCapacity> out;
    std::size_t size = headerSize;
    bool full = false;

    void Bytes(const void* bytes, std::size_t count) {
        if (size + count > out.size()) {
            full = true;
            return;
        }
        std::memcpy(out.data() + size, bytes, count);
        size += count;
    }
    void Item(char kind) { Bytes(&kind, 1); }
    void Reference(int index, char kind) {
        const std::uint8_t bytes[] = {static_cast<std::uint8_t>(kind),
                                      static_cast<std::uint8_t>(index & 0xFF),
                                      static_cast<std::uint8_t>(index >> 8)};
        Bytes(bytes, sizeof bytes);
    }
    void Call(char code) {
        const std::uint8_t bytes[] = {static_cast<std::uint8_t>(functionItem),
                                      static_cast<std::uint8_t>(code)};
        Bytes(bytes, sizeof bytes);
    }
    void Number(double value) {
        Item(numberItem);
        Bytes(&value, sizeof value);
    }
};

// End of digits with an optional point and decimals at pos; npos for a point
// without decimals.
std::size_t PlainNumberEnd(std::string_view text, std::size_t pos) {
    while (pos < text.size() && IsDigit(text[pos])) {
        ++pos;
    }
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        if (pos >= text.size() || !IsDigit(text[pos])) {
            return std::string_view::npos;
        }
        while (pos < text.size() && IsDigit(text[pos])) {
            ++pos;
        }
    }
    return pos;
}

// Operators, open parentheses ("(", or a function's code letter for its "(")
// waiting for their right side.
struct PendingOperators {
    char stack[cellInputLength] = {};
    std::size_t size = 0;

    // Moves the waiting operators binding at least `power` to the writer, up to the
    // innermost open parenthesis.
    void Release(int power, CompiledWriter& writer) {
        while (size > 0 && BindingPower(stack[size - 1]) >= power) {
            writer.Item(stack[--size]);
        }
    }
};

// The code letter of a function name, or 0.
char FunctionCode(std::string_view word) {
    for (const FunctionName& function : functionNames) {
        if (function.name == word) {
            return function.code;
        }
    }
    return '\0';
}

// What CompileTerms counts besides the items.
struct CompiledCounts {
    std::size_t referenceLength = 0;  // characters of the references
    std::size_t nameShrink = 0;       // characters the names give up as code letters
    int references = 0;
    int calls = 0;
};

// Reads the blank-free, upper-cased text into the writer. False when the text is
// not of the compiled form.
bool CompileTerms(std::string_view text, CompiledWriter& writer, CompiledCounts& counts) {
    PendingOperators pending;
    bool expectTerm = true;
    char lastOperator = '\0';
    // Where the kind of the reference just read stands; npos after any other term.
    std::size_t lastReference = std::string_view::npos;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (IsDigit(c) && expectTerm) {
            const std::size_t end = PlainNumberEnd(text, i);
            if (end == std::string_view::npos) {
                return false;
            }
            double value = 0;
            std::from_chars(text.data() + i, text.data() + end, value);
            writer.Number(value);
            lastReference = std::string_view::npos;
            i = end;
            expectTerm = false;
        } else if (IsUpperLetter(c) && expectTerm) {
            const std::size_t end = std::min(text.find_first_of(referenceSeparators, i), text.size());
            std::string word(text.substr(i, end - i));
            if (const char code = FunctionCode(word); code != '\0' && end < text.size() && text[end] == '(') {
                pending.stack[pending.size++] = code;
                counts.nameShrink += word.size() - 1;
                ++counts.calls;
                i = end + 1;
                continue;
            }
            CellRef ref;
            if (ParseCellRef(word, CellRefForm::Cell, ref) == cellRefInvalid) {
                return false;
            }
            lastReference = writer.size;
            writer.Reference(GridIndex(ref), lastOperator == '^' ? powerReferenceItem : referenceItem);
            counts.referenceLength += end - i;
            ++counts.references;
            i = end;
            expectTerm = false;
        } else if (c == '(' && expectTerm) {
            pending.stack[pending.size++] = c;
            ++i;
        } else if (c == ')' && !expectTerm) {
            pending.Release(1, writer);
            if (pending.size == 0) {
                return false;
            }
            const char open = pending.stack[--pending.size];
            if (open != '(') {
                writer.Call(open);
            }
            lastReference = std::string_view::npos;
            ++i;
        } else if (binaryOperators.find(c) != std::string_view::npos && !expectTerm) {
            if (c == '^' && lastReference < writer.size) {
                writer.out[lastReference] = static_cast<std::uint8_t>(powerReferenceItem);
            }
            pending.Release(BindingPower(c), writer);
            pending.stack[pending.size++] = c;
            lastOperator = c;
            expectTerm = true;
            ++i;
        } else {
            return false;
        }
    }
    pending.Release(1, writer);
    return !expectTerm && pending.size == 0 && counts.calls <= maxGroups;
}

// The number of a named cell in the compiled form; false when the text path must
// decide: no plain number there, or a negative one beside "^". length grows by the
// display text's length.
bool ReferenceValue(char kind, int index, double& value, std::size_t& length) {
    Cell* cell = sheet.slots[index];
    if (cell == nullptr || cell->kind == CellKind::Text || !PlainDisplayValue(*cell, value)) {
        return false;
    }
    length += cell->displayLength;
    return kind != powerReferenceItem || !std::signbit(value);
}

// a = a op b. The four basic operators are Combine's steps without its abort: a
// result that is not finite (or a division by zero) is the text path's to decide.
bool Step(char op, double& a, double b) {
    double result = 0;
    switch (op) {
        case '+':
            result = a + b;
            break;
        case '-':
            result = a - b;
            break;
        case '*':
            result = a * b;
            break;
        case '/':
            if (b == 0) {
                return false;
            }
            result = a / b;
            break;
        default:
            a = Combine(op, a, b);
            return true;
    }
    a = result;
    return std::isfinite(result);
}

// A function call on the argument's number, both in the argument form; false on a
// function error.
bool CallValue(char code, double& value) {
    int error = ErrorNumber::None;
    const double result = FunctionValue(code, ArgumentValue(value), error);
    if (error != ErrorNumber::None) {
        return false;
    }
    value = ArgumentValue(result);
    return true;
}

}  // namespace

std::size_t CompileFormula(std::string_view formula, std::span<std::uint8_t, compiledFormulaCapacity> out) {
    std::string text(formula);
    UpperCaseFormula(text);
    CompiledWriter writer{.out = out};
    CompiledCounts counts;
    const bool compiled = text.size() <= cellInputLength && CompileTerms(text, writer, counts);
    writer.Item('\0');
    if (!compiled || counts.references == 0 || writer.full) {
        out[0] = 0;
        return 1;
    }
    out[0] = compiledMark;
    out[1] = static_cast<std::uint8_t>(text.size() - counts.referenceLength);
    out[2] = static_cast<std::uint8_t>(counts.nameShrink);
    out[3] = static_cast<std::uint8_t>(counts.calls);
    return writer.size;
}

bool RunCompiledFormula(const std::uint8_t* compiled, double& value) {
    if (compiled == nullptr || compiled[0] != compiledMark) {
        return false;
    }
    std::size_t length = compiled[1];
    double stack[maxTerms];
    stack[0] = 0;  // a compiled form has terms; this only says so to the compiler
    std::size_t size = 0;
    try {
        for (const std::uint8_t* item = compiled + headerSize; *item != '\0';) {
            const char kind = static_cast<char>(*item++);
            if (kind == referenceItem || kind == powerReferenceItem) {
                if (!ReferenceValue(kind, item[0] | (item[1] << 8), stack[size], length)) {
                    return false;
                }
                ++size;
                item += 2;
            } else if (kind == numberItem) {
                std::memcpy(&stack[size++], item, sizeof(double));
                item += sizeof(double);
            } else if (kind == functionItem) {
                if (!CallValue(static_cast<char>(*item++), stack[size - 1])) {
                    return false;
                }
            } else {
                --size;
                if (!Step(kind, stack[size - 1], stack[size])) {
                    return false;
                }
            }
        }
    } catch (const FormulaAbort&) {
        return false;
    }
    value = stack[0];
    // The text before the check, and the text while the calls are replaced: before
    // each replacement its length and the result's must stay within the limit + 1.
    const std::size_t calls = compiled[3];
    return length <= workTextCapacity &&
           (calls == 0 || length - compiled[2] + callGrowth * calls + 2 <= workTextCapacity);
}
