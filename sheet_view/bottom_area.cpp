// The bottom area of the sheet screen: its rows, the message row's writer, the
// blanking of its rows and the shape of its menus.

#include "sheet_view/bottom_area.h"

#include "sheet/sheet.h"
#include "sheet_view/colours.h"
#include "toolkit/popup_menu.h"
#include "toolkit/screen.h"

namespace {

constexpr int menuIndent = 3;  // the menus' first column, from the area's left edge

}  // namespace

int MessageRow() { return sheet.layout.bottomBottom - 1; }

int UpperMenuRow() { return sheet.layout.bottomBottom - 2; }

int SheetMenuLeft() { return sheet.layout.bottomLeft + menuIndent; }

int ShowMessage(std::string_view text, MessageMode mode) {
    return MessageLine(sheet.layout.bottomLeft, MessageRow(), sheet.layout.bottomRight, text, mode);
}

void ClearBottomRows(int top, int bottom) {
    const int saved = SetColors(colorScheme.menuForeground, colorScheme.menuBackground);
    ClearRect(sheet.layout.bottomLeft, top, sheet.layout.bottomRight, bottom);
    SetAttribute(saved);
}

void BlankMenuRow(int row) { ClearRect(SheetMenuLeft(), row, sheet.layout.bottomRight, row); }

void SetMenuShape(const MenuShape& shape) {
    menuSettings.normalForeground = colorScheme.menuForeground;
    menuSettings.normalBackground = colorScheme.menuBackground;
    menuSettings.highlightForeground = colorScheme.menuBackground;
    menuSettings.highlightBackground = colorScheme.menuForeground;
    menuSettings.columnStep = static_cast<std::uint8_t>(shape.step);
    menuSettings.columns = static_cast<std::int16_t>(shape.columns);
    menuSettings.rows = static_cast<std::int16_t>(shape.rows);
}
