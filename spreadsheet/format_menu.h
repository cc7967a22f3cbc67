// The format menu of F2: input mode, cell width, alignment, number format and
// angle mode of the sheet, on the row above the menu bar.
// Screen positions are 1-based.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sheet/sheet.h"

// Results of FormatMenu.
namespace FormatMenuResult {
inline constexpr int Escaped = 0;       // left with Esc from the main line
inline constexpr int SettingTaken = 1;  // a setting was taken
inline constexpr int WidthChanged = 2;  // the cell width changed; the layout is set up again
}  // namespace FormatMenuResult

// Runs the menu once; the menu line is blank afterwards.
int FormatMenu();

// After the cell width was lowered: 1 when every text fits the new width and the
// numbers were re-fitted to it, 0 when a non-numeric text is wider or a number has
// no text of that width (nothing changed).
int FitWidth();
