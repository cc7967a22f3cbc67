// PC key codes: a key arrives as its character code 1-255, or as 0 followed by the
// scan code below. Character codes the programs compare are named here too.
#pragma once

#include <cstdint>

enum class ScanCode : std::uint8_t {
    F1 = 59,
    F2 = 60,
    F3 = 61,
    F4 = 62,
    F5 = 63,
    F6 = 64,
    F7 = 65,
    F8 = 66,
    F9 = 67,
    F10 = 68,
    Home = 71,
    Up = 72,
    PgUp = 73,
    Left = 75,
    Right = 77,
    End = 79,
    Down = 80,
    PgDn = 81,
    Ins = 82,
    Del = 83,
    AltF1 = 104,
    CtrlLeft = 115,
    CtrlRight = 116,
    CtrlEnd = 117,
    CtrlPgDn = 118,
    CtrlHome = 119,
    CtrlPgUp = 132,
};

namespace KeyChar {
inline constexpr std::uint8_t Backspace = 8;
inline constexpr std::uint8_t Tab = 9;
inline constexpr std::uint8_t Enter = 13;
inline constexpr std::uint8_t Esc = 27;
inline constexpr std::uint8_t Bell = 7;
}  // namespace KeyChar

// One whole key: character code, or 0 with a scan code.
struct PcKey {
    std::uint8_t ascii = 0;
    std::uint8_t scan = 0;
};

constexpr PcKey CharKey(std::uint8_t c) { return PcKey{c, 0}; }
constexpr PcKey ExtKey(ScanCode s) { return PcKey{0, static_cast<std::uint8_t>(s)}; }
constexpr bool operator==(PcKey a, PcKey b) { return a.ascii == b.ascii && a.scan == b.scan; }
