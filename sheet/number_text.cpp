// Number texts: reading the number at the start of a text, the number tests, and
// fitting a number text to the cell width (fixed, exponent or short exponent form).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ascii.h"
#include "platform/results.h"
#include "sheet/sheet.h"

namespace {

// Exponent form: one digit, point, "E", sign, three digits; a minus sign adds one.
constexpr int exponentRoom = 7;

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

// Independent of the C locale, which the terminal set-up may change.
double LeadingValue(const char* text) {
    const char* start = SkipBlanks(text);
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

int FitNumberText(char* text, int width, std::size_t capacity) {
    int length = static_cast<int>(std::strlen(text));
    if (length <= width) {
        return Completion::Done;
    }
    for (int strips = length - 1; strips > 0; --strips) {
        const bool zeroBeforeDigit = text[0] == '0' && text[1] != '.';
        if (text[0] != ' ' && !zeroBeforeDigit) {
            break;
        }
        length = DeleteCharAt(text, 0);
    }
    if (length <= width) {
        return Completion::Done;
    }
    const int room = text[0] == '-' ? exponentRoom + 1 : exponentRoom;
    const char* point = std::strchr(text, '.');
    // A lower-case exponent marks the exponent form just as well as an upper-case one.
    const bool hasExponent = std::strpbrk(text, "Ee") != nullptr;
    const double value = LeadingValue(text);
    if (!std::isfinite(value)) {
        return Completion::NotDone;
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
        return Completion::NotDone;
    }
    std::memcpy(text, result, static_cast<std::size_t>(written) + 1);
    return Completion::Done;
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
