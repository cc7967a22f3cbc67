// Key scripts for the test console: keys by name, and the one builder that joins
// them into the codes ReadKey hands out. A character key arrives as its code, an
// extended key as 0 followed by its scan code:
//     Script({"12", Key::Enter, Key::Down, Key::F(2), Times(3, Key::Right), Key::Esc})
// Also the small text helper screen tests share.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/keys.h"
#include "toolkit/popup_menu.h"

// The key codes typing the text gives: its code-page-437 bytes as 0-255.
inline std::vector<int> Typed(std::string_view text) {
    std::vector<int> keys;
    for (const char c : text) {
        keys.push_back(static_cast<unsigned char>(c));
    }
    return keys;
}

// An extended key as the two codes it arrives as: 0, then its scan code.
inline std::vector<int> Ext(ScanCode scan) { return {0, static_cast<int>(scan)}; }

namespace Key {
inline constexpr int Backspace = KeyChar::Backspace;
inline constexpr int Tab = KeyChar::Tab;
inline constexpr int Enter = KeyChar::Enter;
inline constexpr int Esc = KeyChar::Esc;
// Ctrl with a letter: Ctrl('L') is 12.
constexpr int Ctrl(char letter) { return letter & 0x1F; }

inline const std::vector<int> Up = Ext(ScanCode::Up);
inline const std::vector<int> Down = Ext(ScanCode::Down);
inline const std::vector<int> Left = Ext(ScanCode::Left);
inline const std::vector<int> Right = Ext(ScanCode::Right);
inline const std::vector<int> Home = Ext(ScanCode::Home);
inline const std::vector<int> End = Ext(ScanCode::End);
inline const std::vector<int> PgUp = Ext(ScanCode::PgUp);
inline const std::vector<int> PgDn = Ext(ScanCode::PgDn);
inline const std::vector<int> Ins = Ext(ScanCode::Ins);
inline const std::vector<int> Del = Ext(ScanCode::Del);
inline const std::vector<int> CtrlPgUp = Ext(ScanCode::CtrlPgUp);
inline const std::vector<int> CtrlPgDn = Ext(ScanCode::CtrlPgDn);
// Function key F1 ... F10.
inline std::vector<int> F(int number) { return {0, static_cast<int>(ScanCode::F1) - 1 + number}; }
inline const std::vector<int> F1 = F(1);
inline const std::vector<int> F2 = F(2);
inline const std::vector<int> F3 = F(3);
inline const std::vector<int> F4 = F(4);
}  // namespace Key

// One part of a script: a code (Key::Enter, 'j'), codes in braces ({0, 77}),
// keys (Key::Down, Typed(...), another script) or a text typed as it stands.
struct KeyPart {
    std::vector<int> codes;
    KeyPart(int code) : codes{code} {}
    KeyPart(std::initializer_list<int> list) : codes(list) {}
    KeyPart(std::vector<int> keys) : codes(std::move(keys)) {}
    KeyPart(const char* typed) : codes(Typed(typed)) {}
};

// The parts of a key script one after the other.
inline std::vector<int> Script(std::initializer_list<KeyPart> parts) {
    std::vector<int> keys;
    for (const KeyPart& part : parts) {
        keys.insert(keys.end(), part.codes.begin(), part.codes.end());
    }
    return keys;
}

// The keys n times over.
inline std::vector<int> Times(int n, const KeyPart& keys) {
    std::vector<int> repeated;
    for (int i = 0; i < n; ++i) {
        repeated.insert(repeated.end(), keys.codes.begin(), keys.codes.end());
    }
    return repeated;
}

// The text without its leading and trailing blanks.
inline std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}
