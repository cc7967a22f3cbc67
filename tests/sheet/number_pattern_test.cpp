// The output patterns of the number format: the shape the format menu builds and
// the sheet file reader accepts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string_view>

#include "sheet/sheet.h"

namespace {

// In-range decimals are written with two digits, so 3 gives "%.03lf". 11 and -1 lie outside 0 to
// 10: the count comes back as 8, with the one-digit start-up pattern.
TEST(NumberPattern, BuildsTwoDigitPatternsAndAcceptsTheirShape) {
    struct Case {
        int decimals;
        std::string_view type;
        const char* pattern;
        int decimalsAfter;
    };
    const Case cases[] = {
        {0, fixedPatternType, "%.00lf", 0}, {3, fixedPatternType, "%.03lf", 3},
        {10, expPatternType, "%.10E", 10},  {11, fixedPatternType, "%.8lf", 8},
        {-1, expPatternType, "%.8E", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        char pattern[numberPatternSize];
        // Filling the buffer with 'x' means the terminator that EXPECT_STREQ needs has to come
        // from BuildNumberPattern itself.
        std::memset(pattern, 'x', sizeof pattern);
        std::int16_t decimals = static_cast<std::int16_t>(c.decimals);
        BuildNumberPattern(pattern, decimals, c.type);
        EXPECT_STREQ(pattern, c.pattern);
        EXPECT_EQ(decimals, c.decimalsAfter);
        EXPECT_TRUE(IsNumberPattern(pattern, c.type));
    }
    struct Check {
        const char* text;
        std::string_view type;
        bool accepted;
    };
    // One digit, or two up to 10, may follow the point, and the ending has to match the type.
    // "%.008lf" fails on its third digit and "%.8lfx" on the character after the ending.
    const Check checks[] = {
        {"%.8lf", fixedPatternType, true},    {"%.10E", expPatternType, true},
        {"%.11E", expPatternType, false},     {"%.lf", fixedPatternType, false},
        {"%.008lf", fixedPatternType, false}, {"%.8E", fixedPatternType, false},
        {"%.8lf", expPatternType, false},     {"%.-1lf", fixedPatternType, false},
        {"%8lf", fixedPatternType, false},    {"%.8lfx", fixedPatternType, false},
        {"", expPatternType, false},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(c.text);
        char pattern[numberPatternSize] = {};
        std::strncpy(pattern, c.text, sizeof pattern - 1);
        EXPECT_EQ(IsNumberPattern(pattern, c.type), c.accepted);
    }
    // All ten bytes are filled without a zero. The field begins like the valid "%.8lf", so
    // acceptance must depend on a terminator found inside the field.
    char unterminated[numberPatternSize];
    std::memcpy(unterminated, "%.8lflflf", 9);
    unterminated[9] = 'f';
    EXPECT_FALSE(IsNumberPattern(unterminated, fixedPatternType));
}

}  // namespace
