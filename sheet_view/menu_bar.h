// The sheet's command keys: the menu bar's labels and the main key list, both
// taken from one table.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/keys.h"
#include "toolkit/popup_menu.h"

struct SheetCommandKey {
    ScanCode key;
    std::string_view label;  // the word on the menu bar, "" for a key that is not on the bar
};

// Every extended key the sheet takes, in the order of the main key list. The rows
// with a label stand on the menu bar from the left, ten columns each ("F1[FILE]══");
// while such a key's command runs its label is highlighted and the input and message
// rows are blank. The bar has room for eight labels of four letters, on F1 ... F9.
//
// To add a command: add its row here, then a row with the same key and its handler
// to `commandHandlers` in spreadsheet/main_loop.cpp (the build checks that the two
// tables have the same keys in the same order). The main key list, the bar, the
// test whether a key is on the bar and the dispatch follow from the rows. The help
// text (help/rindo_help.txt) describes the keys under "Die Funktionstasten".
inline constexpr SheetCommandKey sheetCommandKeys[] = {
    {ScanCode::Del, ""},     // deletes the cursor cell
    {ScanCode::F1, "FILE"},  // the file menu
    {ScanCode::F2, "FORM"},  // the format menu
    {ScanCode::F3, "SUCH"},  // search, replace and jump
    {ScanCode::F4, "ZEIL"},  // the row commands
    {ScanCode::F5, "SPAL"},  // the column commands
    {ScanCode::F6, "EDIT"},  // edits the cursor cell's formula
    {ScanCode::F7, "ZUSA"},  // the settings menu
    {ScanCode::F8, "ENDE"},  // leaves the sheet
    {ScanCode::F9, ""},      // steps the angle mode
    {ScanCode::F10, ""},     // steps the input mode
    {ScanCode::AltF1, ""},   // the help
};

inline constexpr int menuBarLabelLength = 4;

// The number of rows on the menu bar.
constexpr int MenuBarLabelCount() {
    int count = 0;
    for (const SheetCommandKey& row : sheetCommandKeys) {
        count += row.label.empty() ? 0 : 1;
    }
    return count;
}

constexpr bool MenuBarRowsFit() {
    for (const SheetCommandKey& row : sheetCommandKeys) {
        if (!row.label.empty() &&
            (row.label.size() != menuBarLabelLength || row.key < ScanCode::F1 || row.key > ScanCode::F9)) {
            return false;
        }
    }
    return MenuBarLabelCount() <= 8;
}
static_assert(MenuBarRowsFit(), "the menu bar holds eight four-letter labels on F1 ... F9");

// The row of the menu bar's slot 1 ... MenuBarLabelCount(), from the left.
constexpr const SheetCommandKey& MenuBarRow(int slot) {
    int seen = 0;
    for (const SheetCommandKey& row : sheetCommandKeys) {
        if (!row.label.empty() && ++seen == slot) {
            return row;
        }
    }
    return sheetCommandKeys[0];
}

// The menu bar's slot (1 ... MenuBarLabelCount()) of the key with this scan code,
// 0 for a key that is not on the bar.
constexpr int MenuBarSlot(int scan) {
    int slot = 0;
    for (const SheetCommandKey& row : sheetCommandKeys) {
        slot += row.label.empty() ? 0 : 1;
        if (static_cast<int>(row.key) == scan) {
            return row.label.empty() ? 0 : slot;
        }
    }
    return 0;
}

// The sheet's main key list: every ordinary key and each command key.
inline constexpr std::array<int, 2 + 2 * std::size(sheetCommandKeys)> mainKeyList = [] {
    std::array<int, 2 + 2 * std::size(sheetCommandKeys)> list{};
    std::size_t at = 0;
    list[at++] = keyListAllOrdinary;
    for (const SheetCommandKey& row : sheetCommandKeys) {
        list[at++] = 0;
        list[at++] = static_cast<int>(row.key);
    }
    list[at] = keyListEnd;
    return list;
}();
