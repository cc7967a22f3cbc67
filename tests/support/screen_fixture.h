// Fixture for screen tests: resets the console grid and every toolkit instance,
// installs the test console, and reads rows and attributes back from the grid.
// Row and column numbers are 1-based screen positions, as on the screen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/cp437.h"
#include "toolkit/line_editor.h"
#include "toolkit/message_line.h"
#include "toolkit/popup_menu.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_profile.h"

class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetConsoleGrid();
        ResetToolkit();
        ResetToolkitProfile();
        ResetMessageLine();
        ResetLineEditor();
        ResetMenuSettings();
        InstallTestConsole({}, 3);
    }

    // Replaces the key script (PC codes as ReadKey returns them) and the display mode.
    static void Keys(std::vector<int> script, int displayMode = 3) {
        InstallTestConsole(std::move(script), displayMode);
    }

    // Screen row n (1-25) as UTF-8.
    static std::string Row(int n) { return GridRowUtf8(n - 1); }
    // The first `width` characters of row n from column `from`, as UTF-8.
    static std::string RowPart(int n, int from, int width) {
        std::string bytes;
        for (int column = from; column < from + width; ++column) {
            bytes += static_cast<char>(GetGridCell(column - 1, n - 1).ch);
        }
        return Cp437ToUtf8(bytes);
    }
    // Attribute byte of screen cell (col, row).
    static int Attr(int col, int row) { return GetGridCell(col - 1, row - 1).attr; }
    // Hardware cursor as a 1-based screen position.
    static int CursorColumn() { return consoleGrid.cursorColumn + 1; }
    static int CursorRow() { return consoleGrid.cursorRow + 1; }
    static int Beeps() { return TestBeepCount(); }
    static int KeysLeft() { return TestKeysLeft(); }
};
