// The file menu of F1: new sheet, load, save and print, with the range menus, the
// cell fields and the print options, in the two rows above the menu bar.
// Screen positions are 1-based; sheet columns and rows 0-based.
#pragma once

#include <cstdint>

// Where the file menu draws, taken from the bottom area of the sheet layout.
struct FileMenuPlace {
    int x0;         // bottom-area left + 3
    int menuRow;    // bottom row - 2
    int promptRow;  // bottom row - 1
    int right;      // bottom-area right
};
FileMenuPlace CurrentFileMenuPlace();

// The range of one file-menu call: start A0, end the last used cell.
struct CellRange {
    int startColumn = 0;
    int startRow = 0;
    int endColumn = 0;
    int endRow = 0;
};

// Runs the menu until the user leaves it; the two rows are blank afterwards.
void FileMenu();
