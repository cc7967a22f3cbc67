// The output patterns of the number format: built by the format menu, checked when
// a sheet file is read.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/ascii.h"
#include "sheet/sheet.h"

void BuildNumberPattern(char (&pattern)[numberPatternSize], std::int16_t& decimals, std::string_view type) {
    char digits[4] = "8";
    if (decimals >= 0 && decimals <= maxPatternDecimals) {
        // 3 decimals with type "lf" become "%.03lf"; the fallback keeps its single digit, "%.8lf".
        std::snprintf(digits, sizeof digits, "%02d", decimals);
    } else {
        decimals = 8;
    }
    const std::string built = "%." + std::string(digits) + std::string(type);
    // Clearing the whole field removes the rest of a longer earlier pattern, and copying one byte
    // less than its size keeps a closing zero.
    std::memset(pattern, 0, numberPatternSize);
    std::memcpy(pattern, built.data(), std::min(built.size(), numberPatternSize - 1));
}

bool IsNumberPattern(const char (&pattern)[numberPatternSize], std::string_view type) {
    const std::string_view text(pattern, strnlen(pattern, numberPatternSize));
    // A length equal to the field size means no zero was found in it.
    if (text.size() == numberPatternSize || !text.starts_with("%.") || !text.ends_with(type)) {
        return false;
    }
    // The inner minimum keeps the unsigned subtraction from wrapping when the type is longer than
    // what follows "%.". For "%.03lf" the digits are "03".
    const std::string_view digits = text.substr(2, text.size() - 2 - std::min(text.size() - 2, type.size()));
    if (digits.empty() || digits.size() > 2 || text.size() != 2 + digits.size() + type.size()) {
        return false;
    }
    int value = 0;
    for (const char ch : digits) {
        if (!IsDigit(ch)) {
            return false;
        }
        value = value * 10 + (ch - '0');
    }
    // Two digits can reach 99, so "%.11lf" passes the shape tests and is refused here.
    return value <= maxPatternDecimals;
}
