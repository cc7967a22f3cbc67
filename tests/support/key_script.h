// Key scripts for the test console, and the small text helper screen tests share.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "keys.h"
#include "popup_menu.h"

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

// The spreadsheet's main key list: every ordinary key, Del, Ctrl+L, F1-F10 and Alt+F1.
inline const std::vector<int> sheetMainKeys =
    Script({{keyListAllOrdinary}, Ext(ScanCode::Del), {12}, Ext(ScanCode::F1), Ext(ScanCode::F2),
            Ext(ScanCode::F3), Ext(ScanCode::F4), Ext(ScanCode::F5), Ext(ScanCode::F6), Ext(ScanCode::F7),
            Ext(ScanCode::F8), Ext(ScanCode::F9), Ext(ScanCode::F10), Ext(ScanCode::AltF1), {keyListEnd}});

// The text without its leading and trailing blanks.
inline std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}
