// Key scripts for the test console, and the small text helper screen tests share.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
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

// The parts of a key script one after the other.
inline std::vector<int> Script(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> keys;
    for (const auto& part : parts) {
        keys.insert(keys.end(), part.begin(), part.end());
    }
    return keys;
}

// An extended key as the two codes it arrives as: 0, then its scan code.
inline std::vector<int> Ext(ScanCode scan) { return {0, static_cast<int>(scan)}; }

// The text without its leading and trailing blanks.
inline std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}
