// Fixture for screen tests of the spreadsheet: the screen fixture plus an empty
// sheet, its view and colours in their start-up state and no key reads recorded.
// The sheet is emptied again after each test so that no cells outlive it. Tests
// that write files work in a scratch directory of their own.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "sheet/sheet.h"
#include "sheet_view/colours.h"
#include "sheet_view/display.h"
#include "tests/support/key_read_recorder.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/sheet_state.h"

class SheetScreenFixture : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        ResetSheetState();
        ResetSheetView();
        ResetColours();
        reads.clear();
    }
    void TearDown() override { ResetSheetState(); }

    // Makes a new directory /tmp/<name>_XXXXXX the current one.
    void EnterScratchDirectory(const std::string& name) {
        std::string pattern = "/tmp/" + name + "_XXXXXX";
        dir_ = mkdtemp(pattern.data());
        oldDir_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    // Goes back to the directory before and removes the scratch directory.
    void LeaveScratchDirectory() {
        std::filesystem::current_path(oldDir_);
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path dir_;
    std::filesystem::path oldDir_;
};
