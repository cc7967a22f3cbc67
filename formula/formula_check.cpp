// Formula check and preparation. A calculation stays text from start to end:
// references become cell texts, function calls become their results as text, and
// only the final expression is evaluated to a number.
#include "formula/formula_check.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "formula/evaluator.h"
#include "formula/messages.h"
#include "platform/ascii.h"

FormulaWork formulaWork;

void ResetFormulaWork() { formulaWork = FormulaWork{}; }

namespace {

constexpr std::string_view piText = "(3.14159265)";
constexpr int rowLimit = 100000;  // saturation of absurd row numbers

// Column of one or two letters at the start of text; letters is set to how many.
int ColumnOfLetters(std::string_view text, std::size_t& letters) {
    const int first = UpperAscii(text[0]) - 'A';
    if (text.size() > 1 && IsAsciiLetter(text[1])) {
        letters = 2;
        return 26 * first + (UpperAscii(text[1]) - 'A') + 26;
    }
    letters = 1;
    return first;
}

// The integer value of a leading sign and digits, as the C library's atoi reads it.
int LeadingInteger(std::string_view text) {
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    int value = 0;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
        value = std::min(value * 10 + (text[pos] - '0'), rowLimit);
    }
    return negative ? -value : value;
}

// ParseCellRef on a text without blanks.
int ParseRef(std::string_view text, CellRefForm form, CellRef& ref) {
    ref = CellRef{};
    std::size_t letters = 0;
    if (form != CellRefForm::Row) {
        if (text.empty() || !IsAsciiLetter(text[0])) {
            return cellRefInvalid;
        }
        const int column = ColumnOfLetters(text, letters);
        if (column >= sheet.columns) {
            return cellRefInvalid;
        }
        ref.column = static_cast<std::int16_t>(column);
        if (form == CellRefForm::Column) {
            return column >= sheet.usedColumns ? cellRefBeyondUsed : cellRefValid;
        }
    }
    const std::string_view rest = text.substr(letters);
    if (rest.empty() || !IsNumericText(rest)) {
        return cellRefInvalid;
    }
    const int row = LeadingInteger(rest);
    if (row < 0 || row >= sheet.rows) {
        return cellRefInvalid;
    }
    ref.row = static_cast<std::int16_t>(row);
    return row >= sheet.usedRows ? cellRefBeyondUsed : cellRefValid;
}

// Removes the blanks of a zero-terminated buffer; returns the new length.
std::size_t RemoveBlanks(char* text) {
    std::size_t out = 0;
    for (std::size_t in = 0; text[in] != '\0'; ++in) {
        if (text[in] != ' ') {
            text[out++] = text[in];
        }
    }
    text[out] = '\0';
    return out;
}

// --- The work text -----------------------------------------------------------------

FormulaWork& work = formulaWork;

std::string_view Work() { return {work.text.data(), work.length}; }

// The character at i, '\0' outside the text (before its start or at its end).
char At(std::size_t i) { return i < work.length ? work.text[i] : '\0'; }

char Before(std::size_t i) { return i == 0 ? '\0' : At(i - 1); }

// Replaces count characters at pos by s; growing beyond the capacity raises 33.
void Replace(std::size_t pos, std::size_t count, std::string_view s) {
    const std::size_t length = work.length - count + s.size();
    if (length > workTextCapacity) {
        throw FormulaAbort{ErrorNumber::TextTooLong};
    }
    char* const text = work.text.data();
    std::memmove(text + pos + s.size(), text + pos + count, work.length - pos - count);
    if (!s.empty()) {
        std::memcpy(text + pos, s.data(), s.size());
    }
    work.length = length;
    text[length] = '\0';
}

void Insert(std::size_t pos, std::string_view s) { Replace(pos, 0, s); }

void Erase(std::size_t pos, std::size_t count = 1) { Replace(pos, count, {}); }

bool IsOperatorChar(char c) {
    switch (c) {
        case '+':
        case '-':
        case '*':
        case '/':
        case '%':
        case '\\':
        case '^':
        case '&':
        case '|':
        case '!':
            return true;
        default:
            return false;
    }
}

// An operator at position i: "+" and "-" directly after "E" are exponent signs.
bool IsOperatorAt(std::size_t i) {
    const char c = At(i);
    if ((c == '+' || c == '-') && Before(i) == 'E') {
        return false;
    }
    return IsOperatorChar(c);
}

// --- Normalisation -------------------------------------------------------------------

void UpperCaseWithoutBlanks() {
    std::size_t out = 0;
    for (std::size_t in = 0; in < work.length; ++in) {
        if (work.text[in] != ' ') {
            work.text[out++] = UpperAscii(work.text[in]);
        }
    }
    work.length = out;
    work.text[out] = '\0';
}

// PI standing as a whole word becomes (3.14159265).
void ReplacePi() {
    for (std::size_t i = Work().find("PI"); i != std::string_view::npos; i = Work().find("PI", i)) {
        if (IsWordSeparator(Before(i)) && IsWordSeparator(At(i + 2))) {
            Replace(i, 2, piText);
            i += piText.size();
        } else {
            i += 2;
        }
    }
}

// Isolated letters (other than E) are refused; ".5" gains its 0 and "5." loses its
// point. Returns 0 or 10.
int CheckLettersAndPoints() {
    for (std::size_t i = 0; i < work.length; ++i) {
        const char c = At(i);
        const char prev = Before(i);
        const char next = At(i + 1);
        if (IsAsciiLetter(c) && c != 'E' && !IsAsciiLetter(prev) && !IsAsciiLetter(next)) {
            return ErrorNumber::BadCharacter;
        }
        if (c == '.' && !IsDigit(prev) && IsDigit(next)) {
            Insert(i, "0");
            ++i;
        } else if (c == '.' && IsDigit(prev) && !IsDigit(next)) {
            Erase(i);
            --i;
        }
    }
    return 0;
}

// One bit per letter A-Z.
constexpr std::uint32_t LetterMask(std::string_view text) {
    std::uint32_t mask = 0;
    for (const char c : text) {
        if (c >= 'A' && c <= 'Z') {
            mask |= 1u << (c - 'A');
        }
    }
    return mask;
}

// Every function name, wherever it stands, becomes its code letter. A name whose
// letters are not all in the text is not searched for; a code letter put in can
// complete a later name, so it joins the letters of the text.
void ReplaceFunctionNames() {
    std::uint32_t letters = LetterMask(Work());
    for (const FunctionName& function : functionNames) {
        const std::uint32_t needed = LetterMask(function.name);
        if ((letters & needed) != needed) {
            continue;
        }
        const std::string_view code(&function.code, 1);
        for (std::size_t i = Work().find(function.name); i != std::string_view::npos;
             i = Work().find(function.name, i)) {
            Replace(i, function.name.size(), code);
            letters |= LetterMask(code);
            ++i;
        }
    }
}

// End of an optionally signed number at pos; pos when none is there.
std::size_t SignedNumberEnd(std::size_t pos) {
    std::size_t start = pos;
    if (At(start) == '+' || At(start) == '-') {
        ++start;
    }
    if (!IsDigit(At(start))) {
        return pos;
    }
    return ScanNumber(Work(), start);
}

// A code letter with a bare number (A30) gets parentheses around it: A(30).
void ParenthesiseBareArguments() {
    for (std::size_t i = 0; i < work.length; ++i) {
        if (!IsCodeLetter(At(i)) || At(i + 1) == '(') {
            continue;
        }
        Insert(i + 1, "(");
        const std::size_t end = SignedNumberEnd(i + 2);
        Insert(end, ")");
        i = end;
    }
}

// Only the characters of the language, and balanced parentheses. Returns 0, 7, 8,
// 9 or 10.
int CheckCharactersAndParentheses() {
    int opens = 0;
    int closes = 0;
    for (std::size_t i = 0; i < work.length; ++i) {
        const char c = At(i);
        const bool allowed = IsDigit(c) || IsOperatorChar(c) || IsCodeLetter(c) || c == '.' || c == 'E' ||
                             c == '(' || c == ')';
        if (!allowed) {
            return ErrorNumber::BadCharacter;
        }
        opens += c == '(' ? 1 : 0;
        closes += c == ')' ? 1 : 0;
    }
    if (opens > closes) {
        return ErrorNumber::RightParenMissing;
    }
    if (closes > opens) {
        return ErrorNumber::LeftParenMissing;
    }
    if (opens > 0 && work.length < 3) {
        return ErrorNumber::Parenthesis;
    }
    return 0;
}

int Normalise() {
    UpperCaseWithoutBlanks();
    ReplacePi();
    if (const int error = CheckLettersAndPoints(); error != ErrorNumber::None) {
        return error;
    }
    ReplaceFunctionNames();
    ParenthesiseBareArguments();
    return CheckCharactersAndParentheses();
}

// --- Syntax check --------------------------------------------------------------------

// What may follow an operator, a sign or "(": an operand's start.
bool StartsOperand(char c) { return c == '(' || c == '+' || c == '-' || IsDigit(c) || IsCodeLetter(c); }

bool FirstPositionOk() {
    const char c = At(0);
    return c == '(' || c == '+' || c == '-' || IsDigit(c) || (IsCodeLetter(c) && At(1) == '(');
}

// Judges position i of the text (prev and next as they are before any change at i).
// Returns 0, 11 or 13; removed is set when the character at i was taken out.
int CheckPosition(std::size_t i, bool& removed) {
    const char c = At(i);
    const char prev = Before(i);
    const char next = At(i + 1);
    const bool prevOperator = i > 0 && IsOperatorAt(i - 1);
    removed = false;
    if ((c == '+' || c == '-') && prev == 'E') {
        return 0;  // an exponent sign
    }
    switch (c) {
        case '*':
        case '/':
        case '%':
        case '\\':
        case '^':
            return (prev == ')' || IsDigit(prev)) && StartsOperand(next) ? 0 : ErrorNumber::Syntax;
        case '&':
        case '|':
        case '!':
            if (!IsDigit(prev) && prev != ')') {
                return ErrorNumber::BitOperand;
            }
            return StartsOperand(next) ? 0 : ErrorNumber::Syntax;
        case '+':
            if (prev == '(' || prevOperator || IsCodeLetter(prev) || next == '+' || next == '-') {
                Erase(i);
                removed = true;
            } else if (prev != ')' && prev != 'E' && !IsDigit(prev)) {
                return ErrorNumber::Syntax;
            }
            return StartsOperand(next) ? 0 : ErrorNumber::Syntax;
        case '-':
            if (prev == '-') {
                work.text[i - 1] = '+';
                Erase(i);
                removed = true;
            } else if (prev != '(' && !prevOperator && !IsCodeLetter(prev) && prev != ')' && prev != 'E' &&
                       !IsDigit(prev)) {
                return ErrorNumber::Syntax;
            }
            return StartsOperand(next) ? 0 : ErrorNumber::Syntax;
        case '(':
            return (prev == '(' || prevOperator || IsCodeLetter(prev)) && StartsOperand(next)
                       ? 0
                       : ErrorNumber::Syntax;
        case ')':
            return (prev == ')' || IsDigit(prev)) && (next == ')' || IsOperatorAt(i + 1))
                       ? 0
                       : ErrorNumber::Syntax;
        case '.':
            return IsDigit(prev) && IsDigit(next) ? 0 : ErrorNumber::Syntax;
        default:
            break;
    }
    if (IsCodeLetter(c)) {
        const bool ok = work.length >= 3 && (prev == '(' || prevOperator) &&
                        (next == '+' || next == '-' || next == '(' || IsDigit(next));
        return ok ? 0 : ErrorNumber::Syntax;
    }
    return 0;  // digits and "E"
}

// Returns 0, 11 or 13; trailing operators and unary or doubled signs are removed.
int CheckSyntax() {
    if (!FirstPositionOk()) {
        return ErrorNumber::Syntax;
    }
    for (std::size_t i = 1; i < work.length; ++i) {
        if (i == work.length - 1) {
            // The last character: anything but ")" or a digit is dropped (5+3* is 5+3).
            if (At(i) != ')' && !IsDigit(At(i))) {
                Erase(i);
            }
            break;
        }
        bool removed = false;
        if (const int error = CheckPosition(i, removed); error != ErrorNumber::None) {
            return error;
        }
    }
    return 0;
}

// --- Function calls ------------------------------------------------------------------

bool IsCallAt(std::size_t open) { return At(open) == '(' && open > 0 && IsCodeLetter(At(open - 1)); }

void AddGroup(std::size_t open, std::size_t close) {
    if (work.groupCount < maxGroups) {
        work.groups[static_cast<std::size_t>(work.groupCount)] = {.open = static_cast<std::int16_t>(open),
                                                                  .close = static_cast<std::int16_t>(close),
                                                                  .argument = {}};
    }
    ++work.groupCount;
}

// The partner of the "(" at open, by counting; npos when there is none.
std::size_t MatchingClose(std::size_t open) {
    int depth = 1;
    for (std::size_t i = open + 1; i < work.length; ++i) {
        depth += At(i) == '(' ? 1 : At(i) == ')' ? -1 : 0;
        if (depth == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

// Records the function calls whose argument holds no parenthesis; when every
// argument holds some, the last call matched by counting. Returns the number of
// groups, or -12 for more than 20.
int FindGroups() {
    work.groupCount = 0;
    std::size_t lastCall = std::string_view::npos;
    std::size_t i = 1;
    while (i < work.length) {
        if (!IsCallAt(i)) {
            ++i;
            continue;
        }
        lastCall = i;
        std::size_t ahead = i + 1;
        while (ahead < work.length && At(ahead) != '(' && At(ahead) != ')') {
            ++ahead;
        }
        if (ahead == work.length) {
            break;
        }
        if (At(ahead) == ')') {
            AddGroup(i, ahead);
            i = ahead + 1;
        } else {
            i = ahead;
        }
    }
    if (work.groupCount == 0 && lastCall != std::string_view::npos) {
        // Without a group the scan has met every call, so lastCall is the last one.
        const std::size_t close = MatchingClose(lastCall);
        if (close != std::string_view::npos) {
            AddGroup(lastCall, close);
        }
    }
    if (work.groupCount > maxGroups) {
        return -ErrorNumber::TooManyGroups;
    }
    return work.groupCount;
}

// Evaluates every group's argument, then replaces each call by its result in
// parentheses. Returns 0 or a function's error number.
int ResolveGroups() {
    const auto groups = std::span(work.groups.data(), static_cast<std::size_t>(work.groupCount));
    for (FormulaGroup& group : groups) {
        const std::size_t open = static_cast<std::size_t>(group.open);
        const std::size_t close = static_cast<std::size_t>(group.close);
        group.argument =
            FormatNumber(EvaluateExpression(Work().substr(open + 1, close - open - 1)), NumberMode::Argument);
    }
    for (std::size_t g = 0; g < groups.size(); ++g) {
        FormulaGroup& group = groups[g];
        const std::size_t open = static_cast<std::size_t>(group.open);
        const std::size_t close = static_cast<std::size_t>(group.close);
        if (const int error = ApplyFunction(At(open - 1), group.argument); error != ErrorNumber::None) {
            return error;
        }
        if (work.length + group.argument.length > workTextCapacity + 1) {
            throw FormulaAbort{ErrorNumber::TextTooLong};
        }
        const std::size_t argumentLength = close - open - 1;
        Replace(open + 1, argumentLength, group.argument.View());
        Erase(open - 1);
        const int shift = static_cast<int>(group.argument.length) - static_cast<int>(argumentLength) - 1;
        for (std::size_t later = g + 1; later < groups.size(); ++later) {
            groups[later].open = static_cast<std::int16_t>(groups[later].open + shift);
            groups[later].close = static_cast<std::int16_t>(groups[later].close + shift);
        }
    }
    return 0;
}

// The first occurrence of the token in the text that lies outside the characters
// marked in putIn; npos when there is none.
std::size_t FindOutsidePutIn(const std::string& text, const std::string& putIn, std::string_view token) {
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + 1)) {
        if (putIn.find('\1', at) >= at + token.size()) {
            return at;
        }
    }
    return std::string::npos;
}

// Removes the blanks of the text and upper-cases it, then offers each token that
// names a cell of the grid, left to right, to `replace`: it sets the replacement
// (left empty, the token stays) and returns false to stop. The first occurrence of
// the token's characters in the text as it then stands, outside what was put in
// before, is replaced. Returns the number of tokens replaced, or -1 when `replace`
// stopped.
template <typename Replace>
int ReplaceReferences(std::string& text, Replace replace) {
    UpperCaseFormula(text);
    const std::string tokens = text;
    // Marks the characters of the display texts put in: a short exponent text such as
    // 1E5 holds what looks like a reference, which must not be replaced in turn.
    std::string putIn(text.size(), '\0');
    int count = 0;
    std::size_t start = 0;
    while (start < tokens.size()) {
        const std::size_t end = std::min(tokens.find_first_of(referenceSeparators, start), tokens.size());
        const std::string_view token = std::string_view(tokens).substr(start, end - start);
        start = end + 1;
        CellRef ref;
        if (token.empty() || ParseRef(token, CellRefForm::Cell, ref) == cellRefInvalid) {
            continue;
        }
        std::string_view replacement;
        if (!replace(ref, replacement)) {
            return -1;
        }
        const std::size_t at = replacement.empty() ? std::string::npos : FindOutsidePutIn(text, putIn, token);
        if (at != std::string::npos) {
            text.replace(at, token.size(), replacement);
            putIn.replace(at, token.size(), replacement.size(), '\1');
            ++count;
        }
    }
    return count;
}

// Errors that lie in the text of a calculation, whatever the values it names:
// characters, parentheses, syntax, too many calls, too long.
bool IsTextError(int error) {
    return (error >= ErrorNumber::Parenthesis && error <= ErrorNumber::BitOperand) ||
           error == ErrorNumber::TextTooLong;
}

}  // namespace

bool IsWordSeparator(char c) {
    const auto u = static_cast<unsigned char>(c);
    const bool wordCharacter =
        IsAsciiLetter(c) || IsDigit(c) || (u >= 128 && u <= 154) || (u >= 224 && u <= 239);
    return !wordCharacter;
}

int ParseCellRef(char* text, CellRefForm form, CellRef& ref) {
    const std::size_t length = RemoveBlanks(text);
    return ParseRef({text, length}, form, ref);
}

int ParseCellRef(std::string& text, CellRefForm form, CellRef& ref) {
    std::erase(text, ' ');
    return ParseRef(text, form, ref);
}

void UpperCaseFormula(std::string& text) {
    std::erase(text, ' ');
    std::transform(text.begin(), text.end(), text.begin(), UpperAscii);
}

int SubstituteReferences(std::string& text) {
    return ReplaceReferences(text, [](CellRef ref, std::string_view& replacement) {
        const Cell* cell = CellAt(GridIndex(ref));
        if (cell == nullptr) {
            return true;
        }
        replacement = cell->display != nullptr ? cell->display : "";
        return cell->kind != CellKind::Text && IsNumericText(replacement);
    });
}

int ReplaceNamedCells(std::string& text, const std::function<bool(CellRef, std::string_view&)>& replace) {
    return ReplaceReferences(text, replace);
}

int CheckFormulaText(std::string_view formula) {
    std::string text(formula);
    ReplaceReferences(text, [](CellRef, std::string_view& replacement) {
        replacement = "1";
        return true;
    });
    int error = 0;
    try {
        NumberText result;
        error = EvaluateFormula(text, result);
    } catch (const FormulaAbort& abort) {
        error = abort.number;
    }
    return IsTextError(error) ? error : 0;
}

namespace {

// Puts the text into the work text, normalises and checks it. Raises 33 for a text
// longer than the work text holds.
int PrepareWork(std::string_view text) {
    if (text.size() > workTextCapacity) {
        throw FormulaAbort{ErrorNumber::TextTooLong};
    }
    std::copy(text.begin(), text.end(), work.text.begin());
    work.length = text.size();
    work.text[work.length] = '\0';
    work.groupCount = 0;
    if (work.length == 0) {
        return 0;
    }
    if (const int error = Normalise(); error != ErrorNumber::None) {
        return error;
    }
    return CheckSyntax();
}

}  // namespace

int NormaliseCalculation(std::string_view text, std::string& normalised) {
    try {
        if (const int error = PrepareWork(text); error != ErrorNumber::None) {
            return error;
        }
    } catch (const FormulaAbort& abort) {
        return abort.number;
    }
    normalised.assign(Work());
    return 0;
}

int EvaluateFormula(std::string_view text, NumberText& result) {
    result = NumberText{};
    if (const int error = PrepareWork(text); error != 0 || work.length == 0) {
        return error;
    }
    for (int groups = FindGroups(); groups != 0; groups = FindGroups()) {
        if (groups < 0) {
            return -groups;
        }
        if (const int error = ResolveGroups(); error != ErrorNumber::None) {
            return error;
        }
    }
    result = FormatNumber(EvaluateExpression(Work()), NumberMode::Sheet);
    return 0;
}
