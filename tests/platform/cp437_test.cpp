/*
 * Checks the code page 437 conversions: every byte to its code point and to UTF-8 and back,
 * literals converted during compilation, and input that has no counterpart.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

TEST(Cp437, EveryByteMapsToADistinctCodePointAndBack) {
    std::set<char32_t> seen;
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const char32_t cp = cp437ToUnicode[static_cast<std::size_t>(byte)];
        // insert tells whether the code point is new; two bytes sharing one could not both be
        // mapped back.
        EXPECT_TRUE(seen.insert(cp).second);
        EXPECT_EQ(UnicodeToCp437(cp), byte);
        const std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(one)), one);
    }
}

TEST(Cp437, LiteralsConvertAtCompileTime) {
    constexpr auto text = "Schlußzelle ╔═╗ ►◄↑↓ äöüÄÖÜ"_cp437;
    static_assert(text.size == 27);
    const std::string_view bytes = text;
    EXPECT_EQ(bytes,
              std::string_view("Schlu\xE1zelle \xC9\xCD\xBB \x10\x11\x18\x19 \x84\x94\x81\x8E\x99\x9A"));
    EXPECT_EQ(text.data()[text.size], '\0');
}

TEST(Cp437, Utf8ConversionCountsMissingCharacters) {
    int missing = 0;
    EXPECT_EQ(Utf8ToCp437("a€b", &missing), "a?b");
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(Utf8ToCp437("\xC3", &missing), "?");  // cut sequence
    // Still 1 and not 2, since each call sets the count afresh.
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(Cp437ToUtf8("\x81\xE1"), "üß");
}
