// Fixture of the format and settings menu tests: a sheet on the start-up screen,
// the screen recorded at every key read, and cells put as typed entries leave
// them (PutEntry). Rows and columns are 1-based screen positions; cells named as on
// screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "formula/formula_check.h"
#include "sheet/sheet.h"
#include "sheet_view/colours.h"
#include "sheet_view/display.h"
#include "tests/support/key_script.h"
#include "tests/support/sheet_cells.h"
#include "tests/support/sheet_screen_fixture.h"

namespace menu_test {

inline const std::string blankMenuLine(74, ' ');  // columns 5-78

class MenuTest : public SheetScreenFixture {
protected:
    void SetUp() override {
        SheetScreenFixture::SetUp();
        SetDefaultColours();
        SetUpLayout();
    }

    // The attribute byte of a colour pair; backgrounds 8-15 show as 0-7.
    static int AttrOf(int foreground, int background) { return foreground | (background & 7) << 4; }
    static int MenuAttr() { return AttrOf(colorScheme.menuForeground, colorScheme.menuBackground); }
};

}  // namespace menu_test
