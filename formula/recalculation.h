// Recalculation: every formula cell evaluated once more, in grid order (column by
// column, top to bottom), with the display texts of the cells it names as they
// stand at that moment.
#pragma once

// Brings the display text of each formula cell that evaluates without error up to
// date; failures are silent: such a cell keeps its text. A pending break is looked
// for once per column (sheetViewHooks.pollBreak). Draws nothing: the sheet window's
// pass with its notice is sheet_view's Recalculate.
void RecalculateCells();
