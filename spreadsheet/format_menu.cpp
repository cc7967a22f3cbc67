// The format menu of F2 on the row above the menu bar: the main line, the mode,
// alignment, width and number-format lines, and the re-fitting of the sheet to a
// lower cell width. Screen positions are 1-based; grid index = column x 126 + row.
#include "spreadsheet/format_menu.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "formula/evaluator.h"
#include "formula/messages.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/results.h"
#include "sheet_view/bottom_area.h"
#include "sheet_view/colours.h"
#include "sheet_view/display.h"
#include "sheet_view/recalc.h"
#include "toolkit/message_line.h"
#include "toolkit/popup_menu.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_profile.h"

namespace {

constexpr auto itemInputMode = "InputModus"_cp437;
constexpr auto itemCellWidth = "ZelleBreit"_cp437;
constexpr auto itemAlignment = "Bündigkeit"_cp437;
constexpr auto itemNumberFormat = "Zahlenform"_cp437;
constexpr auto itemAngleMode = "Winkelmodi"_cp437;
constexpr std::array<std::string_view, 5> mainItems = {itemInputMode, itemCellWidth, itemAlignment,
                                                       itemNumberFormat, itemAngleMode};
constexpr auto itemTextEdit = " Textedit"_cp437;
constexpr auto itemCalculate = "Berechnen"_cp437;
constexpr auto itemAutoDetect = "Autodetekt"_cp437;
constexpr std::array<std::string_view, 3> inputModeItems = {itemTextEdit, itemCalculate, itemAutoDetect};
constexpr auto itemRadian = "Radian"_cp437;
constexpr auto itemDegree = " Grade"_cp437;
constexpr auto itemGrad = "Neugrade"_cp437;
constexpr std::array<std::string_view, 3> angleModeItems = {itemRadian, itemDegree, itemGrad};
constexpr auto itemWidth = "Zelle-Breit "_cp437;
constexpr std::array<std::string_view, 1> widthItems = {itemWidth};
constexpr auto itemLeft = "Linksbündig"_cp437;
constexpr auto itemRight = "Rechtsbündig"_cp437;
constexpr auto itemCentred = "Zentriert"_cp437;
constexpr std::array<std::string_view, 3> alignmentItems = {itemLeft, itemRight, itemCentred};
constexpr auto itemIntDigits = " IntStellen"_cp437;
constexpr auto itemFixedDecimals = "GdezStellen"_cp437;
constexpr auto itemExpDecimals = "EdezStellen"_cp437;
constexpr std::array<std::string_view, 3> numberFormatItems = {itemIntDigits, itemFixedDecimals,
                                                               itemExpDecimals};
constexpr auto inputModeHint = "F10"_cp437;
constexpr auto angleModeHint = "F9"_cp437;
constexpr auto widthBrackets = "[    ]"_cp437;
constexpr auto numberBrackets = "[  ]"_cp437;
constexpr auto fittingNotice = "Breit anpassen..."_cp437;

constexpr int mainStep = 12;
constexpr int modeStep = 11;
constexpr int modeMenuOffset = 5;  // the mode items stand behind the key hint
constexpr int widthStep = 12;
constexpr int alignmentStep = 14;
constexpr int numberFormatStep = 20;
constexpr int bracketOffset = 12;  // the value brackets stand 12 columns behind each item
constexpr int widthValueOffset = 14;
constexpr int numberValueOffset = 13;

enum class MainItem : int { InputMode = 0, CellWidth = 1, Alignment = 2, NumberFormat = 3, AngleMode = 4 };
enum class NumberItem : int { IntDigits = 0, FixedDecimals = 1, ExpDecimals = 2 };

// Returned by an item's handler to go back to the main line.
constexpr int backToMainLine = -1;

constexpr int enterKey = KeyChar::Enter;
constexpr int upScan = static_cast<int>(ScanCode::Up);
constexpr int downScan = static_cast<int>(ScanCode::Down);

// One menu line, starting on its first item.
int RunMenuLine(int left, std::span<const std::string_view> items, int step, KeyList keys) {
    SetMenuShape({.columns = static_cast<int>(items.size()), .step = step});
    menuSettings.choice = 0;
    return PopupMenu(left, MessageRow(), items, keys);
}

// The direction a cycling line steps in: "+" for Up or Enter, "-" for Down.
char StepDirection(int key) { return key == downScan ? '-' : '+'; }

void PutNumber(int column, const char* format, int value) {
    char text[8];
    std::snprintf(text, sizeof text, format, value);
    PutString(column, MessageRow(), text);
}

// ---- Input mode and angle mode ---------------------------------------------

// The three-item line of a mode behind its shortcut hint; the chosen value, or
// -1 for Esc.
int ChooseMode(std::string_view hint, std::span<const std::string_view> items) {
    const int left = SheetMenuLeft();
    PutColoredString(left, MessageRow(), colorScheme.keyLabelColour, colorScheme.menuBackground, hint);
    const int key = RunMenuLine(left + modeMenuOffset, items, modeStep, {enterKey});
    BlankMenuRow(MessageRow());
    return key == KeyChar::Esc ? -1 : menuSettings.choice;
}

int ChooseInputMode() {
    const int value = ChooseMode(inputModeHint, inputModeItems);
    if (value < 0) {
        return backToMainLine;
    }
    sheet.inputMode = static_cast<InputMode>(value);
    DrawStatus(StatusField::InputTag);
    return FormatMenuResult::SettingTaken;
}

int ChooseAngleMode() {
    const int value = ChooseMode(angleModeHint, angleModeItems);
    if (value < 0) {
        return backToMainLine;
    }
    if (static_cast<AngleMode>(value) != sheet.angleMode) {
        sheet.angleMode = static_cast<AngleMode>(value);
        Recalculate();  // whatever the calculation mode: every angle changes meaning
        DrawStatus(StatusField::AngleTag);
    }
    DrawStatus(StatusField::InputTag);
    return FormatMenuResult::SettingTaken;
}

// ---- Fitting to a lower width --------------------------------------------------

// True when every cell has a text of the lowered width: a text that is no number
// as it stands, a number once fitted. A formula cell's "*" fill takes any width.
bool AllTextsFit() {
    for (int index = 0; index < cellCount; ++index) {
        const Cell* cell = sheet.slots[index];
        if (cell == nullptr || IsNoNumberFill(*cell) || std::strlen(cell->display) <= sheet.cellWidth) {
            continue;
        }
        if (!IsNumericText(cell->display)) {
            return false;
        }
        char fitted[displayCapacity];
        std::strcpy(fitted, cell->display);
        if (FitNumberText(fitted, sheet.cellWidth, sizeof fitted) == Completion::NotDone) {
            return false;
        }
    }
    return true;
}

// Fits every number to the cell width (AllTextsFit has made sure each one can be)
// and draws the "*" fills at the width.
void FitCellsToWidth() {
    for (int index = 0; index < cellCount; ++index) {
        Cell* cell = sheet.slots[index];
        if (cell == nullptr) {
            continue;
        }
        if (IsNoNumberFill(*cell)) {
            FillNoNumber(cell->display, sheet.cellWidth);
        } else if (IsNumericText(cell->display)) {
            FitNumberText(cell->display, sheet.cellWidth, displayCapacity);
        }
        DisplayChanged(*cell);
    }
}

// ---- Cell width --------------------------------------------------------------

void DrawWidthValue(int left, int width) {
    PutString(left + bracketOffset, MessageRow(), widthBrackets);
    PutNumber(left + widthValueOffset, "%02d", width);
}

int ChooseCellWidth() {
    const int left = SheetMenuLeft();
    const std::uint8_t before = sheet.cellWidth;
    // Cycled aside: a break in the line must not leave a lower width standing
    // that FitWidth never checked (texts would be cut when the sheet is saved).
    std::uint8_t width = before;
    for (;;) {
        DrawWidthValue(left, width);
        const int key = RunMenuLine(left, widthItems, widthStep, {enterKey, 0, upScan, 0, downScan});
        if (key == KeyChar::Esc) {
            break;
        }
        CycleValue(width, StepDirection(key), maxCellWidth, minCellWidth);
    }
    BlankMenuRow(MessageRow());
    sheet.cellWidth = width;
    if (sheet.cellWidth == before) {
        return backToMainLine;
    }
    if (sheet.cellWidth < before && FitWidth() == Completion::NotDone) {
        ShowMessage(ErrorText(ErrorNumber::WidthAtMinimum), MessageMode::Acknowledge);
        sheet.cellWidth = before;
        return backToMainLine;
    }
    if (sheet.cellWidth > before) {
        FitCellsToWidth();  // only the "*" fills change
    }
    SetUpLayout();
    return FormatMenuResult::WidthChanged;
}

// ---- Alignment -----------------------------------------------------------------

int ChooseAlignment() {
    const int key = RunMenuLine(SheetMenuLeft(), alignmentItems, alignmentStep, {enterKey});
    BlankMenuRow(MessageRow());
    if (key == KeyChar::Esc) {
        return backToMainLine;
    }
    // Cells already stored keep theirs; it applies to cells stored from now on.
    sheet.alignment = static_cast<Alignment>(menuSettings.choice);
    return FormatMenuResult::SettingTaken;
}

// ---- Number format -------------------------------------------------------------

void DrawNumberFormatValues(int left) {
    const NumberFormat& format = sheet.numberFormat;
    const std::int16_t values[] = {format.intDigits, format.fixedDecimals, format.expDecimals};
    for (int i = 0; i < 3; ++i) {
        const int item = left + i * numberFormatStep;
        PutString(item + bracketOffset, MessageRow(), numberBrackets);
        PutNumber(item + numberValueOffset, "%d", values[i]);
    }
}

void StepNumberFormat(NumberItem item, char direction) {
    NumberFormat& format = sheet.numberFormat;
    switch (item) {
        case NumberItem::IntDigits:
            CycleValue(format.intDigits, direction, maxIntDigits, 1);
            break;
        case NumberItem::FixedDecimals:
            CycleValue(format.fixedDecimals, direction, maxPatternDecimals, 0);
            BuildNumberPattern(format.fixedPattern, format.fixedDecimals, fixedPatternType);
            break;
        case NumberItem::ExpDecimals:
            CycleValue(format.expDecimals, direction, maxPatternDecimals, 0);
            BuildNumberPattern(format.expPattern, format.expDecimals, expPatternType);
            break;
    }
}

int ChooseNumberFormat() {
    const int left = SheetMenuLeft();
    const NumberFormat before = sheet.numberFormat;
    menuSettings.choice = 0;
    for (;;) {
        DrawNumberFormatValues(left);
        SetMenuShape({.columns = static_cast<int>(numberFormatItems.size()), .step = numberFormatStep});
        const int key = PopupMenu(left, MessageRow(), numberFormatItems, {enterKey, 0, upScan, 0, downScan});
        if (key == KeyChar::Esc) {
            break;
        }
        StepNumberFormat(static_cast<NumberItem>(menuSettings.choice), StepDirection(key));
    }
    BlankMenuRow(MessageRow());
    const NumberFormat& after = sheet.numberFormat;
    const bool changed = after.intDigits != before.intDigits || after.fixedDecimals != before.fixedDecimals ||
                         after.expDecimals != before.expDecimals;
    if (changed && sheet.calcMode == CalcMode::Automatic) {
        Recalculate();
    }
    return FormatMenuResult::SettingTaken;
}

int RunFormatItem(MainItem item) {
    switch (item) {
        case MainItem::InputMode:
            return ChooseInputMode();
        case MainItem::CellWidth:
            return ChooseCellWidth();
        case MainItem::Alignment:
            return ChooseAlignment();
        case MainItem::NumberFormat:
            return ChooseNumberFormat();
        case MainItem::AngleMode:
            return ChooseAngleMode();
    }
    return backToMainLine;
}

}  // namespace

int FitWidth() {
    if (!AllTextsFit()) {
        return Completion::NotDone;
    }
    ShowMessage(fittingNotice, MessageMode::Notice);
    FitCellsToWidth();
    ShowMessage("", MessageMode::RemoveNotice);
    return Completion::Done;
}

int FormatMenu() {
    const ScreenStateGuard guard;
    SetColors(colorScheme.menuForeground, colorScheme.menuBackground);
    for (;;) {
        const int key = RunMenuLine(SheetMenuLeft(), mainItems, mainStep, {enterKey});
        BlankMenuRow(MessageRow());
        if (key == KeyChar::Esc) {
            return FormatMenuResult::Escaped;
        }
        const int result = RunFormatItem(static_cast<MainItem>(menuSettings.choice));
        if (result != backToMainLine) {
            return result;
        }
    }
}
