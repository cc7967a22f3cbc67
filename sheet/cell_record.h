// A cell's record and the storage of its texts: what the sheet model's files share
// to make, fill and release one. Not for use outside the model.
#pragma once

#include <cstddef>

#include "sheet/sheet.h"

// The display text's block: its room, then the number it reads as.
inline constexpr std::size_t displayBlockSize = displayValueOffset + sizeof(double);

// A cell record with its texts' storage, or nullptr when any allocation failed
// (then nothing stays allocated). A formula cell gets its text, at most 76 characters.
Cell* NewCell(CellKind kind, const char* formula);
// Frees the record and its texts.
void ReleaseCell(Cell* cell);
// Releases every cell and empties every slot, inside the extents or not.
void ReleaseAllCells();
// Copies at most `limit` characters of source (nullptr: none) and the zero.
void CopyText(char* target, const char* source, std::size_t limit);
