// Recalculation: every formula cell evaluated once more, in grid order (column by
// column, top to bottom), with the display texts of the cells it names as they
// stand at that moment.
#pragma once

// Shows "Recalculation..." while it runs, brings the display text of each formula
// cell that evaluates without error up to date, and asks the sheet window for a
// full redraw. Failures are silent: such a cell keeps its text.
void Recalculate();

// The same pass without the notice and the redraw request: what a program that
// draws no sheet (the command-line converter) runs.
void RecalculateCells();
