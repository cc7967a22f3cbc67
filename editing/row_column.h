// Whole-row and whole-column commands of the spreadsheet (F4 rows, F5 columns):
// delete, insert, mark, insert a copy, align and sort. They move cells between grid
// slots and never touch a cell's texts, so formulas keep naming the same positions.
// Sheet columns and rows are 0-based; grid index = column x rows + row.
#pragma once

#include <cstdint>

enum class RowColumnAxis : std::uint8_t {
    Rows = 0,     // F4, "[ZEIL]"
    Columns = 1,  // F5, "[SPAL]"
};

enum class SortOrder : std::uint8_t {
    AlphaDescending = 0,  // "Alph.absteig"
    AlphaAscending = 1,   // "Alph.aufsteig"
    NumDescending = 2,    // " Num.absteig"
    NumAscending = 3,     // " Num.aufsteig"
};

// Results of CopyRow, CopyColumn and CopyCell.
namespace CopyResult {
inline constexpr int Copied = 0;  // also when there was nothing to copy
inline constexpr int OutOfMemory = 1;
}  // namespace CopyResult

struct RowColumnState {
    std::int16_t markedColumn = -1;                    // copy source set by "schneide"; -1 none
    std::int16_t markedRow = -1;                       // never cleared, not moved with the rows
    SortOrder sortOrder = SortOrder::AlphaDescending;  // the order last chosen
};
extern RowColumnState rowColumn;
void ResetRowColumn();

// The F4/F5 command on the cursor's row or column. Sets modified and asks for a
// full redraw of the sheet window, however it ends.
void RowColumnMenu(RowColumnAxis axis);

// Shift whole rows or columns by one. A delete beyond the used rows (columns) or an
// insert into a sheet whose rows (columns) are all in use beeps and changes nothing;
// an insert below the used rows (right of the used columns) does nothing.
void DeleteRow(int row);
void InsertRow(int row);
void DeleteColumn(int column);
void InsertColumn(int column);

// Inserts a row (column) at `target` and copies the `source` row (column) into it,
// source given before the insert. A target below the used rows (right of the used
// columns) takes the copy without an insert and extends the extent to it. Returns
// CopyResult::Copied, or CopyResult::OutOfMemory when a copy failed: then the copies
// made are removed again and the extent is as the insert left it.
int CopyRow(int source, int target);
int CopyColumn(int source, int target);

// Replaces the target slot by a copy of the source slot's cell (texts unchanged; a
// formula cell counts in formulaCount). An empty source leaves the target empty.
// Returns CopyResult::Copied, or CopyResult::OutOfMemory with the target empty.
int CopyCell(int target, int source);

// Selection sort of the cells in slots first, first + step, ... last by their
// display texts; only those slots change. Does nothing when first >= last or last is
// beyond the grid. Equal texts do not keep their order; empty slots are not sorted
// except one in position first, which moves to the end of the unsorted part.
void SortCells(int first, int last, int step, SortOrder order);
