#include "platform/ascii.h"

#include <gtest/gtest.h>

#include <string>

// Only A-Z, a-z and 0-9 are letters and digits, and only the letters change case:
// the code page 437 umlauts (0x81 ü, 0x84 ä, 0x8E Ä, 0x9A Ü) and every other byte
// stay as they are.
TEST(Ascii, ClassesAndCaseOfEveryByte) {
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const char c = static_cast<char>(byte);
        const bool upper = byte >= 'A' && byte <= 'Z';
        const bool lower = byte >= 'a' && byte <= 'z';
        EXPECT_EQ(IsDigit(c), byte >= '0' && byte <= '9');
        EXPECT_EQ(IsAsciiLetter(c), upper || lower);
        EXPECT_EQ(UpperAscii(c), lower ? static_cast<char>(byte - 32) : c);
        EXPECT_EQ(LowerAscii(c), upper ? static_cast<char>(byte + 32) : c);
    }
}

TEST(Ascii, TextsInUpperCaseAndComparedBlind) {
    EXPECT_EQ(UpperAsciiText("a:\\preise.tab"), "A:\\PREISE.TAB");
    EXPECT_EQ(UpperAsciiText("M\x81ller"), "M\x81LLER");
    EXPECT_EQ(UpperAsciiText(""), "");
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"Preise.tab", "PREISE.TAB", true},
        {"", "", true},
        {"abc", "abcd", false},
        {"a\x84", "A\x84", true},
        {"a\x84", "A\x8E", false},
        {"A1", "A2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(SameIgnoringAsciiCase(c.a, c.b), c.same);
    }
}
