// The sheet model and cell store. Columns and rows are 0-based; the grid index runs
// column by column (column x 126 + row).
#include "sheet/sheet.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/allocation.h"
#include "platform/cp437.h"

namespace {

constexpr auto tagText = "[TEXT]"_cp437;
constexpr auto tagCalc = "[CALC]"_cp437;
constexpr auto tagAuto = "[AUTO]"_cp437;
constexpr auto tagManual = "[MANUFORM]"_cp437;
constexpr auto tagAutomatic = "[AUTOFORM]"_cp437;
constexpr auto tagRadian = "[RADIAN]"_cp437;
constexpr auto tagDegree = "[DEGREE]"_cp437;
constexpr auto tagGrad = "[NEUDEG]"_cp437;
constexpr auto kindText = "TEXT"_cp437;
constexpr auto kindValue = "WERT"_cp437;
constexpr auto kindFormula = "FORMEL"_cp437;
constexpr auto kindEmpty = "LEER"_cp437;

// Exponent form: one digit, point, "E", sign, three digits; a minus sign adds one.
constexpr int exponentRoom = 7;

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

void ReleaseCell(Cell* cell) {
    ReleaseBlock(cell->display);
    ReleaseBlock(cell->formula);
    cell->~Cell();
    ReleaseBlock(cell);
}

void CopyText(char* target, const char* source, std::size_t limit) {
    const std::size_t length = source == nullptr ? 0 : strnlen(source, limit);
    if (length > 0) {
        std::memcpy(target, source, length);
    }
    target[length] = '\0';
}

// The display text's block: its room, then the number it reads as.
constexpr std::size_t displayBlockSize = displayValueOffset + sizeof(double);

// A cell record with its texts' storage, or nullptr when any allocation failed
// (then nothing stays allocated). A formula cell gets its text, at most 76 characters.
Cell* NewCell(CellKind kind, const char* formula) {
    void* record = TryAllocate(sizeof(Cell));
    if (record == nullptr) {
        return nullptr;
    }
    Cell* cell = new (record) Cell{};
    cell->kind = kind;
    if (kind == CellKind::Formula) {
        const std::size_t length = formula == nullptr ? 0 : strnlen(formula, cellInputLength);
        cell->formula = static_cast<char*>(TryAllocate(length + 1));
        if (cell->formula == nullptr) {
            ReleaseCell(cell);
            return nullptr;
        }
        CopyText(cell->formula, formula, length);
        cell->formulaLength = static_cast<std::uint8_t>(length);
    }
    cell->display = static_cast<char*>(TryAllocate(displayBlockSize));
    if (cell->display == nullptr) {
        ReleaseCell(cell);
        return nullptr;
    }
    cell->display[0] = '\0';
    return cell;
}

// Puts a new cell into an empty slot; the formula count follows.
void PlaceCell(int index, Cell* cell) {
    sheet.slots[index] = cell;
    if (cell->kind == CellKind::Formula) {
        ++sheet.formulaCount;
    }
}

bool RowHoldsCell(int row) {
    for (int column = 0; column < sheetColumns; ++column) {
        if (sheet.slots[GridIndex(column, row)] != nullptr) {
            return true;
        }
    }
    return false;
}

bool ColumnHoldsCell(int column) {
    for (int row = 0; row < sheetRows; ++row) {
        if (sheet.slots[GridIndex(column, row)] != nullptr) {
            return true;
        }
    }
    return false;
}

void RequestRedraw() {
    if (sheetViewHooks.requestRedraw != nullptr) {
        sheetViewHooks.requestRedraw();
    }
}

}  // namespace

std::size_t AlignText(char* text, std::size_t length) {
    std::size_t first = 0;
    while (first < length && text[first] == ' ') {
        ++first;
    }
    std::size_t end = length;
    while (end > first && text[end - 1] == ' ') {
        --end;
    }
    const int trimmed = static_cast<int>(end - first);
    const int width = sheet.cellWidth;
    int pad = 0;
    switch (sheet.alignment) {
    case Alignment::Left:
        break;
    case Alignment::Right:
        pad = width - trimmed;
        break;
    case Alignment::Centred:
        pad = width / 2 - trimmed / 2;
        break;
    }
    pad = std::max(pad, 0);
    if (pad != static_cast<int>(first)) {
        std::memmove(text + pad, text + first, static_cast<std::size_t>(trimmed));
        std::memset(text, ' ', static_cast<std::size_t>(pad));
    }
    text[pad + trimmed] = '\0';
    return static_cast<std::size_t>(pad + trimmed);
}

namespace {

void AlignSlot(int index) {
    Cell* cell = sheet.slots[index];
    if (cell != nullptr && cell->display[0] != '\0') {
        AlignText(cell->display, std::strlen(cell->display));
        DisplayChanged(*cell);
    }
}

const char* SkipBlanks(const char* text) {
    while (*text == ' ') {
        ++text;
    }
    return text;
}

const char* SkipDigits(const char* text) {
    while (IsDigit(*text)) {
        ++text;
    }
    return text;
}

// Blanks, an optional minus, digits with an optional point and decimals, blanks.
bool IsPlainNumber(const char* text) {
    const char* digits = SkipBlanks(text);
    if (*digits == '-') {
        ++digits;
    }
    const char* end = SkipDigits(digits);
    if (end == digits) {
        return false;
    }
    if (*end == '.') {
        const char* decimals = end + 1;
        end = SkipDigits(decimals);
        if (end == decimals) {
            return false;
        }
    }
    return *SkipBlanks(end) == '\0';
}

// How WriteNumber writes a value.
enum class NumberForm {
    Fixed,          // 123.45
    Exponent,       // 1.2345E+002: sign and three exponent digits
    ShortExponent,  // 1.2345E2: no "+", no leading zeros
};

// Writes the value with `decimals` decimals in the given form. Returns the length,
// or -1 when it does not fit the buffer.
int WriteNumber(char* out, std::size_t size, double value, int decimals, NumberForm form) {
    char buffer[400];
    const auto format = form == NumberForm::Fixed ? std::chars_format::fixed : std::chars_format::scientific;
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, format, decimals);
    if (error != std::errc{}) {
        return -1;
    }
    *end = '\0';
    int length = 0;
    if (form == NumberForm::Fixed) {
        length = static_cast<int>(end - buffer);
        if (static_cast<std::size_t>(length) >= size) {
            return -1;
        }
        std::memcpy(out, buffer, static_cast<std::size_t>(length) + 1);
        return length;
    }
    char* mark = std::strchr(buffer, 'e');
    if (mark == nullptr) {
        return -1;
    }
    const int exponent = std::atoi(mark + 1);
    *mark = '\0';
    if (form == NumberForm::ShortExponent) {
        length = std::snprintf(out, size, "%sE%d", buffer, exponent);
    } else {
        length = std::snprintf(out, size, "%sE%c%03d", buffer, exponent < 0 ? '-' : '+', std::abs(exponent));
    }
    return (length < 0 || static_cast<std::size_t>(length) >= size) ? -1 : length;
}

// The shortest exponent form of the value with as many mantissa decimals as the
// width leaves (3E6, 1.2E7, -4E-5, 1E100). Returns the length, or -1 when not even
// the form without decimals fits the width.
int WriteShortExponent(char* out, std::size_t size, double value, int width) {
    // One digit, "E" and one exponent digit at the least, and the point with decimals.
    for (int decimals = std::max(0, width - 4); decimals >= 0; --decimals) {
        const int length = WriteNumber(out, size, value, decimals, NumberForm::ShortExponent);
        if (length >= 0 && length <= width) {
            return length;
        }
    }
    return -1;
}

}  // namespace

Sheet sheet;
SheetViewHooks sheetViewHooks;

// Independent of the C locale, which the terminal set-up may change.
double LeadingValue(const char* text) {
    while (*text == ' ') {
        ++text;
    }
    const char* start = text;
    if (*start == '+') {
        ++start;  // from_chars takes no plus sign
    }
    const char* digits = (*start == '-') ? start + 1 : start;
    if (!IsDigit(*digits) && !(*digits == '.' && IsDigit(digits[1]))) {
        return 0.0;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(start, start + std::strlen(start), value);
    if (error == std::errc::result_out_of_range) {
        const double sign = (*start == '-') ? -1.0 : 1.0;
        // A text of at most 76 characters is out of range only through its exponent:
        // a negative one is an underflow, which reads as 0 the way the C library reads it.
        const std::string_view number(start, static_cast<std::size_t>(end - start));
        const std::size_t mark = number.find_first_of("Ee");
        if (mark != std::string_view::npos && mark + 1 < number.size() && number[mark + 1] == '-') {
            return sign * 0.0;
        }
        // Beyond the double range: an infinity of the right sign, which the writer refuses.
        return sign * HUGE_VAL;
    }
    return error == std::errc{} ? value : 0.0;
}

void ResetSheet() {
    for (Cell*& slot : sheet.slots) {
        if (slot != nullptr) {
            ReleaseCell(slot);
            slot = nullptr;
        }
    }
    sheet.usedColumns = 0;
    sheet.usedRows = 0;
    sheet.formulaCount = 0;
    sheet.modified = 0;
    sheet.partialLoad = 0;
    sheet.path = "KEINNAME.TAB";
    sheet.name = "KEINNAME.TAB";
    sheet.cellWidth = 10;
    sheet.alignment = Alignment::Left;
    sheet.inputMode = InputMode::Auto;
    sheet.calcMode = CalcMode::Automatic;
    sheet.angleMode = AngleMode::Degree;
    sheet.numberFormat = NumberFormat{};
    sheet.layout = ScreenLayout{};
}

std::string ColumnName(int column) {
    std::string name(2, ' ');
    if (column < 26) {
        name[0] = static_cast<char>('A' + column);
    } else {
        name[0] = static_cast<char>('A' + column / 26 - 1);
        name[1] = static_cast<char>('A' + column % 26);
    }
    return name;
}

std::string CellName(int column, int row) {
    std::string name = ColumnName(column);
    if (name.back() == ' ') {
        name.pop_back();
    }
    return name + std::to_string(row);
}

Cell* CellAt(int index) {
    if (index < 0 || index >= cellCount) {
        return nullptr;
    }
    return sheet.slots[index];
}

CellKind KindAt(int index) {
    const Cell* cell = CellAt(index);
    return cell == nullptr ? CellKind::Empty : cell->kind;
}

int StoreCell(int index, char* display, const char* formula, CellKind kind) {
    // Fitted first: a number without a text of the width leaves the slot as it was.
    if (kind != CellKind::Text && FitNumberText(display, sheet.cellWidth) == 0) {
        return storeNumberTooWide;
    }
    // The slot stored is the cursor's, so the extents grow from it.
    const CellRef ref = RefOfIndex(index);
    sheet.usedColumns = std::max<std::int16_t>(sheet.usedColumns, static_cast<std::int16_t>(ref.column + 1));
    sheet.usedRows = std::max<std::int16_t>(sheet.usedRows, static_cast<std::int16_t>(ref.row + 1));
    FreeCell(index);
    Cell* cell = NewCell(kind, formula);
    if (cell == nullptr) {
        return 0;
    }
    if (std::strlen(display) > sheet.cellWidth) {
        display[sheet.cellWidth] = '\0';
    }
    CopyText(cell->display, display, sheet.cellWidth);
    PlaceCell(index, cell);
    ApplyAlignment(index, AlignScope::OneCell);
    sheet.modified = 1;
    return 1;
}

int CreateCell(int index, CellKind kind, const char* display, const char* formula) {
    FreeCell(index);
    Cell* cell = NewCell(kind, formula);
    if (cell == nullptr) {
        return 0;
    }
    CopyText(cell->display, display, cellInputLength);
    PlaceCell(index, cell);
    return 1;
}

void DisplayChanged(Cell& cell) {
    cell.reading = DisplayReading::Unknown;
}

bool ReadDisplayValue(Cell& cell, double& value) {
    const bool plain = IsPlainNumber(cell.display);
    cell.reading = plain ? DisplayReading::Plain : DisplayReading::Other;
    if (!plain) {
        return false;
    }
    value = LeadingValue(cell.display);
    std::memcpy(cell.display + displayValueOffset, &value, sizeof value);
    cell.displayLength = static_cast<std::uint8_t>(std::strlen(cell.display));
    return true;
}

void DisplayWrittenFromValue(Cell& cell, double value, std::size_t length) {
    std::memcpy(cell.display + displayValueOffset, &value, sizeof value);
    cell.displayLength = static_cast<std::uint8_t>(length);
    cell.reading = DisplayReading::Written;
}

void ForgetWrittenValues() {
    for (Cell* cell : sheet.slots) {
        if (cell != nullptr && cell->reading == DisplayReading::Written) {
            cell->reading = DisplayReading::Plain;
        }
    }
}

int AttachCompiledFormula(Cell& cell, std::span<const std::uint8_t> compiled) {
    if (cell.kind != CellKind::Formula || cell.formula == nullptr) {
        return 0;
    }
    const std::size_t textSize = cell.formulaLength + 1u;
    char* block = static_cast<char*>(TryAllocate(textSize + compiled.size()));
    if (block == nullptr) {
        return 0;
    }
    std::memcpy(block, cell.formula, textSize);
    if (!compiled.empty()) {
        std::memcpy(block + textSize, compiled.data(), compiled.size());
    }
    ReleaseBlock(cell.formula);
    cell.formula = block;
    cell.compiled = true;
    return 1;
}

void FreeCell(int index) {
    Cell* cell = sheet.slots[index];
    if (cell != nullptr) {
        if (cell->kind == CellKind::Formula) {
            --sheet.formulaCount;
        }
        ReleaseCell(cell);
        sheet.slots[index] = nullptr;
    }
    sheet.modified = 1;
}

void DeleteCell(int index) {
    FreeCell(index);
    if (sheet.usedRows == 0 || sheet.usedColumns == 0) {
        return;
    }
    for (int row = sheet.usedRows - 1; row >= 0; --row) {
        if (RowHoldsCell(row)) {
            sheet.usedRows = static_cast<std::int16_t>(row + 1);
            break;
        }
    }
    for (int column = sheet.usedColumns - 1; column >= 0; --column) {
        if (ColumnHoldsCell(column)) {
            sheet.usedColumns = static_cast<std::int16_t>(column + 1);
            return;
        }
    }
    sheet.usedRows = 0;
    sheet.usedColumns = 0;
}

void ClearSheet() {
    for (int column = 0; column < sheet.usedColumns; ++column) {
        for (int row = 0; row < sheet.usedRows; ++row) {
            FreeCell(GridIndex(column, row));
        }
    }
    // A cell outside the extents would otherwise outlive the sheet it belonged to.
    for (Cell*& slot : sheet.slots) {
        if (slot != nullptr) {
            ReleaseCell(slot);
            slot = nullptr;
        }
    }
    sheet.usedColumns = 0;
    sheet.usedRows = 0;
    sheet.formulaCount = 0;
    if (sheetViewHooks.clearView != nullptr) {
        sheetViewHooks.clearView();
    }
}

int FitNumberText(char* text, int width, std::size_t capacity) {
    int length = static_cast<int>(std::strlen(text));
    if (length <= width) {
        return 1;
    }
    for (int strips = length - 1; strips > 0; --strips) {
        const bool zeroBeforeDigit = text[0] == '0' && text[1] != '.';
        if (text[0] != ' ' && !zeroBeforeDigit) {
            break;
        }
        length = DeleteCharAt(text, 0);
    }
    if (length <= width) {
        return 1;
    }
    const int room = text[0] == '-' ? exponentRoom + 1 : exponentRoom;
    const char* point = std::strchr(text, '.');
    // A lower-case exponent marks the exponent form just as well as an upper-case one.
    const bool hasExponent = std::strpbrk(text, "Ee") != nullptr;
    const double value = LeadingValue(text);
    if (!std::isfinite(value)) {
        return 0;
    }
    char result[numberTextCapacity + 2];
    int written = 0;
    if (point != nullptr && !hasExponent) {
        const int decimals = std::max(0, width - static_cast<int>(point - text) - 1);
        written = WriteNumber(result, sizeof result, value, decimals, NumberForm::Fixed);
    } else {
        written = WriteNumber(result, sizeof result, value, std::max(0, width - room), NumberForm::Exponent);
    }
    if (written < 0 || written > width) {
        // Cutting would leave a text that reads as another number.
        written = WriteShortExponent(result, sizeof result, value, width);
    }
    if (written < 0 || static_cast<std::size_t>(written) >= capacity) {
        return 0;
    }
    std::memcpy(text, result, static_cast<std::size_t>(written) + 1);
    return 1;
}

void FillNoNumber(char* text, int width) {
    std::memset(text, noNumberMark, static_cast<std::size_t>(width));
    text[width] = '\0';
}

bool IsNoNumberFill(const Cell& cell) {
    const std::string_view text = cell.display != nullptr ? cell.display : "";
    return cell.kind == CellKind::Formula && !text.empty() &&
           text.find_first_not_of(noNumberMark) == std::string_view::npos;
}

void ApplyAlignment(int n, AlignScope scope) {
    switch (scope) {
    case AlignScope::OneCell:
        AlignSlot(n);
        return;
    case AlignScope::Column:
        for (int row = 0; row < sheetRows; ++row) {
            AlignSlot(GridIndex(n, row));
        }
        break;
    case AlignScope::Row:
        for (int column = 0; column < sheetColumns; ++column) {
            AlignSlot(GridIndex(column, n));
        }
        break;
    }
    RequestRedraw();
}

int IsNumericText(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    const auto at = [&](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        const char next = at(i + 1);
        if (IsDigit(ch) || ch == ' ' || ch == '.') {
            continue;
        }
        if ((ch == '+' || ch == '-') && IsDigit(next)) {
            continue;
        }
        if (ch == 'D' || ch == 'E' || ch == 'd' || ch == 'e') {
            const char before = i == 0 ? '\0' : text[i - 1];
            const bool afterNumber = before == '+' || before == '-' || before == '.' || IsDigit(before);
            const bool beforeExponent = next == '+' || next == '-' || IsDigit(next);
            if (afterNumber && beforeExponent) {
                continue;
            }
        }
        return 0;
    }
    return 1;
}

void CycleValue(std::int16_t& setting, char direction, int maximum, int minimum) {
    int value = setting;
    if (direction == '+') {
        ++value;
        if (value > maximum) {
            value = minimum;
        }
    } else if (direction == '-') {
        --value;
        if (value < minimum) {
            value = maximum;
        }
    }
    setting = static_cast<std::int16_t>(value);
}

void CycleValue(std::uint8_t& setting, char direction, int maximum, int minimum) {
    // Computed beyond 8 bits, so that stepping down from 0 wraps to the maximum.
    int value = setting;
    if (direction == '+') {
        ++value;
        if (value > maximum) {
            value = minimum;
        }
    } else if (direction == '-') {
        --value;
        if (value < minimum) {
            value = maximum;
        }
    }
    setting = static_cast<std::uint8_t>(value);
}

void BuildNumberPattern(char (&pattern)[numberPatternSize], std::int16_t& decimals, std::string_view type) {
    char digits[4] = "8";
    if (decimals >= 0 && decimals <= maxPatternDecimals) {
        std::snprintf(digits, sizeof digits, "%02d", decimals);
    } else {
        decimals = 8;
    }
    const std::string built = "%." + std::string(digits) + std::string(type);
    std::memset(pattern, 0, numberPatternSize);
    std::memcpy(pattern, built.data(), std::min(built.size(), numberPatternSize - 1));
}

bool IsNumberPattern(const char (&pattern)[numberPatternSize], std::string_view type) {
    const std::string_view text(pattern, strnlen(pattern, numberPatternSize));
    if (text.size() == numberPatternSize || !text.starts_with("%.") || !text.ends_with(type)) {
        return false;
    }
    const std::string_view digits = text.substr(2, text.size() - 2 - std::min(text.size() - 2, type.size()));
    if (digits.empty() || digits.size() > 2 || text.size() != 2 + digits.size() + type.size()) {
        return false;
    }
    int value = 0;
    for (const char ch : digits) {
        if (ch < '0' || ch > '9') {
            return false;
        }
        value = value * 10 + (ch - '0');
    }
    return value <= maxPatternDecimals;
}

int DeleteCharAt(char* text, int position) {
    const int length = static_cast<int>(std::strlen(text));
    if (position < 0 || position >= length) {
        return length;
    }
    std::memmove(text + position, text + position + 1, static_cast<std::size_t>(length - position));
    return length - 1;
}

int InsertCharAt(char* text, int position, char ch) {
    const int length = static_cast<int>(std::strlen(text));
    position = std::clamp(position, 0, length);
    std::memmove(text + position + 1, text + position, static_cast<std::size_t>(length - position + 1));
    text[position] = ch;
    return length + 1;
}

std::string_view InputModeTag(InputMode mode) {
    switch (mode) {
    case InputMode::Text:
        return tagText;
    case InputMode::Calc:
        return tagCalc;
    case InputMode::Auto:
        return tagAuto;
    }
    return tagAuto;
}

std::string_view CalcModeTag(CalcMode mode) {
    switch (mode) {
    case CalcMode::Manual:
        return tagManual;
    case CalcMode::Automatic:
        return tagAutomatic;
    }
    return tagAutomatic;
}

std::string_view AngleModeTag(AngleMode mode) {
    switch (mode) {
    case AngleMode::Radian:
        return tagRadian;
    case AngleMode::Degree:
        return tagDegree;
    case AngleMode::Grad:
        return tagGrad;
    }
    return tagDegree;
}

std::string_view KindIndicator(CellKind kind) {
    switch (kind) {
    case CellKind::Text:
        return kindText;
    case CellKind::Value:
        return kindValue;
    case CellKind::Formula:
        return kindFormula;
    case CellKind::Empty:
        return kindEmpty;
    }
    return kindEmpty;
}
