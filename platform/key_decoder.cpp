// Terminal input decoder: a small state machine over the bytes, with tables that
// map the sequences of the common terminals to PC scan codes whatever TERM says.
#include "platform/key_decoder.h"

#include <cstdlib>

#include "platform/cp437.h"

namespace {

// The keys that arrive as sequences, each with its PC scan codes plain and with a
// modifier (the PC has separate codes for Shift, Ctrl and Alt function keys).
// clang-format off
enum class BaseKey : std::uint8_t {
    Up, Down, Right, Left, Home, End, Ins, Del, PgUp, PgDn,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, BackTab,
};
// clang-format on

struct ModifiedScans {
    std::uint8_t plain, shift, ctrl, alt;
};

constexpr ModifiedScans scansOf[] = {
    /* Up      */ {.plain = 72, .shift = 72, .ctrl = 141, .alt = 152},
    /* Down    */ {.plain = 80, .shift = 80, .ctrl = 145, .alt = 160},
    /* Right   */ {.plain = 77, .shift = 77, .ctrl = 116, .alt = 157},
    /* Left    */ {.plain = 75, .shift = 75, .ctrl = 115, .alt = 155},
    /* Home    */ {.plain = 71, .shift = 71, .ctrl = 119, .alt = 151},
    /* End     */ {.plain = 79, .shift = 79, .ctrl = 117, .alt = 159},
    /* Ins     */ {.plain = 82, .shift = 82, .ctrl = 146, .alt = 162},
    /* Del     */ {.plain = 83, .shift = 83, .ctrl = 147, .alt = 163},
    /* PgUp    */ {.plain = 73, .shift = 73, .ctrl = 132, .alt = 153},
    /* PgDn    */ {.plain = 81, .shift = 81, .ctrl = 118, .alt = 161},
    /* F1      */ {.plain = 59, .shift = 84, .ctrl = 94, .alt = 104},
    /* F2      */ {.plain = 60, .shift = 85, .ctrl = 95, .alt = 105},
    /* F3      */ {.plain = 61, .shift = 86, .ctrl = 96, .alt = 106},
    /* F4      */ {.plain = 62, .shift = 87, .ctrl = 97, .alt = 107},
    /* F5      */ {.plain = 63, .shift = 88, .ctrl = 98, .alt = 108},
    /* F6      */ {.plain = 64, .shift = 89, .ctrl = 99, .alt = 109},
    /* F7      */ {.plain = 65, .shift = 90, .ctrl = 100, .alt = 110},
    /* F8      */ {.plain = 66, .shift = 91, .ctrl = 101, .alt = 111},
    /* F9      */ {.plain = 67, .shift = 92, .ctrl = 102, .alt = 112},
    /* F10     */ {.plain = 68, .shift = 93, .ctrl = 103, .alt = 113},
    /* F11     */ {.plain = 133, .shift = 135, .ctrl = 137, .alt = 139},
    /* F12     */ {.plain = 134, .shift = 136, .ctrl = 138, .alt = 140},
    /* BackTab */ {.plain = 15, .shift = 15, .ctrl = 148, .alt = 165},
};
static_assert(std::size(scansOf) == static_cast<std::size_t>(BaseKey::BackTab) + 1);

// VT220 style: ESC [ number ~ (the number picks the key).
struct TildeKey {
    int number;
    BaseKey key;
};
constexpr TildeKey tildeKeys[] = {
    {.number = 1, .key = BaseKey::Home}, {.number = 2, .key = BaseKey::Ins},
    {.number = 3, .key = BaseKey::Del},  {.number = 4, .key = BaseKey::End},
    {.number = 5, .key = BaseKey::PgUp}, {.number = 6, .key = BaseKey::PgDn},
    {.number = 7, .key = BaseKey::Home}, {.number = 8, .key = BaseKey::End},
    {.number = 11, .key = BaseKey::F1},  {.number = 12, .key = BaseKey::F2},
    {.number = 13, .key = BaseKey::F3},  {.number = 14, .key = BaseKey::F4},
    {.number = 15, .key = BaseKey::F5},  {.number = 17, .key = BaseKey::F6},
    {.number = 18, .key = BaseKey::F7},  {.number = 19, .key = BaseKey::F8},
    {.number = 20, .key = BaseKey::F9},  {.number = 21, .key = BaseKey::F10},
    {.number = 23, .key = BaseKey::F11}, {.number = 24, .key = BaseKey::F12},
};

// xterm style: ESC [ (1 ; modifier) letter and ESC O letter.
struct LetterKey {
    std::uint8_t final;
    BaseKey key;
};
constexpr LetterKey letterKeys[] = {
    {.final = 'A', .key = BaseKey::Up},      {.final = 'B', .key = BaseKey::Down},
    {.final = 'C', .key = BaseKey::Right},   {.final = 'D', .key = BaseKey::Left},
    {.final = 'H', .key = BaseKey::Home},    {.final = 'F', .key = BaseKey::End},
    {.final = 'P', .key = BaseKey::F1},      {.final = 'Q', .key = BaseKey::F2},
    {.final = 'R', .key = BaseKey::F3},      {.final = 'S', .key = BaseKey::F4},
    {.final = 'Z', .key = BaseKey::BackTab},
};

// Modifier bits as xterm encodes them (parameter - 1).
constexpr int modShift = 1;
constexpr int modAlt = 2;
constexpr int modCtrl = 4;

struct Output {
    DecodedKey* out;
    int count = 0;
    void Key(PcKey key) { out[count++] = DecodedKey{.kind = DecodedKind::Key, .key = key}; }
    void Signal(DecodedKind kind) { out[count++] = DecodedKey{.kind = kind, .key = {}}; }
};

PcKey ScanFor(BaseKey key, int modifiers) {
    const ModifiedScans& scans = scansOf[static_cast<std::size_t>(key)];
    if ((modifiers & modCtrl) != 0) {
        return PcKey{0, scans.ctrl};
    }
    if ((modifiers & modAlt) != 0) {
        return PcKey{0, scans.alt};
    }
    if ((modifiers & modShift) != 0) {
        return PcKey{0, scans.shift};
    }
    return PcKey{0, scans.plain};
}

void StartSequence(KeyDecoder& d, DecoderState state) {
    d.state = state;
    d.sequenceLength = 0;
    d.sequenceOverflow = false;
}

void ToGround(KeyDecoder& d) {
    d.state = DecoderState::Ground;
    d.alt = false;
    d.sequenceLength = 0;
    d.sequenceOverflow = false;
    d.utf8Missing = 0;
}

// The parameters of a collected sequence: up to two numbers separated by ';'.
// False for anything else (private markers, intermediates, sub-parameters).
struct SequenceParams {
    int count = 0;
    int values[2] = {0, 0};
};
bool ParseParams(const KeyDecoder& d, SequenceParams& params) {
    if (d.sequenceOverflow) {
        return false;
    }
    bool inNumber = false;
    for (int i = 0; i < d.sequenceLength; ++i) {
        const std::uint8_t byte = d.sequence[i];
        if (byte >= '0' && byte <= '9') {
            if (!inNumber) {
                if (params.count == 2) {
                    return false;
                }
                ++params.count;
                inNumber = true;
            }
            int& value = params.values[params.count - 1];
            value = value * 10 + (byte - '0');
            if (value > 9999) {
                return false;
            }
        } else if (byte == ';' && inNumber) {
            inNumber = false;
        } else {
            return false;
        }
    }
    return !(params.count > 0 && !inNumber);
}

// xterm's modifier parameter (1 + bits); 0 or 1 means none.
int ModifierBits(int parameter) { return parameter > 1 ? parameter - 1 : 0; }

void EmitBase(Output& o, const KeyDecoder& d, BaseKey key, int modifiers) {
    o.Key(ScanFor(key, modifiers | (d.alt ? modAlt : 0)));
}

// ESC [ params final. Unknown sequences produce nothing.
void FinishCsi(KeyDecoder& d, std::uint8_t final, Output& o) {
    SequenceParams p;
    if (!ParseParams(d, p)) {
        return;
    }
    if (final == '~' || final == '^' || final == '$' || final == '@') {
        if (p.count == 0) {
            return;
        }
        int modifiers = p.count == 2 ? ModifierBits(p.values[1]) : 0;
        // rxvt marks the modifier in the final byte instead.
        if (final == '^') {
            modifiers |= modCtrl;
        } else if (final == '$') {
            modifiers |= modShift;
        } else if (final == '@') {
            modifiers |= modCtrl | modShift;
        }
        for (const TildeKey& t : tildeKeys) {
            if (t.number == p.values[0]) {
                EmitBase(o, d, t.key, modifiers);
                return;
            }
        }
        return;
    }
    if (final >= 'a' && final <= 'd') {  // rxvt Shift+arrow
        if (p.count == 0) {
            constexpr BaseKey arrows[] = {BaseKey::Up, BaseKey::Down, BaseKey::Right, BaseKey::Left};
            EmitBase(o, d, arrows[final - 'a'], modShift);
        }
        return;
    }
    if (p.count == 2 && p.values[0] != 1) {
        return;  // letter keys carry the modifier as "1;m" (older terminals: "m")
    }
    for (const LetterKey& l : letterKeys) {
        if (l.final == final) {
            EmitBase(o, d, l.key, p.count == 0 ? 0 : ModifierBits(p.values[p.count - 1]));
            return;
        }
    }
}

// ESC O final, also with a modifier digit in front (ESC O 3 P) or "1;m".
void FinishSs3(KeyDecoder& d, std::uint8_t final, Output& o) {
    SequenceParams p;
    if (!ParseParams(d, p)) {
        return;
    }
    const int modifiers = p.count == 0 ? 0 : ModifierBits(p.values[p.count - 1]);
    if (final >= 'a' && final <= 'd' && p.count == 0) {  // rxvt Ctrl+arrow
        constexpr BaseKey arrows[] = {BaseKey::Up, BaseKey::Down, BaseKey::Right, BaseKey::Left};
        EmitBase(o, d, arrows[final - 'a'], modCtrl);
        return;
    }
    if (final == 'M' && p.count == 0) {  // keypad Enter in application mode
        o.Key(CharKey(KeyChar::Enter));
        return;
    }
    if (final >= 'j' && final <= 'y' && p.count == 0) {  // keypad digits and operators
        constexpr char keypad[] = "*+,-./0123456789";
        o.Key(CharKey(static_cast<std::uint8_t>(keypad[final - 'j'])));
        return;
    }
    for (const LetterKey& l : letterKeys) {
        if (l.final == final) {
            EmitBase(o, d, l.key, modifiers);
            return;
        }
    }
}

void FeedGround(KeyDecoder& d, std::uint8_t byte, Output& o);

// ESC (and ESC [ / ESC O without parameters) that turned out not to start a
// sequence: the user pressed Esc, then typed the following keys.
void FlushIntroducer(KeyDecoder& d, Output& o) {
    o.Key(CharKey(KeyChar::Esc));
    if (d.alt) {
        o.Key(CharKey(KeyChar::Esc));
    }
    if (d.state == DecoderState::Csi && d.sequenceLength == 0 && !d.sequenceOverflow) {
        o.Key(CharKey('['));
    } else if (d.state == DecoderState::Ss3 && d.sequenceLength == 0 && !d.sequenceOverflow) {
        o.Key(CharKey('O'));
    }
    ToGround(d);
}

// A sequence cut short by a byte that cannot belong to it: a bare introducer
// counts as typed keys, anything longer is swallowed; the byte is then read anew.
void AbortSequence(KeyDecoder& d, std::uint8_t byte, Output& o) {
    if (d.sequenceLength == 0 && !d.sequenceOverflow) {
        FlushIntroducer(d, o);
    } else {
        ToGround(d);
    }
    FeedGround(d, byte, o);
}

void Collect(KeyDecoder& d, std::uint8_t byte) {
    if (d.sequenceLength < keySequenceMaxLength) {
        d.sequence[d.sequenceLength++] = byte;
    } else {
        d.sequenceOverflow = true;
    }
}

void FeedEscape(KeyDecoder& d, std::uint8_t byte, Output& o) {
    if (byte == '[') {
        StartSequence(d, DecoderState::Csi);
    } else if (byte == 'O') {
        StartSequence(d, DecoderState::Ss3);
    } else if (byte == KeyChar::Esc) {
        if (d.alt) {
            o.Key(CharKey(KeyChar::Esc));  // the oldest of three ESCs was a plain Esc
        }
        d.alt = true;
    } else {
        FlushIntroducer(d, o);
        FeedGround(d, byte, o);
    }
}

void FeedCsi(KeyDecoder& d, std::uint8_t byte, Output& o) {
    if (byte == '[' && d.sequenceLength == 0 && !d.sequenceOverflow) {
        d.state = DecoderState::LinuxFn;
    } else if (byte == '$' && d.sequenceLength > 0) {
        FinishCsi(d, byte, o);  // rxvt's Shift form ends in '$'
        ToGround(d);
    } else if (byte >= 0x20 && byte <= 0x3F) {
        Collect(d, byte);
    } else if (byte >= 0x40 && byte <= 0x7E) {
        FinishCsi(d, byte, o);
        ToGround(d);
    } else {
        AbortSequence(d, byte, o);
    }
}

void FeedSs3(KeyDecoder& d, std::uint8_t byte, Output& o) {
    if (byte >= 0x20 && byte <= 0x3F) {
        Collect(d, byte);
    } else if (byte >= 0x40 && byte <= 0x7E) {
        FinishSs3(d, byte, o);
        ToGround(d);
    } else {
        AbortSequence(d, byte, o);
    }
}

// The Linux console's F1-F5: ESC [ [ A .. ESC [ [ E.
void FeedLinuxFn(KeyDecoder& d, std::uint8_t byte, Output& o) {
    if (byte >= 'A' && byte <= 'E') {
        constexpr BaseKey keys[] = {BaseKey::F1, BaseKey::F2, BaseKey::F3, BaseKey::F4, BaseKey::F5};
        EmitBase(o, d, keys[byte - 'A'], 0);
        ToGround(d);
    } else if (byte >= 0x20 && byte <= 0x7E) {
        ToGround(d);
    } else {
        d.sequenceOverflow = true;  // never a bare introducer
        AbortSequence(d, byte, o);
    }
}

bool ValidCodePoint(char32_t cp, int length) {
    constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    return cp >= minimum[length] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

void FeedUtf8(KeyDecoder& d, std::uint8_t byte, Output& o) {
    if ((byte & 0xC0) != 0x80) {
        o.Signal(DecodedKind::Beep);  // a character cut short
        ToGround(d);
        FeedGround(d, byte, o);
        return;
    }
    d.codePoint = (d.codePoint << 6) | (byte & 0x3F);
    if (--d.utf8Missing > 0) {
        return;
    }
    const int code = ValidCodePoint(d.codePoint, d.utf8Length) ? UnicodeToCp437(d.codePoint) : -1;
    if (code > 0) {
        o.Key(CharKey(static_cast<std::uint8_t>(code)));
    } else {
        o.Signal(DecodedKind::Beep);
    }
    ToGround(d);
}

void StartUtf8(KeyDecoder& d, std::uint8_t lead, Output& o) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        d.utf8Length = 2;
        d.codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        d.utf8Length = 3;
        d.codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        d.utf8Length = 4;
        d.codePoint = lead & 0x07;
    } else {
        o.Signal(DecodedKind::Beep);  // not a UTF-8 lead byte
        return;
    }
    d.utf8Missing = d.utf8Length - 1;
    d.state = DecoderState::Utf8;
}

void FeedGround(KeyDecoder& d, std::uint8_t byte, Output& o) {
    switch (byte) {
        case 0x00:
            o.Key(PcKey{0, 3});  // Ctrl+Space / Ctrl+@, as the PC reports it
            return;
        case 0x03:
            o.Signal(DecodedKind::Break);
            return;
        case 0x08:
        case 0x7F:
            o.Key(CharKey(KeyChar::Backspace));
            return;
        case 0x0D:  // Enter; a line feed is Ctrl+J, the key with code 10
            o.Key(CharKey(KeyChar::Enter));
            return;
        case 0x1B:
            d.state = DecoderState::Escape;
            d.alt = false;
            return;
        default:
            break;
    }
    if (byte < 0x80) {
        o.Key(CharKey(byte));
    } else {
        StartUtf8(d, byte, o);
    }
}

bool Overdue(const KeyDecoder& d, std::int64_t nowMs) {
    return d.state != DecoderState::Ground && nowMs - d.lastByteMs >= d.escDelayMs;
}

void Expire(KeyDecoder& d, Output& o) {
    switch (d.state) {
        case DecoderState::Ground:
            return;
        case DecoderState::Escape:
        case DecoderState::Csi:
        case DecoderState::Ss3:
            if (d.sequenceLength == 0 && !d.sequenceOverflow) {
                FlushIntroducer(d, o);
            } else {
                ToGround(d);  // a sequence cut off by the terminal: drop it
            }
            return;
        case DecoderState::LinuxFn:
            ToGround(d);
            return;
        case DecoderState::Utf8:
            o.Signal(DecodedKind::Beep);
            ToGround(d);
            return;
    }
}

}  // namespace

void ResetKeyDecoder(KeyDecoder& decoder, int escDelayMs) {
    decoder = KeyDecoder{};
    decoder.escDelayMs = escDelayMs;
}

int EscDelayFromEnvironment(const char* value) {
    if (value == nullptr || *value == '\0') {
        return defaultEscDelayMs;
    }
    char* end = nullptr;
    const long ms = std::strtol(value, &end, 10);
    if (*end != '\0' || ms < 0) {
        return defaultEscDelayMs;
    }
    return ms < 1 ? 1 : ms > 1000 ? 1000 : static_cast<int>(ms);
}

int FeedKeyByte(KeyDecoder& decoder, std::uint8_t byte, std::int64_t nowMs,
                DecodedKey out[keyDecoderMaxOutput]) {
    Output o{.out = out};
    if (Overdue(decoder, nowMs)) {
        Expire(decoder, o);
    }
    decoder.lastByteMs = nowMs;
    switch (decoder.state) {
        case DecoderState::Ground:
            FeedGround(decoder, byte, o);
            break;
        case DecoderState::Escape:
            FeedEscape(decoder, byte, o);
            break;
        case DecoderState::Csi:
            FeedCsi(decoder, byte, o);
            break;
        case DecoderState::Ss3:
            FeedSs3(decoder, byte, o);
            break;
        case DecoderState::LinuxFn:
            FeedLinuxFn(decoder, byte, o);
            break;
        case DecoderState::Utf8:
            FeedUtf8(decoder, byte, o);
            break;
    }
    return o.count;
}

int FeedKeyRead(KeyDecoder& decoder, const std::uint8_t* bytes, int count, bool drained, std::int64_t nowMs,
                DecodedKey* out) {
    // Bytes that were waiting when the program came back to read arrived, as far
    // as anyone can tell, right after what is pending: they never expire it.
    const std::int64_t arrivalMs = decoder.state == DecoderState::Ground ? nowMs : decoder.lastByteMs;
    int produced = 0;
    for (int i = 0; i < count; ++i) {
        produced += FeedKeyByte(decoder, bytes[i], arrivalMs, out + produced);
    }
    decoder.moreWaiting = !drained;
    if (drained) {
        decoder.lastByteMs = nowMs;
    }
    return produced;
}

int ExpireKeyDecoder(KeyDecoder& decoder, std::int64_t nowMs, DecodedKey out[keyDecoderMaxOutput]) {
    Output o{.out = out};
    if (decoder.moreWaiting) {
        decoder.moreWaiting = false;  // nothing was waiting after all: the delay runs from now
        decoder.lastByteMs = nowMs;
        return 0;
    }
    if (Overdue(decoder, nowMs)) {
        Expire(decoder, o);
    }
    return o.count;
}

int KeyDecoderWaitMs(const KeyDecoder& decoder, std::int64_t nowMs) {
    if (decoder.state == DecoderState::Ground) {
        return -1;
    }
    if (decoder.moreWaiting) {
        return 0;
    }
    const std::int64_t left = decoder.lastByteMs + decoder.escDelayMs - nowMs;
    return left <= 0 ? 0 : static_cast<int>(left);
}
