// The settings menu of F7: its line on the row two above the bottom, the window
// corners, colour and calculation-mode lines on the row above the menu bar.
// Screen positions are 1-based.
#include "spreadsheet/settings_menu.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "sheet/sheet.h"
#include "sheet_view/bottom_area.h"
#include "sheet_view/colours.h"
#include "sheet_view/display.h"
#include "sheet_view/navigation.h"
#include "sheet_view/recalc.h"
#include "toolkit/popup_menu.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_profile.h"

namespace {

// The labels are padded with blanks to a common width: "Tabgröße", " Farben ", "Calcmodi" and "
// Recalc " have eight characters each, which leaves two of the ten columns of mainStep free. A
// longer label needs a larger step.
constexpr auto itemWindowSize = "Tabgröße"_cp437;
constexpr auto itemColours = " Farben "_cp437;
constexpr auto itemCalcMode = "Calcmodi"_cp437;
constexpr auto itemRecalc = " Recalc "_cp437;
constexpr auto itemHelp = "Hilfe(alt+F1)"_cp437;
// The order must match SettingsItem, because the chosen position is cast straight to that enum.
// The same holds for colourItems and ColourItem.
constexpr std::array<std::string_view, 5> mainItems = {itemWindowSize, itemColours, itemCalcMode, itemRecalc,
                                                       itemHelp};
constexpr auto itemLeftX = " L.oben-X:"_cp437;
constexpr auto itemTopY = " L.oben-Y:"_cp437;
constexpr auto itemRightX = "R.unten-X:"_cp437;
constexpr auto itemBottomY = "R.unten-Y:"_cp437;
// The position in this row is also the index into corners, so both lists change together.
constexpr std::array<std::string_view, 4> cornerItems = {itemLeftX, itemTopY, itemRightX, itemBottomY};
constexpr auto itemGrid = " Tabelle"_cp437;
constexpr auto itemFrameMenus = "RahmMenü"_cp437;
constexpr auto itemDefault = "Default"_cp437;
constexpr std::array<std::string_view, 3> colourItems = {itemGrid, itemFrameMenus, itemDefault};
constexpr auto itemGridBackground = "Grund"_cp437;
constexpr auto itemTexts = "Texte"_cp437;
constexpr auto itemValues = "Werte"_cp437;
constexpr auto itemFormulas = "Forme"_cp437;
// Same order as gridColours, which is indexed by the position chosen here; frameColourItems and
// frameColours are paired in the same way.
constexpr std::array<std::string_view, 4> gridColourItems = {itemGridBackground, itemTexts, itemValues,
                                                             itemFormulas};
constexpr auto itemMenuBackground = "Grund"_cp437;
constexpr auto itemFrame = "Rahme"_cp437;
constexpr auto itemMenus = "Menüs"_cp437;
constexpr auto itemHeaders = "Koord"_cp437;
constexpr std::array<std::string_view, 4> frameColourItems = {itemMenuBackground, itemFrame, itemMenus,
                                                              itemHeaders};
constexpr auto itemCalcModeLine = "Calculationsmodus: "_cp437;
constexpr std::array<std::string_view, 1> calcModeItems = {itemCalcModeLine};
constexpr auto cornerBrackets = "[  ]"_cp437;

constexpr int mainStep = 10;
constexpr int cornerStep = 17;
// A corner label has 10 characters, so the brackets start one blank behind it and end at offset
// 14, inside the 17 columns of cornerStep.
constexpr int cornerBracketOffset = 11;  // "[  ]" behind each corner item
constexpr int colourMenuStep = 10;
constexpr int colourStep = 16;
// The group labels have five characters, so the name follows directly and has 11 of the 16 columns
// of colourStep before the next item begins.
constexpr int colourNameOffset = 5;  // the colour's name behind each colour item
constexpr int calcModeStep = 20;
constexpr int calcTagOffset = 20;  // the tag behind "Calculationsmodus: "

// The highest value a colour may take, not the number of colours: stepping runs from 0 to
// colourCount - 1.
constexpr int highestColour = colourCount - 1;
constexpr int enterKey = KeyChar::Enter;
constexpr int upScan = static_cast<int>(ScanCode::Up);
constexpr int downScan = static_cast<int>(ScanCode::Down);

enum class SettingsItem : int { WindowSize = 0, Colours = 1, CalcMode = 2, Recalc = 3, Help = 4 };
enum class ColourItem : int { Grid = 0, FrameAndMenus = 1, Default = 2 };

// One row of items on the sub-line, the choice as it stands.
int RunSubLine(std::span<const std::string_view> items, int step, KeyList keys) {
    SetMenuShape({.columns = static_cast<int>(items.size()), .step = step});
    return PopupMenu(SheetMenuLeft(), MessageRow(), items, keys);
}

// ---- Window size -----------------------------------------------------------------

// A frame corner with the range it cycles in.
struct CornerSetting {
    // A member pointer rather than an address, so that one table serves the working copy in
    // ChooseWindowSize as well as any other ScreenLayout.
    std::uint8_t ScreenLayout::*corner;
    int minimum;
    int maximum;
};
// The ranges overlap and do not by themselves keep the corners in order: left may reach 60 while
// right may go down to 5. ChooseWindowSize therefore compares the corners before it takes them.
constexpr std::array<CornerSetting, 4> corners = {{
    {.corner = &ScreenLayout::frameLeft, .minimum = 4, .maximum = 60},
    {.corner = &ScreenLayout::frameTop, .minimum = 2, .maximum = 15},
    {.corner = &ScreenLayout::frameRight, .minimum = 5, .maximum = 79},
    {.corner = &ScreenLayout::frameBottom, .minimum = 5, .maximum = 22},
}};

void DrawCornerValues(const ScreenLayout& layout) {
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const int column = SheetMenuLeft() + static_cast<int>(i) * cornerStep + cornerBracketOffset;
        // Room for three digits and the terminating zero, enough for any std::uint8_t.
        char value[4];
        std::snprintf(value, sizeof value, "%d", layout.*corners[i].corner);
        // The brackets go first because their two blanks erase the old number. Without them a step
        // from 10 to 9 would show "90".
        PutString(column, MessageRow(), cornerBrackets);
        PutString(column + 1, MessageRow(), value);
    }
}

// A window too narrow for one column grows to the right; where the screen ends
// it grows to the left instead, so that it never reaches past column 79.
void WidenNarrowWindow(ScreenLayout& layout) {
    // With a cellWidth of 20 the window needs 23 columns. Corners 4 and 10 become 4 and 26.
    // Corners 60 and 70 would need a right edge of 82, so right stops at 79 and left moves back to
    // 57.
    const int needed = sheet.cellWidth + 3;
    if (layout.frameRight - layout.frameLeft + 1 >= needed) {
        return;
    }
    // Entry 2 of corners is the right edge; reordering that table would change the limit used
    // here.
    const int right = std::min(layout.frameLeft + needed - 1, corners[2].maximum);
    layout.frameRight = static_cast<std::uint8_t>(right);
    layout.frameLeft = static_cast<std::uint8_t>(right - needed + 1);
}

void ChooseWindowSize() {
    // Edited aside and taken only once checked: a break in the line must not
    // leave an impossible window for the restart to lay out.
    ScreenLayout layout = sheet.layout;
    const ScreenLayout before = layout;
    menuSettings.choice = 0;
    for (;;) {
        DrawCornerValues(layout);
        // Enter and Up both step the chosen corner up, Down steps it down. The choice is not reset
        // inside the loop, so repeated keys go on changing the same corner.
        const int key = RunSubLine(cornerItems, cornerStep, {enterKey, 0, upScan, 0, downScan});
        if (key == KeyChar::Esc) {
            break;
        }
        const CornerSetting& setting = corners[static_cast<std::size_t>(menuSettings.choice)];
        CycleValue(layout.*setting.corner, key == downScan ? '-' : '+', setting.maximum, setting.minimum);
    }
    BlankMenuRow(MessageRow());
    // Left 60 with right 5 lies within the single ranges but ends here: the copy is dropped and
    // sheet.layout keeps its old corners.
    if (layout.frameLeft >= layout.frameRight || layout.frameTop >= layout.frameBottom) {
        Beep();
        return;
    }
    // Nothing was changed in the end, so the layout is not set up again and the cursor keeps its
    // place.
    if (layout.frameLeft == before.frameLeft && layout.frameTop == before.frameTop &&
        layout.frameRight == before.frameRight && layout.frameBottom == before.frameBottom) {
        return;
    }
    // Widening comes after the order check, since it relies on left being below right, and before
    // the copy is stored, so that SetUpLayout sees the final corners.
    WidenNarrowWindow(layout);
    sheet.layout = layout;
    SetUpLayout();
}

// ---- Colours ---------------------------------------------------------------------

// A colour item: the member it steps and the colours its name is previewed in.
struct ColourSetting {
    // The colour that is stepped and the colours it is shown in are kept apart, because a
    // background cannot be previewed as text on itself: the "Grund" rows borrow the text or menu
    // colour as foreground.
    std::uint8_t ColorScheme::*colour;
    std::uint8_t ColorScheme::*previewForeground;
    std::uint8_t ColorScheme::*previewBackground;
};
constexpr std::array<ColourSetting, 4> gridColours = {{
    {&ColorScheme::gridBackground, &ColorScheme::textColour, &ColorScheme::gridBackground},
    {&ColorScheme::textColour, &ColorScheme::textColour, &ColorScheme::gridBackground},
    {&ColorScheme::valueColour, &ColorScheme::valueColour, &ColorScheme::gridBackground},
    {&ColorScheme::formulaColour, &ColorScheme::formulaColour, &ColorScheme::gridBackground},
}};
constexpr std::array<ColourSetting, 4> frameColours = {{
    {&ColorScheme::menuBackground, &ColorScheme::menuForeground, &ColorScheme::menuBackground},
    {&ColorScheme::frameForeground, &ColorScheme::frameForeground, &ColorScheme::menuBackground},
    {&ColorScheme::menuForeground, &ColorScheme::menuForeground, &ColorScheme::menuBackground},
    {&ColorScheme::headerForeground, &ColorScheme::headerForeground, &ColorScheme::menuBackground},
}};

void DrawColourNames(std::span<const ColourSetting, 4> settings) {
    for (std::size_t i = 0; i < settings.size(); ++i) {
        const ColourSetting& setting = settings[i];
        const int column = SheetMenuLeft() + static_cast<int>(i) * colourStep + colourNameOffset;
        // The name comes from the colour being set, its appearance from the preview pair. For the
        // first grid item the name of gridBackground is written in textColour.
        PutColoredString(column, MessageRow(), colorScheme.*setting.previewForeground,
                         colorScheme.*setting.previewBackground, ColourName(colorScheme.*setting.colour));
    }
}

// The four colours of one group, each Enter stepping the chosen one; Esc goes back.
void EditColourGroup(std::span<const std::string_view> items, std::span<const ColourSetting, 4> settings,
                     bool frameGroup) {
    menuSettings.choice = 0;
    for (;;) {
        // Done at the top of each pass, so a step of menuBackground reaches the other two
        // backgrounds before Esc can end the loop. Opening the group is enough to align them.
        if (frameGroup) {
            // The frame and the headers stand on the menu background from now on.
            colorScheme.frameBackground = colorScheme.menuBackground;
            colorScheme.headerBackground = colorScheme.menuBackground;
        }
        // Set again on every pass, before the row is blanked, so that a menu colour just stepped
        // already shows in this line.
        SetColors(colorScheme.menuForeground, colorScheme.menuBackground);
        BlankMenuRow(MessageRow());
        DrawColourNames(settings);
        const int key = RunSubLine(items, colourStep, {enterKey});
        if (key == KeyChar::Esc) {
            return;
        }
        // The step goes directly into colorScheme, so Esc ends the editing but does not take
        // earlier steps back.
        CycleValue(colorScheme.*settings[static_cast<std::size_t>(menuSettings.choice)].colour, '+',
                   highestColour, 0);
    }
}

void ChooseColours() {
    // Kept apart from menuSettings.choice, which EditColourGroup overwrites. On return from
    // "RahmMenü" the line thus opens on item 1 again, whichever colour was chosen inside the
    // group.
    std::int16_t choice = 0;
    for (;;) {
        SetColors(colorScheme.menuForeground, colorScheme.menuBackground);
        BlankMenuRow(MessageRow());
        menuSettings.choice = choice;
        const int key = RunSubLine(colourItems, colourMenuStep, {enterKey});
        choice = menuSettings.choice;
        BlankMenuRow(MessageRow());
        if (key == KeyChar::Esc) {
            break;
        }
        switch (static_cast<ColourItem>(choice)) {
            case ColourItem::Grid:
                EditColourGroup(gridColourItems, gridColours, false);
                // This continues the for loop and reopens the group line, whereas the break of
                // Default leaves the switch and reaches the break below it, which ends the loop.
                continue;
            case ColourItem::FrameAndMenus:
                EditColourGroup(frameColourItems, frameColours, true);
                continue;
            case ColourItem::Default:
                SetDefaultColours();
                break;
        }
        break;
    }
    // Esc and "Default" both arrive here, so the screen is rebuilt in the colours as they now
    // stand.
    SetUpLayout();
}

// ---- Calculation mode ------------------------------------------------------------

void ChooseCalcMode() {
    menuSettings.choice = 0;
    for (;;) {
        // Drawn on every pass, because the row is blanked after each key and the tag may have
        // changed with it.
        PutColoredString(SheetMenuLeft() + calcTagOffset, MessageRow(), colorScheme.keyLabelColour,
                         colorScheme.menuBackground, CalcModeTag(sheet.calcMode));
        const int key = RunSubLine(calcModeItems, calcModeStep, {enterKey});
        BlankMenuRow(MessageRow());
        if (key == KeyChar::Esc) {
            break;
        }
        // Takes effect at once and stays after Esc. Any mode other than Manual turns into Manual.
        sheet.calcMode = sheet.calcMode == CalcMode::Manual ? CalcMode::Automatic : CalcMode::Manual;
    }
    // The status display is brought up to date once, after the last switch, not with each Enter.
    DrawStatus(StatusField::CalcTag);
}

// Runs one item; false when the menu is to be left.
bool RunSettingsItem(SettingsItem item) {
    switch (item) {
        case SettingsItem::WindowSize:
            ChooseWindowSize();
            return false;
        case SettingsItem::Colours:
            ChooseColours();
            return false;
        case SettingsItem::CalcMode:
            ChooseCalcMode();
            return false;
        case SettingsItem::Recalc:
            Recalculate();
            RequestRedraw();
            return false;
        case SettingsItem::Help:
            toolkitProfile.helpHook();
            return true;
    }
    return false;
}

}  // namespace

void SettingsMenu() {
    // Declared first, so its destructor runs after the final blanking of both rows, on whichever
    // way the method is left.
    const ScreenStateGuard guard;
    SetColors(colorScheme.menuForeground, colorScheme.menuBackground);
    for (;;) {
        // Shape and choice are set inside the loop, so after help the menu opens again with its
        // own columns and on the first item.
        SetMenuShape({.columns = static_cast<int>(mainItems.size()), .step = mainStep});
        menuSettings.choice = 0;
        const int key = PopupMenu(SheetMenuLeft(), UpperMenuRow(), mainItems, {enterKey});
        // Esc is tested first, so the item under the cursor is not run when the menu is cancelled.
        if (key == KeyChar::Esc || !RunSettingsItem(static_cast<SettingsItem>(menuSettings.choice))) {
            break;
        }
    }
    // In the menu colours as they now stand: after "Default" the colours set at
    // the start are the old ones, and the rebuilt bottom area has the new ones.
    SetColors(colorScheme.menuForeground, colorScheme.menuBackground);
    BlankMenuRow(UpperMenuRow());
    BlankMenuRow(MessageRow());
}
