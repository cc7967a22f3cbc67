// The sheet window: its column table, status tags and cursor state, and the
// drawing of the spreadsheet screen: menu bar,
// frame with status fields, scroll marks and cell name, headers, cells and the
// kind indicator. Screen positions are 1-based columns and rows of the 80 x 25
// screen; sheet columns and rows are 0-based; grid index = column x 126 + row.
#pragma once

#include <cstdint>

#include "toolkit/popup_menu.h"

inline constexpr int maxVisibleColumns = 18;  // width 3 in the widest frame

// The navigation's state machine: home puts the cursor on A0 and redraws all,
// normal refreshes only what the cursor touches, a redraw request scrolls the
// cursor into view and redraws the cells.
enum class ViewState : std::uint8_t { Home = 0, Normal = 1, RedrawRequest = 2 };

// How Navigate recognised the key it returned.
enum class ResultKind : std::uint8_t {
    AnyKey = 0,          // an ordinary key taken by the any-key marker, or Esc
    ListedOrdinary = 1,  // an ordinary key of the key list
    ListedExtended = 2,  // an extended key of the key list (the result is its scan code)
};

struct ScreenPosition {
    std::uint8_t column = 0;
    std::uint8_t row = 0;
};

// The window's state. Its places on the screen (frame, cell area, header row and
// row-number column, input row, bottom area) are the sheet's one layout,
// sheet.layout, whose derived places SetUpLayout computes from the frame corners.
struct SheetView {
    std::uint8_t headerMode = 2;  // 0 none; 1 names on frameTop; 2 names on frameTop - 1
    std::uint8_t clearInside = 1;
    // Status-field places on the frame's top line, set up with the layout.
    ScreenPosition calcTag;
    ScreenPosition angleTag;
    ScreenPosition inputTag;
    ScreenPosition fileName;
    // Column table, recomputed whenever the view re-initialises.
    std::int16_t visibleColumns = 0;
    std::int16_t visibleRows = 0;
    std::uint8_t gap = 1;                          // blank columns between two grid columns
    std::uint8_t columnX[maxVisibleColumns] = {};  // screen column of each visible column

    // Cursor and scroll state (0-based sheet positions, grid indices).
    std::int16_t cellCount = 0;
    std::int16_t column = 0;
    std::int16_t row = 0;
    std::int16_t index = 0;
    std::int16_t topLeft = 0;       // grid index of the window's top-left cell
    std::int16_t windowColumn = 0;  // cursor column among the visible ones, 0 leftmost
    std::uint8_t cursorX = 0;       // screen position of the cursor cell
    std::uint8_t cursorY = 0;
    std::uint8_t interactive = 0;  // 1 wait for keys, 0 draw and return
    ViewState state = ViewState::Home;
    ResultKind resultKind = ResultKind::AnyKey;
    std::uint8_t exitMode = 0;  // 0: nothing is redrawn when Navigate returns
    KeyTables acceptedKeys;     // taken from the key list at the last re-initialisation
};

// The one sheet window of the spreadsheet.
extern SheetView sheetView;

// Back to the start-up state: zeroed cursor, home state, start-up frame.
void ResetSheetView();

// Draws the menu bar (clearing the whole screen first), computes the layout's
// derived places from the sheet's frame corners and puts the view into its home
// state.
void SetUpLayout();

// Writes the key name of the menu bar's slot `number` (1 ... MenuBarLabelCount(),
// from the left; see menu_bar.h): in the label colours, or highlighted (the menu
// pair exchanged) while its command runs.
void DrawKeyLabel(int number, bool highlighted);

// Codes of DrawStatus: the status fields on the frame's top line.
namespace StatusField {
inline constexpr int All = 0;  // the three mode tags and the file name
inline constexpr int CalcTag = 'c';
inline constexpr int AngleTag = 'w';
inline constexpr int InputTag = 'e';
inline constexpr int FileName = 'd';
inline constexpr int Counters = 'k';  // any other code draws the counters too
}  // namespace StatusField
void DrawStatus(int what);

// The column layout: visible columns and rows, the gap and the column table.
void ComputeColumnLayout(SheetView& view);

// The window drawing steps.
void DrawWindowFrame(SheetView& view);  // frame and blank inside
void DrawCells(const SheetView& view);  // every visible cell on the grid background
void DrawCursorCell(const SheetView& view, std::uint8_t background);
void DrawScrollMarks(const SheetView& view);
void DrawHeaders(const SheetView& view);
void DrawCellName(const SheetView& view);  // also draws the kind indicator
void DrawKindIndicator(const SheetView& view);

// One grid cell at (x, y) on the given background, in the colour of its kind.
void DrawCell(int x, int y, int index, std::uint8_t background);
