// The bottom area of the sheet screen, below the window: the input row, the
// message row and the menu bar (its rows are the layout's bottomTop ...
// bottomBottom). Messages, questions and the menus' lines stand on the message row;
// the menus start a few columns in from the area's left edge. Every module of the
// sheet screen writes there through these functions.
#pragma once

#include <cstdint>
#include <string_view>

#include "toolkit/message_line.h"

// The row above the menu bar: messages, questions, the menus' lines.
int MessageRow();
// The row above it: the first line of the two-line menus and dialogs.
int UpperMenuRow();
// The column where the sheet's menus start: the area's left edge + 3.
int SheetMenuLeft();

// The one message function of the sheet screen: MessageLine over the message row,
// from the area's left edge to its right edge (see MessageLine for the modes and
// the result).
int ShowMessage(std::string_view text, MessageMode mode);

// Blanks rows top ... bottom across the area, in the menu colours.
void ClearBottomRows(int top, int bottom);
// Blanks a menu row from SheetMenuLeft() to the area's right edge, in the colours
// in force.
void BlankMenuRow(int row);

// The shape of a menu of the sheet screen: a grid of `columns` x `rows` items,
// `step` screen columns from one grid column to the next.
struct MenuShape {
    int columns = 1;
    int rows = 1;
    int step = 10;
};
// Shapes the pop-up menu for the next PopupMenu call, in the menu colours of the
// scheme (the highlight is the pair exchanged); the choice is left as it stands.
// Every menu of the sheet screen uses it.
void SetMenuShape(const MenuShape& shape);
