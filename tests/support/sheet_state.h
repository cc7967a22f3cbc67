// The one reset of the sheet fixtures: the start-up sheet (no cells, the start-up
// settings, layout and name), no view hooks installed, fresh formula work data and
// no floating-point flags raised. Every sheet fixture that links the formula
// layer calls it in SetUp and TearDown, so no cell or setting outlives a test
// (the tests of sheet/ and sheet_file/, below it, call ResetSheet); state of the
// modules above (the view, the file menu, search ...) is reset by the fixture of
// those tests.
#pragma once

#include <cfenv>

#include "formula/formula_check.h"
#include "sheet/sheet.h"

inline void ResetSheetState() {
    ResetSheet();
    sheetViewHooks = SheetViewHooks{};
    ResetFormulaWork();
    std::feclearexcept(FE_ALL_EXCEPT);
}
