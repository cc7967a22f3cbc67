// The cell cursor: Navigate moves it over the grid with the cursor keys, scrolls
// the sheet window and returns at a key its caller accepts; ScrollToIndex brings
// a cell into view; CellInput is the input line of a cell. Sheet columns and rows
// are 0-based, grid index = column x rows + row; screen positions are 1-based.
#pragma once

#include <cstdint>

#include "sheet_view/display.h"
#include "toolkit/popup_menu.h"

// Results of Navigate besides the key codes themselves.
namespace NavigateResult {
inline constexpr int DrawOnly = 2;     // a draw-only call (interactive 0) returned
inline constexpr int BadKeyList = -1;  // the key list could not be parsed
}  // namespace NavigateResult

// Shows the sheet window and moves the cursor until a key arrives that the view's
// accepted keys hold (parsed from `keys` only in the home state). Returns the
// character code of an ordinary key, the scan code of a listed extended key
// (view.resultKind tells them apart), 27 for Esc, 2 for a draw-only call and -1
// when the key list cannot be parsed.
int Navigate(SheetView& view, const KeyList& keys);

// Scrolls so that the cell `index` is visible, keeping `topLeft` when it already
// is; sets the view's column, row, windowColumn and cursorY. Returns the new
// top-left index.
int ScrollToIndex(SheetView& view, int index, int topLeft);

// What one cursor key did to the view.
enum class CursorMove : std::uint8_t {
    Unknown = 0,   // not a cursor key: beep
    Stayed = 1,    // at an edge of the sheet, nothing changed
    Moved = 2,     // the cursor moved inside the window
    Scrolled = 3,  // the window scrolled: the cells must be drawn again
};
// Applies the movement of one extended key (scan code) to the view's cursor.
CursorMove MoveCursor(SheetView& view, int scanCode);

// Edits a cell's text on the input line from x to the cell area's right end:
// `firstCharacter` (0 for none) goes in front of the text with the cursor behind
// it. `buffer` holds at least cellInputLength + 1 bytes and receives the result.
// Returns 1 Enter, 2 Tab, 0 Esc.
int CellInput(int x, int y, char* buffer, int firstCharacter);

// Moves the cursor to a cell from outside the navigation: scrolls it into view
// and redraws the cells at once (a draw-only pass).
void ShowCell(SheetView& view, int index);

// Asks the next Navigate call to redraw all cells (after many cells changed).
void RequestRedraw();

// Installs the view's answers to the sheet model's redraw and clear requests.
void InstallSheetViewHooks();
