// Editing one entry of the constant list in place, and the position indicator on
// the title row. Positions are 1-based screen positions.
#pragma once

#include "toolkit/text_viewer.h"

// Edits the current slot of the list's viewer state on its screen row. The line
// editor's result: LeftWith::Esc 0, LeftWith::Enter 1, LeftWith::Tab 2; -2 when the slot
// could not get its buffer (memory short, shown to the user).
int EditEntry(int library, const TextViewerState& state);

// "X[%03i]Y[%03i]" with the cursor column and line at the right end of the title row.
void ShowPosition(const TextViewerState& state);
