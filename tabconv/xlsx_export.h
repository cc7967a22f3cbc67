// The sheet as a workbook of the standard spreadsheet format (.xlsx): texts as
// strings, value cells as numbers, formula cells as formulas of the standard
// language with the value this program computed stored beside them, the cell
// width and alignment of the sheet. Written with the same safe save as sheets.
#pragma once

#include <string>
#include <vector>

// Writes the sheet to the host path. Appends to `notices` each cell where another
// spreadsheet will compute another value, and each formula that names a formula
// computed after it here. Returns the failure (UTF-8), empty when written.
std::string ExportXlsx(const std::string& path, std::vector<std::string>& notices);
