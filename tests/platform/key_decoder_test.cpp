// Terminal byte sequences -> PC key codes, and the Esc delay at its threshold.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Flat form of a DecodedKey, with the defaulted equality that lets EXPECT_EQ compare whole vectors
// of expected and decoded events. A character key carries its code in ascii with scan 0, an
// extended key the reverse, so Home is {Key, 0, 71}.
struct Result {
    DecodedKind kind;
    int ascii;
    int scan;
    bool operator==(const Result&) const = default;
};

Result Key(int ascii) { return {DecodedKind::Key, ascii, 0}; }
Result Scan(int scan) { return {DecodedKind::Key, 0, scan}; }
// Beep and break events must carry zero in both codes, because the comparison covers all three
// fields.
const Result beep{DecodedKind::Beep, 0, 0};
const Result breakEvent{DecodedKind::Break, 0, 0};

// Builds the failure text: Esc followed by Home prints as "27/0 0/71 ", and an empty result prints
// nothing.
std::string Describe(const std::vector<Result>& results) {
    std::string text;
    for (const Result& r : results) {
        text += r.kind == DecodedKind::Beep    ? "beep "
                : r.kind == DecodedKind::Break ? "break "
                                               : std::to_string(r.ascii) + "/" + std::to_string(r.scan) + " ";
    }
    return text;
}

// Returns void because the ASSERT macros need that. A failed check leaves only this function,
// before the loop could read past the keys array; the caller goes on.
void Collect(std::vector<Result>& results, const DecodedKey* keys, int count) {
    ASSERT_GE(count, 0);
    ASSERT_LE(count, keyDecoderMaxOutput);
    for (int i = 0; i < count; ++i) {
        results.push_back({keys[i].kind, keys[i].key.ascii, keys[i].key.scan});
    }
}

// Feeds all bytes at time 0, as one read delivers them, then lets the delay pass.
std::vector<Result> Decode(std::string_view bytes) {
    KeyDecoder decoder;
    // No delay is passed, so the tables run with the default one. All their bytes arrive at time
    // 0, so no delay can pass within a sequence.
    ResetKeyDecoder(decoder);
    std::vector<Result> results;
    DecodedKey keys[keyDecoderMaxOutput];
    for (const char byte : bytes) {
        Collect(results, keys, FeedKeyByte(decoder, static_cast<std::uint8_t>(byte), 0, keys));
    }
    // Whatever is still pending is resolved here: a lone Esc comes out as key 27, while a sequence
    // cut inside its parameters yields nothing.
    Collect(results, keys, ExpireKeyDecoder(decoder, 1000, keys));
    // Every input, however broken, must leave the decoder ready for a fresh key, or the next
    // keystroke would be taken as part of the old sequence.
    EXPECT_EQ(decoder.state, DecoderState::Ground);
    return results;
}

// A plain literal converts to a view that stops at its first NUL, so input containing a zero byte
// needs the sv suffix, as the Ctrl+Space row has.
struct Case {
    const char* name;
    std::string_view bytes;
    std::vector<Result> expected;
};

// Each row gets a decoder of its own through Decode, so rows can be added or reordered without
// affecting one another.
void RunTable(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Result> got = Decode(c.bytes);
        EXPECT_EQ(got, c.expected) << "got " << Describe(got);
    }
}

using namespace std::string_view_literals;

// What tmux 3.3 sent to the program, the same under TERM=xterm-256color and
// TERM=tmux-256color (recorded with tests/e2e/key_probe.sh).
TEST(KeyDecoder, SequencesObservedUnderTmux) {
    // The parameter after the semicolon is the modifier: 5 is Ctrl and 3 is Alt. Thus ESC [ H with
    // 1;5 turns Home's 71 into 119, and ESC [ P with 1;3 turns F1's 59 into 104. The tilde numbers
    // of the function keys have gaps: F5 is 15 but F6 is 17, so they can't be computed by a plain
    // offset.
    RunTable({
        {"Home", "\x1b[1~", {Scan(71)}},
        {"End", "\x1b[4~", {Scan(79)}},
        {"Ctrl+Home", "\x1b[1;5H", {Scan(119)}},
        {"Ctrl+End", "\x1b[1;5F", {Scan(117)}},
        {"Ctrl+PgUp", "\x1b[5;5~", {Scan(132)}},
        {"Ctrl+PgDn", "\x1b[6;5~", {Scan(118)}},
        {"F1", "\x1bOP", {Scan(59)}},
        {"F2", "\x1bOQ", {Scan(60)}},
        {"F3", "\x1bOR", {Scan(61)}},
        {"F4", "\x1bOS", {Scan(62)}},
        {"F5", "\x1b[15~", {Scan(63)}},
        {"F6", "\x1b[17~", {Scan(64)}},
        {"F7", "\x1b[18~", {Scan(65)}},
        {"F8", "\x1b[19~", {Scan(66)}},
        {"F9", "\x1b[20~", {Scan(67)}},
        {"F10", "\x1b[21~", {Scan(68)}},
        {"Alt+F1", "\x1b[1;3P", {Scan(104)}},
        {"Del", "\x1b[3~", {Scan(83)}},
        {"Ins", "\x1b[2~", {Scan(82)}},
        {"PgUp", "\x1b[5~", {Scan(73)}},
        {"PgDn", "\x1b[6~", {Scan(81)}},
        {"Up", "\x1b[A", {Scan(72)}},
        {"Down", "\x1b[B", {Scan(80)}},
        {"Left", "\x1b[D", {Scan(75)}},
        {"Right", "\x1b[C", {Scan(77)}},
        {"Ctrl+Left", "\x1b[1;5D", {Scan(115)}},
        {"Ctrl+Right", "\x1b[1;5C", {Scan(116)}},
        {"Backspace", "\x7f", {Key(8)}},
        {"Enter", "\r", {Key(13)}},
        {"Tab", "\t", {Key(9)}},
        {"Esc", "\x1b", {Key(27)}},
    });
}

// Forms of other terminals: xterm's application cursor mode and old modifier
// form, VT220 Home/End 7/8, the Linux console's F1-F5, rxvt's modified keys.
TEST(KeyDecoder, SequencesOfOtherTerminals) {
    // An Esc in front of a complete sequence acts as Alt: F1 goes from 59 to 104 and Up from 72 to
    // 152. In the rxvt rows the final byte holds the modifier, ^ for Ctrl and $ for Shift. Shift
    // changes the code of a function key (F1 becomes 84) but not that of Home or Up, which stay 71
    // and 72.
    RunTable({
        {"SS3 Home", "\x1bOH", {Scan(71)}},
        {"SS3 End", "\x1bOF", {Scan(79)}},
        {"SS3 Up", "\x1bOA", {Scan(72)}},
        {"CSI Home", "\x1b[H", {Scan(71)}},
        {"CSI End", "\x1b[F", {Scan(79)}},
        {"old xterm Alt+F1", "\x1bO3P", {Scan(104)}},
        {"SS3 1;3 Alt+F1", "\x1bO1;3P", {Scan(104)}},
        {"Esc then F1 is Alt+F1", "\x1b\x1bOP", {Scan(104)}},
        {"Esc then VT F1", "\x1b\x1b[11~", {Scan(104)}},
        {"Esc then Up is Alt+Up", "\x1b\x1b[A", {Scan(152)}},
        {"VT220 Home 7", "\x1b[7~", {Scan(71)}},
        {"VT220 End 8", "\x1b[8~", {Scan(79)}},
        {"VT F1", "\x1b[11~", {Scan(59)}},
        {"VT F5", "\x1b[15~", {Scan(63)}},
        {"VT Alt+F1", "\x1b[11;3~", {Scan(104)}},
        {"Ctrl+Home VT form", "\x1b[1;5~", {Scan(119)}},
        {"Ctrl+Del", "\x1b[3;5~", {Scan(147)}},
        {"Shift+F1", "\x1b[1;2P", {Scan(84)}},
        {"Ctrl+F10", "\x1b[21;5~", {Scan(103)}},
        {"F11 F12", "\x1b[23~\x1b[24~", {Scan(133), Scan(134)}},
        {"Linux F1", "\x1b[[A", {Scan(59)}},
        {"Linux F2", "\x1b[[B", {Scan(60)}},
        {"Linux F3", "\x1b[[C", {Scan(61)}},
        {"Linux F4", "\x1b[[D", {Scan(62)}},
        {"Linux F5", "\x1b[[E", {Scan(63)}},
        {"rxvt Ctrl+Home", "\x1b[7^", {Scan(119)}},
        {"rxvt Ctrl+End", "\x1b[8^", {Scan(117)}},
        {"rxvt Ctrl+PgUp", "\x1b[5^", {Scan(132)}},
        {"rxvt Ctrl+PgDn", "\x1b[6^", {Scan(118)}},
        {"rxvt Shift+Home", "\x1b[7$", {Scan(71)}},
        {"rxvt Ctrl+Left", "\x1bOd", {Scan(115)}},
        {"rxvt Ctrl+Right", "\x1bOc", {Scan(116)}},
        {"rxvt Shift+Up", "\x1b[a", {Scan(72)}},
        {"Shift+Tab", "\x1b[Z", {Scan(15)}},
        {"keypad Enter", "\x1bOM", {Key(13)}},
        {"keypad 7", "\x1bOw", {Key('7')}},
    });
}

TEST(KeyDecoder, ControlBytesAndText) {
    // Text is decoded from UTF-8 and then mapped to one code page byte: e2 95 94 is U+2554 and
    // becomes 0xC9. A character that is valid but unmapped beeps once, not once per byte. The
    // overlong pair beeps twice because c0 is rejected as a lead byte, which leaves a0 as a stray.
    // A bad character must not eat the letter behind it. The cut character at the end beeps only
    // from the final ExpireKeyDecoder call, since until then its last byte could still come.
    RunTable({
        {"letters", "aZ", {Key('a'), Key('Z')}},
        {"Backspace as 0x08", "\x08", {Key(8)}},
        {"line feed is Ctrl+J, not Enter", "\n\r\n", {Key(10), Key(13), Key(10)}},
        {"Ctrl+S and Ctrl+Q are keys", "\x13\x11", {Key(19), Key(17)}},
        {"Ctrl+C is the break, never a key", "\x03", {breakEvent}},
        {"Ctrl+Space", "\0"sv, {Scan(3)}},
        {"umlauts", "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f", {Key(0x84), Key(0x94), Key(0x81), Key(0xE1)}},
        {"capital umlaut", "\xc3\x84", {Key(0x8E)}},
        {"box drawing", "\xe2\x95\x94", {Key(0xC9)}},
        {"shade", "\xe2\x96\x92", {Key(0xB1)}},
        {"no-break space", "\xc2\xa0", {Key(0xFF)}},
        {"euro sign is not in the code page", "\xe2\x82\xac", {beep}},
        {"emoji is not in the code page", "\xf0\x9f\x98\x80", {beep}},
        {"stray continuation byte", "\x80", {beep}},
        {"invalid lead byte", "\xff", {beep}},
        {"overlong encoding", "\xc0\xa0", {beep, beep}},
        {"encoded surrogate", "\xed\xa0\x80", {beep}},
        {"cut character then a letter", "\xc3x", {beep, Key('x')}},
        {"cut character at the end", "\xe2\x95", {beep}},
    });
}

// Nothing of an unknown sequence arrives as characters; what follows it does.
TEST(KeyDecoder, UnknownAndBrokenSequencesAreSwallowed) {
    // The trailing x checks both directions: swallowing too little would deliver parameter bytes
    // as keys, swallowing too much would lose the x. A control byte or a new Esc ends the broken
    // sequence and is itself still processed, so the cut by \r yields 13 and then x. The long
    // digit runs must not wrap round to a number that names a key.
    RunTable({
        {"unknown tilde number", "\x1b[99~x", {Key('x')}},
        {"focus report", "\x1b[I\x1b[Ox", {Key('x')}},
        {"private parameters", "\x1b[?1;2cx", {Key('x')}},
        {"intermediate byte", "\x1b[1 qx", {Key('x')}},
        {"too many parameters", "\x1b[1;2;3Hx", {Key('x')}},
        {"overlong parameters", "\x1b[1111111111111111111111111111111~x", {Key('x')}},
        {"huge number", "\x1b[99999999~x", {Key('x')}},
        {"unknown SS3", "\x1bOzx", {Key('x')}},
        {"Linux form outside A-E", "\x1b[[Zx", {Key('x')}},
        {"sequence cut by a control byte", "\x1b[1;5\rx", {Key(13), Key('x')}},
        {"sequence cut by a new one", "\x1b[1;\x1b[A", {Scan(72)}},
        {"sequence cut off at the end", "\x1b[1;5", {}},
    });
}

// Esc followed by something that starts no sequence: the user pressed Esc first.
TEST(KeyDecoder, EscFollowedByOrdinaryKeys) {
    // A held prefix is replayed as keys as long as nothing but Esc, [ or O has come; after a
    // parameter it is swallowed instead, as the table above shows. One byte can therefore release
    // several keys: the \r after Esc Esc [ brings four. When adding rows, note that a hex escape
    // takes in all hex digits that follow, so a letter from a to f directly after \x1b would
    // become part of the escape.
    RunTable({
        {"Esc letter", "\x1bj", {Key(27), Key('j')}},
        {"Esc Enter", "\x1b\r", {Key(27), Key(13)}},
        {"Esc Esc", "\x1b\x1b", {Key(27), Key(27)}},
        {"three Esc", "\x1b\x1b\x1b", {Key(27), Key(27), Key(27)}},
        {"Esc Esc letter", "\x1b\x1bx", {Key(27), Key(27), Key('x')}},
        {"Esc then [", "\x1b[", {Key(27), Key('[')}},
        {"Esc then O", "\x1bO", {Key(27), Key('O')}},
        {"Esc [ Enter", "\x1b[\r", {Key(27), Key('['), Key(13)}},
        {"Esc Esc [ cut", "\x1b\x1b[\r", {Key(27), Key(27), Key('['), Key(13)}},
        {"Esc umlaut", "\x1b\xc3\xa4", {Key(27), Key(0x84)}},
        {"Esc Ctrl+C", "\x1b\x03", {Key(27), breakEvent}},
    });
}

// Fixes the delay at 25 ms and passes times in by hand, so no test sleeps. Each call writes its
// output from keys[0] on, so check the keys before the next call.
class EscDelay : public testing::Test {
protected:
    KeyDecoder decoder;
    DecodedKey keys[keyDecoderMaxOutput];
    void SetUp() override { ResetKeyDecoder(decoder, 25); }
    int Feed(char byte, std::int64_t ms) {
        return FeedKeyByte(decoder, static_cast<std::uint8_t>(byte), ms, keys);
    }
};

TEST_F(EscDelay, LoneEscWaitsJustBelowTheDelayAndComesAtIt) {
    EXPECT_EQ(Feed('\x1b', 1000), 0);
    // The Esc came at 1000, so it is due at 1025: 25 ms remain now and 1 ms at 1024. Once nothing
    // is pending the wait is -1, not 0.
    EXPECT_EQ(KeyDecoderWaitMs(decoder, 1000), 25);
    EXPECT_EQ(ExpireKeyDecoder(decoder, 1024, keys), 0);
    EXPECT_EQ(KeyDecoderWaitMs(decoder, 1024), 1);
    ASSERT_EQ(ExpireKeyDecoder(decoder, 1025, keys), 1);
    EXPECT_EQ(keys[0].key, CharKey(27));
    EXPECT_EQ(KeyDecoderWaitMs(decoder, 1025), -1);
}

TEST_F(EscDelay, SequenceByteJustBelowTheDelayContinuesIt) {
    Feed('\x1b', 1000);
    EXPECT_EQ(Feed('[', 1024), 0);
    // 48 ms after the Esc but only 24 after the bracket, so the sequence still holds.
    EXPECT_EQ(Feed('A', 1048), 1);  // the delay counts from the last byte
    EXPECT_EQ(keys[0].key, ExtKey(ScanCode::Up));
}

TEST_F(EscDelay, OverdueEscIsResolvedBeforeTheNextByte) {
    Feed('\x1b', 1000);
    // Two keys from one byte: the Esc has waited its full 25 ms and is released first, then x is
    // decoded from the ground state.
    ASSERT_EQ(Feed('x', 1025), 2);
    EXPECT_EQ(keys[0].key, CharKey(27));
    EXPECT_EQ(keys[1].key, CharKey('x'));
    Feed('\x1b', 2000);
    ASSERT_EQ(Feed('[', 2025), 2);  // at the delay '[' no longer starts a sequence
    EXPECT_EQ(keys[0].key, CharKey(27));
    EXPECT_EQ(keys[1].key, CharKey('['));
    // With the bracket already delivered as a character, A is plain text and not the end of an Up
    // sequence.
    EXPECT_EQ(Feed('A', 2026), 1);
    EXPECT_EQ(keys[0].key, CharKey('A'));
}

// Thirty F9s as one write, read 64 bytes at a time with a slow step after each
// read: the thirteenth sequence is cut between two reads.
TEST_F(EscDelay, SequenceCutBetweenReadsSurvivesASlowProgram) {
    // Thirty sequences of 5 bytes make 150 bytes, read as 64, 64 and 22. The first read holds
    // twelve whole sequences and 4 bytes of the thirteenth; the second read ends inside the
    // twenty-sixth.
    std::string burst;
    for (int i = 0; i < 30; ++i) {
        burst += "\x1b[20~";
    }
    // Room for the largest output of every byte in a full read.
    std::vector<DecodedKey> out(64 * keyDecoderMaxOutput);
    std::vector<Result> results;
    std::int64_t now = 1000;
    // The clock moves 36 ms per read, more than the 25 ms delay, so a delay counted from the last
    // byte would run out between reads.
    for (std::size_t at = 0; at < burst.size(); at += 64, now += 36) {
        const int count = static_cast<int>(std::min<std::size_t>(64, burst.size() - at));
        // False for the first two reads, which may have left bytes waiting, and true for the last.
        const bool drained = at + 64 >= burst.size();
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(burst.data() + at);
        const int produced = FeedKeyRead(decoder, bytes, count, drained, now, out.data());
        for (int i = 0; i < produced; ++i) {
            results.push_back({out[i].kind, out[i].key.ascii, out[i].key.scan});
        }
        if (!drained) {
            EXPECT_EQ(KeyDecoderWaitMs(decoder, now + 36), 0);  // look again at once
        }
    }
    EXPECT_EQ(results, std::vector<Result>(30, Scan(67))) << Describe(results);
    EXPECT_EQ(decoder.state, DecoderState::Ground);
}

// A read that filled its buffer ends on a lone Esc: the delay starts only when the
// input is found empty, and from then the threshold holds as for any Esc.
TEST_F(EscDelay, DelayStartsWhenTheInputIsFoundEmpty) {
    const std::uint8_t esc = 0x1b;
    std::vector<DecodedKey> out(keyDecoderMaxOutput);
    EXPECT_EQ(FeedKeyRead(decoder, &esc, 1, false, 1000, out.data()), 0);
    // This first empty look starts the delay instead of ending it, although 100 ms have passed
    // since the read; the Esc is due at 1125.
    EXPECT_EQ(ExpireKeyDecoder(decoder, 1100, keys), 0);  // found empty at 1100
    EXPECT_EQ(ExpireKeyDecoder(decoder, 1124, keys), 0);
    ASSERT_EQ(ExpireKeyDecoder(decoder, 1125, keys), 1);
    EXPECT_EQ(keys[0].key, CharKey(27));

    // After a read that took everything, waiting bytes read late still continue the
    // sequence; only an empty look after the delay resolves it.
    const std::uint8_t part1[] = {0x1b, '['};
    const std::uint8_t part2[] = {'A'};
    EXPECT_EQ(FeedKeyRead(decoder, part1, 2, true, 2000, out.data()), 0);
    EXPECT_EQ(KeyDecoderWaitMs(decoder, 2010), 15);
    // The delay ran out at 2025, yet the bytes continue the sequence. FeedKeyByte differs: it
    // resolves an overdue Esc before it takes the next byte.
    ASSERT_EQ(FeedKeyRead(decoder, part2, 1, true, 2100, out.data()), 1);
    EXPECT_EQ(out[0].key, ExtKey(ScanCode::Up));
    EXPECT_EQ(FeedKeyRead(decoder, part1, 2, true, 3000, out.data()), 0);
    EXPECT_EQ(ExpireKeyDecoder(decoder, 3024, keys), 0);
    ASSERT_EQ(ExpireKeyDecoder(decoder, 3025, keys), 2);
    EXPECT_EQ(keys[1].key, CharKey('['));
}

TEST_F(EscDelay, FromEnvironment) {
    // Missing, empty, non-numeric and negative values fall back to 25, while numbers out of range
    // are clamped: 0 becomes 1 and 99999 becomes 1000. So -5 gives 25, not 1.
    EXPECT_EQ(EscDelayFromEnvironment(nullptr), 25);
    EXPECT_EQ(EscDelayFromEnvironment(""), 25);
    EXPECT_EQ(EscDelayFromEnvironment("100"), 100);
    EXPECT_EQ(EscDelayFromEnvironment("0"), 1);
    EXPECT_EQ(EscDelayFromEnvironment("99999"), 1000);
    EXPECT_EQ(EscDelayFromEnvironment("abc"), 25);
    EXPECT_EQ(EscDelayFromEnvironment("-5"), 25);
    ResetKeyDecoder(decoder, EscDelayFromEnvironment("100"));
    Feed('\x1b', 0);
    EXPECT_EQ(ExpireKeyDecoder(decoder, 99, keys), 0);
    EXPECT_EQ(ExpireKeyDecoder(decoder, 100, keys), 1);
}

}  // namespace
