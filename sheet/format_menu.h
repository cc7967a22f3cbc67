// The format menu of F2: input mode, cell width, alignment, number format and
// angle mode of the sheet, on the row above the menu bar; and the output patterns
// of the number format, which the sheet file reader accepts only in this shape.
// Screen positions are 1-based.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sheet.h"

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

// The two output patterns of a number format: "%." + decimals + the type.
inline constexpr std::string_view fixedPatternType = "lf";
inline constexpr std::string_view expPatternType = "E";
inline constexpr int maxPatternDecimals = 10;
inline constexpr int maxIntDigits = 10;
inline constexpr std::size_t numberPatternSize = sizeof(NumberFormat::fixedPattern);

// Writes "%." + decimals with two digits + type into the pattern field (zero-filled);
// decimals outside 0-10 (never reached by the menu) give "%.8" + type and become 8.
void BuildNumberPattern(char (&pattern)[numberPatternSize], std::int16_t& decimals, std::string_view type);
// True for a pattern of the built shape: "%." + one or two digits (0-10) + type,
// zero-terminated within the field.
bool IsNumberPattern(const char (&pattern)[numberPatternSize], std::string_view type);

// What the format and settings menus share: their lines start at bottom-area
// left + 3 and end at bottom-area right, in the menu colours (the highlight is the
// pair exchanged).
int SheetMenuLeft();
// Blanks a menu row from SheetMenuLeft() to the bottom area's right end.
void BlankMenuRow(int row);
