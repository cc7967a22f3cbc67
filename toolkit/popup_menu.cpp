// Pop-up menu over a grid of items and the key-list parser. Item k stands at column
// left + (k mod columns) x step, row top + k / columns (1-based, window-relative).
#include "toolkit/popup_menu.h"

#include <algorithm>

#include "platform/results.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_profile.h"

// Runs a menu on a fixed grid of cells and returns the key that ended it. A key list is first
// sorted into two tables, ordinary character codes and extended scan codes, and the menu loop
// looks up each key it reads there. Keys that end nothing may move the highlight through a target
// calculation on the grid. The shared settings supply the grid shape, colours and starting item,
// and receive the last highlighted item when the loop ends, so the next run starts there unless
// they are changed.
MenuSettings menuSettings;

void ResetMenuSettings() { menuSettings = MenuSettings{}; }

// A 0 marks the next code as a scan code: 0, 59, 13 gives extended key 59 and ordinary key 13. On
// overflow the keys stored so far stay in the tables.
int ParseKeyList(KeyList list, KeyTables& tables, int capacity) {
    capacity = std::clamp(capacity, 0, keyCapacityNavigation);
    tables.extendedCount = 0;
    tables.ordinaryCount = 0;
    const std::span<const int> codes = list.codes;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int code = codes[i];
        if (code == keyListEnd) {
            break;
        }
        if (code == 0) {
            if (++i == codes.size()) {
                break;  // a list cut after its 0 ends there
            }
            if (tables.extendedCount == capacity) {
                return keyListOverflow;
            }
            // The code after a 0 is stored unchecked, so even the end marker's value would count
            // as a scan code here.
            tables.extendedKeys[tables.extendedCount++] = codes[i];
        } else if (code == keyListAllOrdinary) {
            // The marker replaces the count, so ordinary codes listed later are skipped while scan
            // codes are still collected.
            tables.ordinaryCount = keyListAllOrdinary;
        } else if (code > 0 && code < 256 && tables.ordinaryCount != keyListAllOrdinary) {
            if (tables.ordinaryCount == capacity) {
                return keyListOverflow;
            }
            tables.ordinaryKeys[tables.ordinaryCount++] = code;
        }
    }
    return Completion::Done;
}

bool AcceptsOrdinaryKey(const KeyTables& tables, int code) {
    // This test must come first, because the count is then a marker and not a length to search by.
    if (tables.ordinaryCount == keyListAllOrdinary) {
        return true;
    }
    const int* end = tables.ordinaryKeys + tables.ordinaryCount;
    return std::find(tables.ordinaryKeys, end, code) != end;
}

bool AcceptsExtendedKey(const KeyTables& tables, int scanCode) {
    const int* end = tables.extendedKeys + tables.extendedCount;
    return std::find(tables.extendedKeys, end, scanCode) != end;
}

namespace {

// The grid of one menu run.
struct MenuGrid {
    int left;
    int top;
    int columns;
    int rows;
    int step;
    std::span<const std::string_view> items;
    // Counts cells, not items; a cell past the last item has empty text but can still be selected.
    int Count() const { return columns * rows; }
    int Column(int k) const { return left + (k % columns) * step; }
    int Row(int k) const { return top + k / columns; }
    std::string_view Text(int k) const {
        return k < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(k)] : std::string_view{};
    }
};

void DrawMenuItem(const MenuGrid& grid, int k, bool highlighted) {
    const int foreground = highlighted ? menuSettings.highlightForeground : menuSettings.normalForeground;
    const int background = highlighted ? menuSettings.highlightBackground : menuSettings.normalBackground;
    PutColoredString(grid.Column(k), grid.Row(k), foreground, background, grid.Text(k));
}

void DrawPopupMenu(const MenuGrid& grid) {
    for (int k = 0; k < grid.Count(); ++k) {
        DrawMenuItem(grid, k, false);
    }
}

// The item a navigation key leads to, or -1 for a key that is none.
int MenuTarget(const MenuGrid& grid, int k, int scan) {
    const int count = grid.Count();
    const int rowStart = k - k % grid.columns;
    switch (static_cast<ScanCode>(scan)) {
        case ScanCode::Right:
            return (k + 1) % count;
        case ScanCode::Left:
            // Adding count first keeps the remainder from going negative at item 0.
            return (k + count - 1) % count;
        case ScanCode::Down:
            return k + grid.columns < count ? k + grid.columns : k % grid.columns;
        case ScanCode::Up:
            return k >= grid.columns ? k - grid.columns : k + (grid.rows - 1) * grid.columns;
        case ScanCode::Home:
            return rowStart;
        case ScanCode::End:
            return rowStart + grid.columns - 1;
        default:
            return -1;
    }
}

}  // namespace

int PopupMenu(int left, int top, std::span<const std::string_view> items, KeyList keys) {
    const ScreenStateGuard guard;
    KeyTables tables;
    ParseKeyList(keys, tables, keyCapacityMenu);
    const MenuGrid grid{
        .left = left,
        .top = top,
        .columns = std::max<int>(menuSettings.columns, 1),
        .rows = std::max<int>(menuSettings.rows, 1),
        .step = menuSettings.columnStep,
        .items = items,
    };
    SetColors(menuSettings.normalForeground, menuSettings.normalBackground);
    DrawPopupMenu(grid);
    int current = menuSettings.choice;
    if (current < 0 || current >= grid.Count()) {
        current = 0;
    }
    int ending = -1;
    while (ending < 0) {
        DrawMenuItem(grid, current, true);
        SetCursor(grid.Column(current), grid.Row(current));
        const int code = ReadKey();
        if (code != 0) {
            // Esc ends the menu even when the key list doesn't name it.
            if (code == KeyChar::Esc || AcceptsOrdinaryKey(tables, code)) {
                ending = code;
            } else {
                Beep();
            }
            continue;
        }
        const int scan = ReadKey();
        // Listed scan codes are tested before navigation, so a listed arrow key ends the menu
        // instead of moving.
        if (AcceptsExtendedKey(tables, scan)) {
            ending = scan;
            continue;
        }
        // The highlight comes off before the item changes; the top of the loop draws it again,
        // also after help or a beep.
        DrawMenuItem(grid, current, false);
        const int target = MenuTarget(grid, current, scan);
        if (target >= 0) {
            current = target;
        } else if (scan == toolkitProfile.helpScanCode) {
            toolkitProfile.helpHook();
        } else {
            Beep();
        }
    }
    // Stored for every ending, Esc included.
    menuSettings.choice = static_cast<std::int16_t>(current);
    return ending;
}
