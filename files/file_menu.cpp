// The file menu: main menu, save and print range menus, the start and end cell
// fields and the name prompts, on the menu row and the prompt row above the menu
// bar. Screen positions are 1-based; sheet columns and rows 0-based.
#include "files/file_menu.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "files/file_command.h"
#include "files/printing.h"
#include "formula/formula_check.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/results.h"
#include "sheet/sheet.h"
#include "sheet_view/bottom_area.h"
#include "sheet_view/colours.h"
#include "sheet_view/display.h"
#include "toolkit/line_editor.h"
#include "toolkit/popup_menu.h"
#include "toolkit/screen.h"

namespace {

constexpr auto kItemNew = " Tabneu"_cp437;
constexpr auto kItemLoad = " laden "_cp437;
constexpr auto kItemSave = "sichern"_cp437;
constexpr auto kItemPrint = "drucken"_cp437;
constexpr auto kItemWhole = "GanzeTabelle"_cp437;
constexpr auto kItemStart = "Anfangszelle"_cp437;
constexpr auto kItemEnd = "Schlußzelle"_cp437;
constexpr auto kItemCarryOut = "Durchführen"_cp437;
constexpr auto kItemOptions = "Optionen"_cp437;
constexpr auto kLabelPath = "Pathname: "_cp437;
constexpr auto kLabelSaveWhole = "unter dem Namen: "_cp437;
constexpr auto kLabelSaveRange = "Speichern unter dem Namen: "_cp437;
constexpr auto kLabelStartCell = "Anfangsspalt/-reihe-Nr: "_cp437;
constexpr auto kLabelEndCell = "Endespalt/-reihe-Nr: "_cp437;

constexpr std::array<std::string_view, 4> kMainItems = {kItemNew, kItemLoad, kItemSave, kItemPrint};
constexpr std::array<std::string_view, 5> kRangeItems = {kItemWhole, kItemStart, kItemEnd, kItemCarryOut,
                                                         kItemOptions};
constexpr int kSaveRangeItems = 4;
constexpr int kPrintRangeItems = 5;

constexpr int kMainStep = 10;
constexpr int kRangeStep = 14;
constexpr int kLoadFieldOffset = 11;
constexpr int kSaveWholeFieldOffset = 17;
constexpr int kSaveRangeFieldOffset = 26;
constexpr int kCellFieldLength = 7;

enum class MainItem : int { NewSheet = 0, Load = 1, Save = 2, Print = 3 };
enum class RangeItem : int { WholeSheet = 0, StartCell = 1, EndCell = 2, CarryOut = 3, Options = 4 };

// What the file menu redraws on the frame when it is left.
enum class MenuExit : std::uint8_t {
    Escaped = 0,  // nothing
    Loaded = 1,   // every status field
    Other = 2,    // the file name
};

// The block between the two corners, whichever way round they were given. The
// untouched end cell of an empty sheet (-1, -1) passes as it is: the block is empty.
CellRange OrderedRange(const CellRange& range) {
    if (std::min({range.startColumn, range.startRow, range.endColumn, range.endRow}) < 0) {
        return range;
    }
    return CellRange{
        .startColumn = std::min(range.startColumn, range.endColumn),
        .startRow = std::min(range.startRow, range.endRow),
        .endColumn = std::max(range.startColumn, range.endColumn),
        .endRow = std::max(range.startRow, range.endRow),
    };
}

void NewSheet() {
    FileCommand(0, 0, unnamedSheetName, 'n');
    sheetView.state = ViewState::Home;
}

MenuExit LoadSheet(const FileMenuPlace& place) {
    char buffer[fileNameBufferSize] = {};
    PutString(place.x0, place.promptRow, kLabelPath);
    if (FileNamePrompt(place.x0 + kLoadFieldOffset, place.promptRow, place.right, buffer) == LeftWith::Esc) {
        return MenuExit::Escaped;
    }
    const std::uint8_t width = sheet.cellWidth;
    FileCommand(0, 0, buffer, 'l');
    if (sheet.cellWidth != width) {
        SetUpLayout();  // the column table depends on the width; the loop redraws all
    }
    sheetView.state = ViewState::Home;
    return MenuExit::Loaded;
}

// Edits the start or end cell in its 7-column field until it reads as a cell or
// the user leaves with Esc (the cell then stays as it was).
void EditRangeCell(const FileMenuPlace& place, std::string_view label, int& column, int& row) {
    for (;;) {
        ClearRect(place.x0, place.promptRow, place.right, place.promptRow);
        const int fieldLeft = place.x0 + PutString(place.x0, place.promptRow, label);
        std::array<char, kCellFieldLength + 1> buffer{};
        const std::string name = CellName(std::max(column, 0), std::max(row, 0));
        name.copy(buffer.data(), kCellFieldLength);
        const int attribute = SetColors(15, 0);
        const int result = LineEditor(fieldLeft, place.promptRow, fieldLeft + kCellFieldLength - 1, buffer,
                                      kCellFieldLength);
        SetAttribute(attribute);
        if (result == LeftWith::Esc) {
            return;
        }
        CellRef ref{};
        if (ParseCellRef(buffer.data(), CellRefForm::Cell, ref) != cellRefInvalid) {
            column = ref.column;
            row = ref.row;
            return;
        }
    }
}

// Asks for the name to save under; false when left with Esc.
bool AskSaveName(const FileMenuPlace& place, std::string_view label, int fieldOffset, char* name) {
    PutString(place.x0, place.promptRow, label);
    return FileNamePrompt(place.x0 + fieldOffset, place.promptRow, place.right - 1, name) != LeftWith::Esc;
}

void PrintRange(const FileMenuPlace& place, const CellRange& range) {
    const CellRange block = OrderedRange(range);
    PrintSheet(place.x0, place.promptRow, place.right, block.startColumn, block.startRow, block.endColumn,
               block.endRow);
}

void SaveRange(const CellRange& range, const char* name) {
    const CellRange block = OrderedRange(range);
    FileCommand(block.startColumn * sheet.rows + block.startRow, block.endColumn * sheet.rows + block.endRow,
                name, 's');
}

// The save or print range menu, shown again after each cell field and the options.
MenuExit RangeMenu(const FileMenuPlace& place, bool printing) {
    char name[fileNameBufferSize] = {};
    sheet.path.copy(name, maxFileNameLength);
    CellRange range{.endColumn = sheet.usedColumns - 1, .endRow = sheet.usedRows - 1};
    const std::span<const std::string_view> items(kRangeItems.data(),
                                                  printing ? kPrintRangeItems : kSaveRangeItems);
    for (;;) {
        ClearRect(place.x0, place.promptRow, place.right, place.promptRow);
        SetMenuShape({.columns = static_cast<int>(items.size()), .step = kRangeStep});
        menuSettings.choice = 0;
        if (PopupMenu(place.x0, place.promptRow, items, {KeyChar::Enter, keyListEnd}) == KeyChar::Esc) {
            return MenuExit::Escaped;
        }
        switch (static_cast<RangeItem>(menuSettings.choice)) {
            case RangeItem::WholeSheet:
                if (printing) {
                    PrintSheet(place.x0, place.promptRow, place.right, 0, 0, sheet.usedColumns - 1,
                               sheet.usedRows - 1);
                    return MenuExit::Other;
                }
                ClearRect(place.x0, place.promptRow, place.right, place.promptRow);
                if (AskSaveName(place, kLabelSaveWhole, kSaveWholeFieldOffset, name)) {
                    FileCommand(0, LastUsedIndex(), name, 's');
                    return MenuExit::Other;
                }
                break;
            case RangeItem::StartCell:
                EditRangeCell(place, kLabelStartCell, range.startColumn, range.startRow);
                break;
            case RangeItem::EndCell:
                EditRangeCell(place, kLabelEndCell, range.endColumn, range.endRow);
                break;
            case RangeItem::CarryOut:
                if (printing) {
                    PrintRange(place, range);
                    return MenuExit::Other;
                }
                ClearRect(place.x0, place.promptRow, place.right, place.promptRow);
                if (AskSaveName(place, kLabelSaveRange, kSaveRangeFieldOffset, name)) {
                    SaveRange(range, name);
                }
                return MenuExit::Other;
            case RangeItem::Options:
                PrintOptions();
                break;
        }
    }
}

MenuExit RunFileMenu(const FileMenuPlace& place) {
    SetMenuShape({.columns = static_cast<int>(kMainItems.size()), .step = kMainStep});
    if (PopupMenu(place.x0, place.menuRow, kMainItems, {KeyChar::Enter, keyListEnd}) == KeyChar::Esc) {
        return MenuExit::Escaped;
    }
    switch (static_cast<MainItem>(menuSettings.choice)) {
        case MainItem::NewSheet:
            NewSheet();
            return MenuExit::Other;
        case MainItem::Load:
            return LoadSheet(place);
        case MainItem::Save:
            return RangeMenu(place, false);
        case MainItem::Print:
            return RangeMenu(place, true);
    }
    return MenuExit::Escaped;
}

}  // namespace

FileMenuPlace CurrentFileMenuPlace() {
    const ScreenLayout& layout = sheet.layout;
    return FileMenuPlace{
        .x0 = SheetMenuLeft(),
        .menuRow = UpperMenuRow(),
        .promptRow = MessageRow(),
        .right = layout.bottomRight,
    };
}

void FileMenu() {
    const ScreenStateGuard guard;
    // The labels and the blanking stand in the menu colours, like the rows the
    // main loop cleared for the menu.
    SetColors(colorScheme.menuForeground, colorScheme.menuBackground);
    const FileMenuPlace place = CurrentFileMenuPlace();
    const MenuExit exit = RunFileMenu(place);
    switch (exit) {
        case MenuExit::Escaped:
            break;
        case MenuExit::Loaded:
            DrawStatus(StatusField::All);
            break;
        case MenuExit::Other:
            DrawStatus(StatusField::FileName);
            break;
    }
    ClearRect(place.x0, place.menuRow, place.right, place.promptRow);
}
