// Fixture of the format and settings menu tests: a sheet on the start-up screen,
// the screen recorded at every key read, and cells put as typed entries leave
// them. Rows and columns are 1-based screen positions; cells named as on screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "sheet_view/colours.h"
#include "sheet_view/display.h"
#include "formula/formula_check.h"
#include "tests/support/sheet_screen_fixture.h"
#include "sheet/sheet.h"

namespace menu_test {

inline constexpr int enter = 13;
inline constexpr int esc = 27;
inline const std::vector<int> right = {0, int(ScanCode::Right)};
inline const std::vector<int> left = {0, int(ScanCode::Left)};
inline const std::vector<int> up = {0, int(ScanCode::Up)};
inline const std::vector<int> down = {0, int(ScanCode::Down)};

// Joins keys: single codes and {0, scan} pairs; `times` repeats a part.
struct KeyPart {
    std::vector<int> codes;
    KeyPart(int code) : codes{code} {}
    KeyPart(std::vector<int> keys) : codes(std::move(keys)) {}
};
inline std::vector<int> Script(std::initializer_list<KeyPart> parts) {
    std::vector<int> keys;
    for (const KeyPart& part : parts) {
        keys.insert(keys.end(), part.codes.begin(), part.codes.end());
    }
    return keys;
}
inline std::vector<int> Times(int n, const std::vector<int>& keys) {
    std::vector<int> repeated;
    for (int i = 0; i < n; ++i) {
        repeated.insert(repeated.end(), keys.begin(), keys.end());
    }
    return repeated;
}

inline int Index(const char* name) { return GridIndex(name[0] - 'A', std::atoi(name + 1)); }

inline const std::string blankMenuLine(74, ' ');  // columns 5-78

class MenuTest : public SheetScreenFixture {
  protected:
    void SetUp() override {
        SheetScreenFixture::SetUp();
        ResetFormulaWork();
        SetDefaultColours();
        SetUpLayout();
    }

    static void Put(const char* name, CellKind kind, const char* display, const char* formula = nullptr) {
        char buffer[numberTextCapacity] = {};
        std::snprintf(buffer, sizeof buffer, "%s", display);
        ASSERT_EQ(StoreCell(Index(name), buffer, formula, kind), 1) << name;
    }
    static std::string Display(const char* name) {
        const Cell* cell = CellAt(Index(name));
        return cell == nullptr ? std::string() : std::string(cell->display);
    }
    // The attribute byte of a colour pair; backgrounds 8-15 show as 0-7.
    static int AttrOf(int foreground, int background) { return foreground | (background & 7) << 4; }
    static int MenuAttr() { return AttrOf(colorScheme.menuForeground, colorScheme.menuBackground); }
};

}  // namespace menu_test
