// Fuzzes the key decoder with bytes and arrival times: after a first byte that
// picks the delay, the first half of the input is the bytes, the second half the
// time steps between them (a step of 100-199 also feeds its byte as a read, which
// may leave more waiting). It must never crash, never yield more than it promises,
// deliver only well-formed PC keys, and have nothing left pending once the input
// has been found empty and the delay passed.
#include <cstdint>
#include <cstdlib>

#include "platform/key_decoder.h"

namespace {

void Check(const DecodedKey* keys, int count) {
    if (count < 0 || count > keyDecoderMaxOutput) {
        std::abort();
    }
    for (int i = 0; i < count; ++i) {
        if (keys[i].kind != DecodedKind::Key) {
            if (keys[i].key.ascii != 0 || keys[i].key.scan != 0) {
                std::abort();
            }
            continue;
        }
        // A character code, or 0 with a scan code; never both, never neither.
        const bool character = keys[i].key.ascii != 0 && keys[i].key.scan == 0;
        const bool extended = keys[i].key.ascii == 0 && keys[i].key.scan != 0;
        if (!character && !extended) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    KeyDecoder decoder;
    ResetKeyDecoder(decoder, size > 0 ? 1 + data[0] % 60 : defaultEscDelayMs);
    DecodedKey keys[keyDecoderMaxOutput];
    std::int64_t now = 0;
    const std::size_t count = size > 0 ? (size - 1) / 2 : 0;
    const std::uint8_t* bytes = data + 1;
    const std::uint8_t* steps = data + 1 + count;
    for (std::size_t i = 0; i < count; ++i) {
        if (steps[i] >= 100 && steps[i] < 200) {
            Check(keys, FeedKeyRead(decoder, &bytes[i], 1, (steps[i] & 1) != 0, now, keys));
        } else {
            Check(keys, FeedKeyByte(decoder, bytes[i], now, keys));
        }
        const int wait = KeyDecoderWaitMs(decoder, now);
        if (wait < -1 || wait > decoder.escDelayMs) {
            std::abort();
        }
        now += steps[i] % 40;
        if (steps[i] >= 200) {
            Check(keys, ExpireKeyDecoder(decoder, now, keys));
        }
    }
    Check(keys, ExpireKeyDecoder(decoder, now, keys));  // found empty
    Check(keys, ExpireKeyDecoder(decoder, now + decoder.escDelayMs, keys));
    if (decoder.state != DecoderState::Ground || KeyDecoderWaitMs(decoder, now + 1000) != -1) {
        std::abort();
    }
    return 0;
}
