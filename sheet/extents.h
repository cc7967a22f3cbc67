// Keeping the used extents (usedColumns, usedRows) around the cells: what the cell
// store calls when a cell comes or goes. Not for use outside the model.
#pragma once

#include "sheet/sheet.h"

// Widens the extents to cover the cell position.
void GrowExtents(CellRef ref);
// Narrows the extents to the cells that remain (rows first); 0 and 0 when none does.
void ShrinkExtents();
