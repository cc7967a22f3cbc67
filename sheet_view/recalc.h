// The recalculation as the sheet window runs it: the pass of formula/recalculation.h
// with its notice and the redraw it needs.
#pragma once

// Shows "Recalculation..." while RecalculateCells runs and asks the sheet window
// for a full redraw afterwards.
void Recalculate();
