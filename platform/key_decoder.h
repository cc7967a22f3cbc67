// Terminal input decoder: turns the bytes a terminal sends (UTF-8 text, control
// codes, xterm / VT220 / rxvt / Linux-console escape sequences) into PC key codes.
// It does no I/O and reads no clock: the caller feeds bytes with the time they
// arrived and asks it to expire a pending Esc, so it can be tested and fuzzed.
#pragma once

#include <cstdint>

#include "platform/keys.h"

inline constexpr int defaultEscDelayMs = 25;
inline constexpr int keyDecoderMaxOutput = 4;    // results one call can yield at most
inline constexpr int keySequenceMaxLength = 16;  // longer sequences are swallowed unread

enum class DecodedKind : std::uint8_t {
    Key = 0,    // key holds a PC key
    Beep = 1,   // a typed character the code page lacks, or malformed UTF-8: dropped
    Break = 2,  // Ctrl+C: never a key, the break event
};

struct DecodedKey {
    DecodedKind kind = DecodedKind::Key;
    PcKey key;
};

enum class DecoderState : std::uint8_t {
    Ground = 0,
    Escape = 1,   // after ESC (alt set: after ESC ESC)
    Csi = 2,      // after ESC [
    Ss3 = 3,      // after ESC O
    LinuxFn = 4,  // after ESC [ [
    Utf8 = 5,     // inside a multi-byte character
};

struct KeyDecoder {
    DecoderState state = DecoderState::Ground;
    bool alt = false;  // an extra ESC in front of the sequence (Alt held)
    int escDelayMs = defaultEscDelayMs;
    std::int64_t lastByteMs = 0;  // arrival time of the last byte fed
    bool moreWaiting = false;     // the last read may have left bytes unread: no delay runs yet
    // Escape sequence being collected: parameter bytes after ESC [ or ESC O.
    std::uint8_t sequence[keySequenceMaxLength] = {};
    int sequenceLength = 0;
    bool sequenceOverflow = false;
    // Multi-byte UTF-8 character being collected.
    char32_t codePoint = 0;
    int utf8Missing = 0;  // continuation bytes still expected
    int utf8Length = 0;   // total length of the character
};

// Start state; escDelayMs is how long a lone ESC waits for the rest of a sequence.
void ResetKeyDecoder(KeyDecoder& decoder, int escDelayMs = defaultEscDelayMs);

// The Esc delay from the ESCDELAY value (milliseconds, as curses reads it): the
// default for an absent or malformed value, clamped to 1-1000.
int EscDelayFromEnvironment(const char* value);

// Feeds one byte that arrived at nowMs. A pending ESC older than the delay is
// resolved first. Writes the results to out and returns their number (0 while a
// sequence is incomplete or when an unknown one is swallowed).
int FeedKeyByte(KeyDecoder& decoder, std::uint8_t byte, std::int64_t nowMs,
                DecodedKey out[keyDecoderMaxOutput]);

// Feeds the bytes one read took at nowMs (out: room for count * keyDecoderMaxOutput
// results). Bytes that were waiting continue what is pending however late they
// are read, so a sequence cut between two reads is never expired. drained
// tells that the read took all that was waiting: the Esc delay of a pending
// sequence runs from nowMs. Returns the number of results.
int FeedKeyRead(KeyDecoder& decoder, const std::uint8_t* bytes, int count, bool drained, std::int64_t nowMs,
                DecodedKey* out);

// Resolves what is pending once the delay has passed since the last byte: a lone
// ESC becomes Esc, a cut sequence is dropped. Call it when the input was found
// empty at nowMs; after a read that may have left bytes waiting, the delay only
// starts here. Returns the number of results.
int ExpireKeyDecoder(KeyDecoder& decoder, std::int64_t nowMs, DecodedKey out[keyDecoderMaxOutput]);

// Milliseconds until ExpireKeyDecoder has something to do: -1 when nothing is
// pending (wait as long as you like), 0 when it is due or when bytes may be waiting.
int KeyDecoderWaitMs(const KeyDecoder& decoder, std::int64_t nowMs);
