// Pop-up menu over a grid of item texts, and the key lists that name the keys a menu,
// the sheet navigation and the text viewer accept. Positions are 1-based, window-relative.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

// Key-list values: 1-255 an ordinary key, 0 then a scan code an extended key.
inline constexpr int keyListAllOrdinary = 256;  // every ordinary key from here on
inline constexpr int keyListEnd = 257;
// ParseKeyList: a kind of key met a full table.
inline constexpr int keyListOverflow = -1;

// Table capacities by caller.
inline constexpr int keyCapacityNavigation = 100;
inline constexpr int keyCapacityViewer = 30;
inline constexpr int keyCapacityMenu = 10;

// A list of key-list values. Built from a braced list at the call, or from an array;
// it refers to the caller's values and lives only as long as they do.
struct KeyList {
    std::span<const int> codes;
    KeyList(std::initializer_list<int> list) : codes(list.begin(), list.size()) {}
    KeyList(std::span<const int> list) : codes(list) {}
    template <std::size_t N>
    KeyList(const int (&list)[N]) : codes(list) {}
};

struct KeyTables {
    int extendedKeys[keyCapacityNavigation];  // scan codes in list order
    int extendedCount = 0;
    int ordinaryKeys[keyCapacityNavigation];  // character codes
    int ordinaryCount = 0;                    // keyListAllOrdinary: every ordinary key
};

// Fills the tables from the list, at most capacity keys of each kind (capacity is one of
// the keyCapacity values). Completion::Done, or keyListOverflow when a kind overflowed
// (the keys read before stay in the tables).
int ParseKeyList(KeyList list, KeyTables& tables, int capacity);
bool AcceptsOrdinaryKey(const KeyTables& tables, int code);
bool AcceptsExtendedKey(const KeyTables& tables, int scanCode);

struct MenuSettings {
    std::uint8_t normalForeground = 7;
    std::uint8_t normalBackground = 0;
    std::uint8_t highlightForeground = 0;
    std::uint8_t highlightBackground = 7;
    std::uint8_t columnStep = 10;  // columns from one grid column to the next
    std::int16_t choice = 0;       // selected item, row-major from 0; start and result
    std::int16_t columns = 1;      // items per grid row
    std::int16_t rows = 1;         // grid rows
};
extern MenuSettings menuSettings;
void ResetMenuSettings();

// Runs the menu over columns x rows items (row-major; missing items draw nothing).
// Returns 27 for Esc, the character code of an accepted ordinary key or the scan code of
// an accepted extended key; menuSettings.choice holds the highlighted item.
int PopupMenu(int left, int top, std::span<const std::string_view> items, KeyList keys);
