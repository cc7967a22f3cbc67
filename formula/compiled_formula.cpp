// Compiled formulas. The compiled form is a byte string: a mark (1 compiled, 0 not),
// the length the calculation text has without its references, then the terms and
// operators in evaluation order (operands first, each operator after its two
// operands, as the evaluator's binding powers group them): an operator as its
// character, 'r' and a two-byte grid index for a reference, 'n' and the eight bytes
// of a double for a number, and a zero at the end.
//
// Why a run equals the text path: the formula's words are split at the same
// separators SubstituteReferences uses, and every word holding a letter must be a
// reference, so once each named cell's plain number has replaced its word no letter
// is left (each reference is found where it stands, nothing earlier can match it).
// The resulting text has no sign before a term, no lone point, no exponent and no
// function, so the check changes nothing in it and the evaluator reads exactly
// these terms, grouped by the same binding powers, every level to the left. A named cell with a sign, an exponent or any other text is left to
// the text path, which also meets every abort again and decides it.
#include "compiled_formula.h"

#include "evaluator.h"
#include "formula_check.h"
#include "sheet.h"

#include <charconv>
#include <cstring>
#include <string>

namespace {

constexpr std::uint8_t compiledMark = 1;
constexpr char referenceItem = 'r';
constexpr char numberItem = 'n';
constexpr std::size_t headerSize = 2;
constexpr std::string_view binaryOperators = "+-*/%\\^&|!";
// A formula of at most 76 characters has at most 38 terms.
constexpr std::size_t maxTerms = cellInputLength / 2 + 1;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A letter of the upper-cased text.
bool IsUpperLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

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
    void Reference(int index) {
        const std::uint8_t bytes[] = {static_cast<std::uint8_t>(referenceItem), static_cast<std::uint8_t>(index & 0xFF),
                                      static_cast<std::uint8_t>(index >> 8)};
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

// Operators and open parentheses waiting for their right side.
struct PendingOperators {
    char stack[cellInputLength] = {};
    std::size_t size = 0;

    // Moves the waiting operators binding at least `power` to the writer, up to the
    // innermost open parenthesis.
    void Release(int power, CompiledWriter& writer) {
        while (size > 0 && stack[size - 1] != '(' && BindingPower(stack[size - 1]) >= power) {
            writer.Item(stack[--size]);
        }
    }
};

// Reads the blank-free, upper-cased text into the writer. False when the text is
// not of the compiled form; references counts the references read.
bool CompileTerms(std::string_view text, CompiledWriter& writer, std::size_t& referenceLength, int& references) {
    PendingOperators pending;
    bool expectTerm = true;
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
            i = end;
            expectTerm = false;
        } else if (IsUpperLetter(c) && expectTerm) {
            const std::size_t end = std::min(text.find_first_of(referenceSeparators, i), text.size());
            std::string word(text.substr(i, end - i));
            CellRef ref;
            if (ParseCellRef(word, CellRefForm::Cell, ref) == cellRefInvalid) {
                return false;
            }
            writer.Reference(GridIndex(ref));
            referenceLength += end - i;
            ++references;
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
            --pending.size;
            ++i;
        } else if (binaryOperators.find(c) != std::string_view::npos && !expectTerm) {
            pending.Release(BindingPower(c), writer);
            pending.stack[pending.size++] = c;
            expectTerm = true;
            ++i;
        } else {
            return false;
        }
    }
    pending.Release(1, writer);
    return !expectTerm && pending.size == 0;
}

}  // namespace

std::size_t CompileFormula(std::string_view formula, std::span<std::uint8_t, compiledFormulaCapacity> out) {
    std::string text(formula);
    UpperCaseFormula(text);
    CompiledWriter writer{.out = out};
    std::size_t referenceLength = 0;
    int references = 0;
    const bool compiled =
        text.size() <= cellInputLength && CompileTerms(text, writer, referenceLength, references);
    writer.Item('\0');
    if (!compiled || references == 0 || writer.full) {
        out[0] = 0;
        return 1;
    }
    out[0] = compiledMark;
    out[1] = static_cast<std::uint8_t>(text.size() - referenceLength);
    return writer.size;
}

bool RunCompiledFormula(const std::uint8_t* compiled, double& value) {
    if (compiled == nullptr || compiled[0] != compiledMark) {
        return false;
    }
    std::size_t length = compiled[1];
    double stack[maxTerms];
    std::size_t size = 0;
    try {
        for (const std::uint8_t* item = compiled + headerSize; *item != '\0';) {
            const char kind = static_cast<char>(*item++);
            if (kind == referenceItem) {
                Cell* cell = sheet.slots[item[0] | (item[1] << 8)];
                item += 2;
                if (cell == nullptr || cell->kind == CellKind::Text || !PlainDisplayValue(*cell, stack[size])) {
                    return false;
                }
                ++size;
                length += cell->displayLength;
            } else if (kind == numberItem) {
                std::memcpy(&stack[size++], item, sizeof(double));
                item += sizeof(double);
            } else {
                --size;
                stack[size - 1] = Combine(kind, stack[size - 1], stack[size]);
            }
        }
    } catch (const FormulaAbort&) {
        return false;
    }
    value = stack[0];
    return length <= workTextCapacity;
}
