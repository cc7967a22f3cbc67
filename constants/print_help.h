// Printing a range of lines with a status row that lets the user halt or stop,
// and the constants program's help viewer. Positions are 1-based screen positions.
#pragma once

#include <span>
#include <string_view>

// Prints lines first ... last (an absent line prints empty) with the status on
// row `row` from left to right. Completion::Done 1 when all were printed, 0 when
// stopped by Esc or at the printer test.
int PrintEntries(int left, int row, int right, std::span<const std::string_view> lines, int first, int last);

// The help viewer over BRASKINF.INF in the program window; returns on Esc.
void ShowHelp();
