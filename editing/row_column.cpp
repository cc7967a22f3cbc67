// Whole-row and whole-column commands and the sort of one row or column. Cells
// move between slots as they are (pointers), so nothing is re-allocated but a copy.
// Sheet columns and rows are 0-based; grid index = column x rows + row; screen
// positions are 1-based.
#include "editing/row_column.h"

#include <array>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>

#include "platform/ascii.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/results.h"
#include "sheet/sheet.h"
#include "sheet_view/bottom_area.h"
#include "sheet_view/colours.h"
#include "sheet_view/navigation.h"
#include "toolkit/message_line.h"
#include "toolkit/popup_menu.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_profile.h"

namespace {

constexpr auto kItemDelete = " löschen"_cp437;
constexpr auto kItemInsert = "einfügen"_cp437;
constexpr auto kItemMark = "schneide"_cp437;
constexpr auto kItemCopy = "kopieren"_cp437;
constexpr auto kItemAlign = " bündig"_cp437;
constexpr auto kItemSort = "sortieren"_cp437;
constexpr auto kItemLeft = "Linksbündig"_cp437;
constexpr auto kItemRight = "Rechtsbündig"_cp437;
constexpr auto kItemCentred = "Zentriert"_cp437;
constexpr auto kItemAlphaDown = "Alph.absteig"_cp437;
constexpr auto kItemAlphaUp = "Alph.aufsteig"_cp437;
constexpr auto kItemNumDown = " Num.absteig"_cp437;
constexpr auto kItemNumUp = " Num.aufsteig"_cp437;
constexpr auto kDeleteRowQuestion = "Die Ganze Zeile soll gelöscht werden!"_cp437;
constexpr auto kDeleteColumnQuestion = "Der Ganze Spalt soll gelöscht werden!"_cp437;
constexpr auto kSortQuestion = "Zerstörung der jetzigen Reihenfolge!?"_cp437;
constexpr auto kOutOfMemory = "Unzurechender Speicher!"_cp437;
constexpr auto kSortNotice = "Sortieren..."_cp437;

constexpr std::array<std::string_view, 6> kMainItems = {kItemDelete, kItemInsert, kItemMark,
                                                        kItemCopy,   kItemAlign,  kItemSort};
constexpr std::array<std::string_view, 3> kAlignItems = {kItemLeft, kItemRight, kItemCentred};
constexpr std::array<std::string_view, 4> kSortItems = {kItemAlphaDown, kItemAlphaUp, kItemNumDown,
                                                        kItemNumUp};

constexpr int kMainStep = 11;
constexpr int kSubStep = 14;

enum class MainItem : int { Delete = 0, Insert = 1, Mark = 2, Copy = 3, Align = 4, Sort = 5 };

// One axis of the grid as the shifting operations see it: the lines that move
// (rows for F4) and the lines across them that every move runs over (columns).
struct Slices {
    std::int16_t* used;    // extent of the moving lines
    std::int16_t* across;  // extent of the lines across
    int limit;             // lines in the sheet
    int (*slot)(int line, int other);
};

int RowSlot(int row, int column) { return GridIndex(column, row); }
int ColumnSlot(int column, int row) { return GridIndex(column, row); }

// The slots of one line across, by moving line: a fixed step apart in the grid, so
// that a shift walks them without asking `slot` for each.
struct SlotRun {
    Cell** first;
    int step;
    Cell*& operator[](int line) const { return first[line * step]; }
};

SlotRun RunAcross(const Slices& s, int other) {
    const int base = s.slot(0, other);
    return {.first = sheet.slots + base, .step = s.slot(1, other) - base};
}

Slices RowSlices() {
    return {.used = &sheet.usedRows, .across = &sheet.usedColumns, .limit = sheet.rows, .slot = RowSlot};
}
Slices ColumnSlices() {
    return {
        .used = &sheet.usedColumns, .across = &sheet.usedRows, .limit = sheet.columns, .slot = ColumnSlot};
}

void RemoveSlice(const Slices& s, int line) {
    const int used = *s.used;
    if (line > used - 1) {
        Beep();
        return;
    }
    for (int other = 0; other < *s.across; ++other) {
        const SlotRun run = RunAcross(s, other);
        Cell* kept = run[line];
        for (int k = line; k < used - 1; ++k) {
            run[k] = run[k + 1];
        }
        // The removed cell goes to the last line, which is no longer used, and is freed there.
        run[used - 1] = kept;
        FreeCell(s.slot(used - 1, other));
    }
    if (used > 0) {
        *s.used = static_cast<std::int16_t>(used - 1);
    }
    if (*s.used == 0) {
        *s.across = 0;  // no line left in use: no cell either
    }
}

void OpenSlice(const Slices& s, int line) {
    const int used = *s.used;
    if (used >= s.limit) {
        Beep();
        return;
    }
    if (line > used - 1) {
        return;
    }
    for (int other = 0; other < *s.across; ++other) {
        // Slot `used` of every line across is empty: no cell lies beyond the extent.
        const SlotRun run = RunAcross(s, other);
        for (int k = used; k > line; --k) {
            run[k] = run[k - 1];
        }
        run[line] = nullptr;
    }
    *s.used = static_cast<std::int16_t>(used + 1);
}

int CopySlice(const Slices& s, int source, int target) {
    if (*s.used >= s.limit) {
        Beep();
        return CopyResult::Copied;
    }
    OpenSlice(s, target);
    if (target <= source) {
        ++source;  // the source line moved on with the insert
    }
    if (source >= *s.used) {
        return CopyResult::Copied;
    }
    const std::int16_t usedBefore = *s.used;
    if (target >= *s.used) {
        // Below the used lines nothing was inserted; the copy extends the extent instead.
        *s.used = static_cast<std::int16_t>(target + 1);
    }
    for (int other = 0; other < *s.across; ++other) {
        if (CopyCell(s.slot(target, other), s.slot(source, other)) == CopyResult::OutOfMemory) {
            for (int done = 0; done <= other; ++done) {
                FreeCell(s.slot(target, done));
            }
            *s.used = usedBefore;
            return CopyResult::OutOfMemory;
        }
    }
    return CopyResult::Copied;
}

// Case-blind comparison: A-Z taken as a-z, then the codes as unsigned bytes; a text
// that begins the other is the smaller. Negative, zero or positive like strcmp.
int CompareCaseBlind(const char* left, const char* right) {
    const auto fold = [](char ch) { return static_cast<unsigned char>(LowerAscii(ch)); };
    for (;; ++left, ++right) {
        const int a = fold(*left);
        const int b = fold(*right);
        if (a != b || a == 0) {
            return a - b;
        }
    }
}

// Scratch for the numeric keys of one sort, by position in the sorted range; the
// keys move with their cells.
std::array<double, cellCount> sortValues;

// Whether the cell at position `best` (B) gives way to the one at `candidate` (A).
bool Precedes(SortOrder order, const Cell* b, const Cell* a, double valueB, double valueA) {
    switch (order) {
        case SortOrder::AlphaDescending:
            return CompareCaseBlind(b->display, a->display) >= 0;
        case SortOrder::AlphaAscending:
            return CompareCaseBlind(b->display, a->display) <= 0;
        case SortOrder::NumDescending:
            return valueB >= valueA;
        case SortOrder::NumAscending:
            return valueB <= valueA;
    }
    return false;
}

bool IsNumericOrder(SortOrder order) {
    return order == SortOrder::NumDescending || order == SortOrder::NumAscending;
}

// Screen place of the command's menus: the message row, indented into the bottom area.
struct MenuPlace {
    int left;
    int row;
    int right;
};

MenuPlace RowColumnPlace() {
    return {.left = SheetMenuLeft(), .row = MessageRow(), .right = sheet.layout.bottomRight};
}

// The menu row blanked in the menu colours.
void BlankPlace(const MenuPlace& place) {
    const int saved = SetColors(colorScheme.menuForeground, colorScheme.menuBackground);
    BlankMenuRow(place.row);
    SetAttribute(saved);
}

// Runs one of the command's menus; true when an item was chosen with Enter.
bool ChooseFrom(const MenuPlace& place, std::span<const std::string_view> items, int step) {
    SetMenuShape({.columns = static_cast<int>(items.size()), .step = step});
    return PopupMenu(place.left, place.row, items, {KeyChar::Enter, keyListEnd}) != KeyChar::Esc;
}

void DeleteAtCursor(RowColumnAxis axis) {
    const bool rows = axis == RowColumnAxis::Rows;
    const std::string_view question = rows ? kDeleteRowQuestion : kDeleteColumnQuestion;
    if (ShowMessage(question, MessageMode::Question) != Answer::Yes) {
        return;
    }
    if (rows) {
        DeleteRow(sheetView.row);
    } else {
        DeleteColumn(sheetView.column);
    }
}

void CopyToCursor(RowColumnAxis axis) {
    int result = CopyResult::Copied;
    if (axis == RowColumnAxis::Rows) {
        if (rowColumn.markedRow >= 0) {
            result = CopyRow(rowColumn.markedRow, sheetView.row);
        }
    } else if (rowColumn.markedColumn >= 0) {
        result = CopyColumn(rowColumn.markedColumn, sheetView.column);
    }
    if (result == CopyResult::OutOfMemory) {
        ShowMessage(kOutOfMemory, MessageMode::Acknowledge);
    }
}

// The alignment sub-menu; false when left with Esc (back to the main menu).
bool AlignAtCursor(const MenuPlace& place, RowColumnAxis axis) {
    BlankPlace(place);
    if (!ChooseFrom(place, kAlignItems, kSubStep)) {
        BlankPlace(place);
        return false;
    }
    sheet.alignment = static_cast<Alignment>(menuSettings.choice);
    if (axis == RowColumnAxis::Rows) {
        ApplyAlignment(sheetView.row, AlignScope::Row);
    } else {
        ApplyAlignment(sheetView.column, AlignScope::Column);
    }
    return true;
}

// The sort sub-menu; false when left with Esc (back to the main menu).
bool SortAtCursor(const MenuPlace& place, RowColumnAxis axis) {
    BlankPlace(place);
    if (!ChooseFrom(place, kSortItems, kSubStep)) {
        BlankPlace(place);
        return false;
    }
    const auto order = static_cast<SortOrder>(menuSettings.choice);
    if (ShowMessage(kSortQuestion, MessageMode::Question) != Answer::Yes) {
        return true;
    }
    rowColumn.sortOrder = order;
    ShowMessage(kSortNotice, MessageMode::Notice);
    const int rows = sheet.rows;
    if (axis == RowColumnAxis::Columns) {
        const int first = sheetView.column * rows;
        SortCells(first, first + sheet.usedRows - 1, 1, order);
    } else {
        SortCells(sheetView.row, (sheet.usedColumns - 1) * rows + sheetView.row, rows, order);
    }
    ShowMessage("", MessageMode::RemoveNotice);
    return true;
}

// Carries out the chosen item; false when a sub-menu was left with Esc.
bool RunRowColumnItem(const MenuPlace& place, RowColumnAxis axis, MainItem item) {
    switch (item) {
        case MainItem::Delete:
            DeleteAtCursor(axis);
            return true;
        case MainItem::Insert:
            if (axis == RowColumnAxis::Rows) {
                InsertRow(sheetView.row);
            } else {
                InsertColumn(sheetView.column);
            }
            return true;
        case MainItem::Mark:
            if (axis == RowColumnAxis::Rows) {
                rowColumn.markedRow = sheetView.row;
            } else {
                rowColumn.markedColumn = sheetView.column;
            }
            return true;
        case MainItem::Copy:
            CopyToCursor(axis);
            return true;
        case MainItem::Align:
            return AlignAtCursor(place, axis);
        case MainItem::Sort:
            return SortAtCursor(place, axis);
    }
    return true;
}

}  // namespace

RowColumnState rowColumn;

void ResetRowColumn() { rowColumn = RowColumnState{}; }

void RowColumnMenu(RowColumnAxis axis) {
    const ScreenStateGuard guard;
    // Set before anything moves, so that a break in the middle of a sort keeps it.
    sheet.modified = 1;
    const MenuPlace place = RowColumnPlace();
    for (;;) {
        if (!ChooseFrom(place, kMainItems, kMainStep)) {
            break;
        }
        if (RunRowColumnItem(place, axis, static_cast<MainItem>(menuSettings.choice))) {
            break;
        }
    }
    sheet.modified = 1;
    BlankPlace(place);
    RequestRedraw();
}

void DeleteRow(int row) { RemoveSlice(RowSlices(), row); }
void InsertRow(int row) { OpenSlice(RowSlices(), row); }
void DeleteColumn(int column) { RemoveSlice(ColumnSlices(), column); }
void InsertColumn(int column) { OpenSlice(ColumnSlices(), column); }

int CopyRow(int source, int target) { return CopySlice(RowSlices(), source, target); }
int CopyColumn(int source, int target) { return CopySlice(ColumnSlices(), source, target); }

int CopyCell(int target, int source) {
    FreeCell(target);
    const Cell* cell = CellAt(source);
    if (cell == nullptr) {
        return CopyResult::Copied;
    }
    const char* formula = cell->kind == CellKind::Formula ? cell->formula : nullptr;
    return CreateCell(target, cell->kind, cell->display, formula) == Completion::Done
               ? CopyResult::Copied
               : CopyResult::OutOfMemory;
}

void SortCells(int first, int last, int step, SortOrder order) {
    if (first >= last || last >= cellCount || first < 0 || step <= 0) {
        return;
    }
    const bool numeric = IsNumericOrder(order);
    const auto position = [&](int index) { return static_cast<std::size_t>((index - first) / step); };
    if (numeric) {
        for (int index = first; index <= last; index += step) {
            const Cell* cell = sheet.slots[index];
            sortValues[position(index)] = cell == nullptr ? 0.0 : LeadingValue(cell->display);
        }
    }
    while (last > first) {
        PollBreak();
        int best = first;
        for (int j = first + step; j <= last; j += step) {
            const Cell* b = sheet.slots[best];
            const Cell* a = sheet.slots[j];
            if (a == nullptr || b == nullptr) {
                continue;
            }
            const double valueB = numeric ? sortValues[position(best)] : 0.0;
            const double valueA = numeric ? sortValues[position(j)] : 0.0;
            if (Precedes(order, b, a, valueB, valueA)) {
                best = j;
            }
        }
        std::swap(sheet.slots[last], sheet.slots[best]);
        std::swap(sortValues[position(last)], sortValues[position(best)]);
        last -= step;
    }
}
