// Fixture for screen tests of the spreadsheet: the screen fixture plus an empty
// sheet, its view and colours in their start-up state and no key reads recorded.
// The sheet is emptied again after each test so that no cells outlive it.
#pragma once

#include "colours.h"
#include "display.h"
#include "key_read_recorder.h"
#include "screen_fixture.h"
#include "sheet.h"

class SheetScreenFixture : public ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        ResetSheet();
        ResetSheetView();
        ResetColours();
        reads.clear();
    }
    void TearDown() override { ResetSheet(); }
};
