// Printing a block of cells in vertical strips, the print options and the printer
// test. Sheet columns and rows are 0-based; screen positions are 1-based with the
// whole-screen window in force.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "toolkit/printer_check.h"

// The print options, kept for the program's run (not in the sheet file).
struct PrintSettings {
    std::uint8_t spacing = 2;      // 1-30 blank columns between two cells, before widening
    std::uint8_t lineWidth = 80;   // 10-200 characters per printed line
    std::uint8_t pageLength = 60;  // 10-200 row lines of a strip before the pause
    std::uint8_t alignRight = 0;   // 0 left-aligned fields ("L"), 1 right-aligned ("R")
    std::uint8_t pause = 0;        // 0 no pause ("N"), 1 one pause per strip ("J")
    std::uint8_t port = 0;         // parallel port tested: 0 LPT1, 1 LPT2, 2 LPT3
};
extern PrintSettings printSettings;
void ResetPrintSettings();

// Results of PrintLine.
namespace PrintLineResult {
inline constexpr int Aborted = 0;  // given up at the printer test or Esc
inline constexpr int Completed = 1;
}  // namespace PrintLineResult

enum class PrintLineMode : std::uint8_t {
    Header = 0,  // the items are column names; the row number printed is 0
    Cells = 1,   // the items are display texts
};

// Columns of one strip and the width of each printed field.
struct StripLayout {
    int columns = 1;     // 1-20
    int fieldWidth = 0;  // cell width plus the widened spacing
};
inline constexpr int maxStripColumns = 20;
inline constexpr int rowNumberWidth = 5;

// The strip layout for a line width, cell width and spacing: as many columns as fit
// (at least 1, at most 20), the spare columns spread over the gaps.
StripLayout ComputeStripLayout(int lineWidth, int cellWidth, int spacing);

// Keeps the line wide enough for one cell and its spacing.
void ApplyLineWidthRule();

// Prints the block of cells between the two corners in strips, with the status on
// the screen row from left to right. Corners given in any order print the same
// block; an empty sheet's whole-sheet range (negative end) prints nothing.
void PrintSheet(int left, int row, int right, int startColumn, int startRow, int endColumn, int endRow);

// Prints one line: the row number, then each item in a field of fieldWidth, then
// "\n\r". Tests the printer before every item and watches the keyboard (Esc stops,
// another key halts until the next). 1 completed, 0 aborted (no line end then).
int PrintLine(int left, int row, int right, PrintLineMode mode, std::span<const std::string_view> items,
              int fieldWidth, int rowNumber);

// The options editor of the file menu, on the prompt row. Returns when left with Esc.
void PrintOptions();
