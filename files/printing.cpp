// Printing blocks of cells in vertical strips, the print options editor and the
// printer test. Sheet columns and rows are 0-based; screen positions 1-based.
#include "files/printing.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "platform/keys.h"
#include "platform/printer.h"
#include "sheet/sheet.h"
#include "sheet_file/sheet_file.h"
#include "sheet_view/bottom_area.h"
#include "toolkit/message_line.h"
#include "toolkit/popup_menu.h"
#include "toolkit/screen.h"

// Splits a block of cells into vertical strips that fit the print line and sends them to the
// printer one after another, each with a header of column names and its numbered rows. Control
// runs from the sheet level through strip and row down to a single line, and a stop travels back
// up the same path as a false or aborted result. The options editor changes the shared settings
// from which the strip layout, alignment, page pause and port are read. The printout is ended once
// the strips are done or stopped, and only then is a delivery failure reported.
PrintSettings printSettings;

namespace {

constexpr auto kNotReady = "Drucker nicht in Ordnung!"_cp437;
constexpr auto kPagePause = "F(ortsetzen) | ESC(beenden)"_cp437;

constexpr std::string_view kLineEnd = "\n\r";
constexpr std::string_view kStripEnd = "\n\r\n\r";

// Labels of the options editor, one per option in the order of PrintSettings.
constexpr auto kLabelSpacing = "Zwraum"_cp437;
constexpr auto kLabelWidth = " Breit"_cp437;
constexpr auto kLabelLength = " Länge"_cp437;
constexpr auto kLabelAlign = "Bundig"_cp437;
constexpr auto kLabelPause = " Pause"_cp437;
constexpr auto kLabelPort = "  Port"_cp437;
// Each label is six characters long, so the value bracket drawn at offset 6 follows it directly.
// The order must match the values in DrawOptionValues and the cases in ChangeOption, because the
// menu choice is used as the index.
constexpr std::array<std::string_view, 6> kOptionLabels = {
    kLabelSpacing, kLabelWidth, kLabelLength, kLabelAlign, kLabelPause, kLabelPort,
};

constexpr int kOptionStep = 11;
constexpr int kScreenRight = 80;

constexpr std::string_view kBlanks =
    "                                                                                "
    "                                                                                ";

void PrintBlanks(int count) {
    while (count > 0) {
        const int part = std::min(count, static_cast<int>(kBlanks.size()));
        PrinterWrite(kBlanks.substr(0, static_cast<std::size_t>(part)));
        count -= part;
    }
}

// Prints the text in a field of the width, left- or right-aligned.
void PrintField(std::string_view text, int width, bool alignRight) {
    const int pad = std::max(0, width - static_cast<int>(text.size()));
    if (alignRight) {
        PrintBlanks(pad);
    }
    PrinterWrite(text);
    if (!alignRight) {
        PrintBlanks(pad);
    }
}

// The status row of a printout: what it showed is kept, the row is cleared in the
// printing colours for the status, and at the end the row and the attribute come back.
struct StatusRow {
    int left = 0;
    int row = 0;
    bool shown = false;  // the row shows the status; false after anything drew over it
    std::uint8_t attribute = 0;
    std::array<std::uint8_t, SaveBufferSize(kScreenRight, 1)> saved{};
};

void BeginStatusRow(StatusRow& status, int left, int row) {
    status.left = left;
    status.row = row;
    status.attribute = GetAttribute();
    SaveRect(left, row, kScreenRight, row, status.saved);
    status.shown = false;  // the first item clears the row and draws the status
}

void EndStatusRow(const StatusRow& status) {
    RestoreRect(status.left, status.row, kScreenRight, status.row, status.saved);
    SetAttribute(status.attribute);
}

// Prints the items of one line on a status row already set up: before every item
// the status (drawn again only when something drew over it: the printer test's
// notice, a dialog of the break) and the printer test, after it the keyboard.
// False when aborted (the line then gets no end).
bool PrintItems(StatusRow& status, int right, PrintLineMode mode, std::span<const std::string_view> items,
                int fieldWidth, int rowNumber) {
    const int left = status.left;
    const int row = status.row;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!status.shown) {
            SetColors(11, 0);
            ClearRect(left, row, right, row);
            DrawPrintStatus(left, row, sheetPrintStatus, 4, 11);
            status.shown = true;
        }
        bool noticeShown = false;
        const int check = PrinterCheck(left, row, right, printSettings.port, &noticeShown);
        status.shown = !noticeShown;
        if (check == PrinterCheckResult::GaveUp) {
            return false;
        }
        if (i == 0) {
            const int number = mode == PrintLineMode::Header ? 0 : rowNumber;
            PrintField(std::to_string(number), rowNumberWidth, false);
        }
        PrintField(items[i], fieldWidth, printSettings.alignRight != 0);
        status.shown = status.shown && breakPending == 0;
        PollBreak();
        if (!PrintGoesOn(WaitKeyAscii)) {
            return false;
        }
    }
    PrinterWrite(kLineEnd);
    return true;
}

// The page pause; true when printing goes on.
bool PagePause() {
    FlushPrinter();  // the printout halts: what is printed so far goes out
    ShowMessage(kPagePause, MessageMode::Notice);
    const int key = WaitKeyAscii();
    ShowMessage("", MessageMode::RemoveNotice);
    return key != KeyChar::Esc;
}

// Prints the rows of one strip; false when the printout was stopped. The page
// pause stands on the row as it was before the printout.
bool PrintStripRows(StatusRow& status, int right, int firstColumn, int columns, int firstRow, int lastRow,
                    int fieldWidth) {
    const int left = status.left;
    const int row = status.row;
    std::array<std::string_view, maxStripColumns> texts{};
    int lineCount = 0;
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int i = 0; i < columns; ++i) {
            const Cell* cell = CellAt(GridIndex(firstColumn + i, r));
            texts[static_cast<std::size_t>(i)] = cell != nullptr && cell->display != nullptr
                                                     ? std::string_view(cell->display)
                                                     : std::string_view();
        }
        const std::span<const std::string_view> items(texts.data(), static_cast<std::size_t>(columns));
        if (!PrintItems(status, right, PrintLineMode::Cells, items, fieldWidth, r)) {
            return false;
        }
        ++lineCount;
        if (printSettings.pause != 0 && lineCount == printSettings.pageLength) {
            EndStatusRow(status);
            const bool goOn = PagePause();
            BeginStatusRow(status, left, row);
            if (!goOn) {
                return false;
            }
        }
    }
    return true;
}

// Prints one strip: header, empty line, rows, closing empty lines. False when the
// printout was stopped.
bool PrintStrip(StatusRow& status, int right, int firstColumn, int columns, int firstRow, int lastRow,
                int fieldWidth) {
    std::array<std::string, maxStripColumns> names{};
    std::array<std::string_view, maxStripColumns> items{};
    for (int i = 0; i < columns; ++i) {
        names[static_cast<std::size_t>(i)] = ColumnName(firstColumn + i);
        items[static_cast<std::size_t>(i)] = names[static_cast<std::size_t>(i)];
    }
    const std::span<const std::string_view> header(items.data(), static_cast<std::size_t>(columns));
    if (!PrintItems(status, right, PrintLineMode::Header, header, fieldWidth, 0)) {
        return false;
    }
    PrinterWrite(kLineEnd);
    const bool goOn = PrintStripRows(status, right, firstColumn, columns, firstRow, lastRow, fieldWidth);
    PrinterWrite(kStripEnd);  // an aborted row line still closes its strip
    return goOn;
}

void DrawOptionValues(int x0, int row) {
    const std::string values[] = {
        std::to_string(printSettings.spacing),          std::to_string(printSettings.lineWidth) + "]",
        std::to_string(printSettings.pageLength) + "]", printSettings.alignRight != 0 ? "R" : "L",
        printSettings.pause != 0 ? "J" : "N",           "LPT" + std::to_string(printSettings.port + 1) + "]",
    };
    for (int i = 0; i < 6; ++i) {
        PutString(x0 + kOptionStep * i + 6, row, "[  ]");
        PutString(x0 + kOptionStep * i + 7, row, values[i]);
    }
}

void ChangeOption(int option, char direction) {
    switch (option) {
        case 0:
            CycleValue(printSettings.spacing, direction, 30, 1);
            break;
        case 1:
            CycleValue(printSettings.lineWidth, direction, 200, 10);
            break;
        case 2:
            CycleValue(printSettings.pageLength, direction, 200, 10);
            break;
        case 3:
            // The two-state options flip whichever direction key was pressed.
            printSettings.alignRight = printSettings.alignRight != 0 ? 0 : 1;
            break;
        case 4:
            printSettings.pause = printSettings.pause != 0 ? 0 : 1;
            break;
        case 5:
            CycleValue(printSettings.port, direction, 2, 0);
            break;
        default:
            break;
    }
}

}  // namespace

void ResetPrintSettings() { printSettings = PrintSettings{}; }

// Finds how many columns fit and spreads leftover space over the gaps between them. With 76
// characters available, cell width 10, spacing 2 and a column cap of at least 6, n is 77 / 12 = 6,
// used is 71, and each of the five gaps grows by 6 / 5 = 1, giving a field width of 13.
StripLayout ComputeStripLayout(int lineWidth, int cellWidth, int spacing) {
    const int available = lineWidth - rowNumberWidth;
    // The lower bound of 1 lets PrintSheet advance even when the line is too narrow for one cell.
    const int n = std::clamp((spacing + available - 1) / (spacing + cellWidth), 1, maxStripColumns);
    const int used = (cellWidth + spacing) * n - spacing + 1;
    // A single column has no gap to widen, and the test also avoids dividing by zero.
    const int widened = n > 1 ? spacing + (available - used + 1) / (n - 1) : spacing;
    return StripLayout{.columns = n, .fieldWidth = cellWidth + widened};
}

// Raises the line width to at least one cell plus its spacing: cell width 20 and spacing 30 lift a
// width of 10 to 50. It runs after each option change, since a larger spacing can make the current
// width too small.
void ApplyLineWidthRule() {
    const int least = sheet.cellWidth + printSettings.spacing;
    if (printSettings.lineWidth < least) {
        printSettings.lineWidth = static_cast<std::uint8_t>(least);
    }
}

int PrintLine(int left, int row, int right, PrintLineMode mode, std::span<const std::string_view> items,
              int fieldWidth, int rowNumber) {
    StatusRow status;
    BeginStatusRow(status, left, row);
    const bool completed = PrintItems(status, right, mode, items, fieldWidth, rowNumber);
    EndStatusRow(status);
    return completed ? PrintLineResult::Completed : PrintLineResult::Aborted;
}

void PrintSheet(int left, int row, int right, int startColumn, int startRow, int endColumn, int endRow) {
    const int firstColumn = std::min(startColumn, endColumn);
    const int lastColumn = std::min(std::max(startColumn, endColumn), sheetColumns - 1);
    const int firstRow = std::min(startRow, endRow);
    const int lastRow = std::min(std::max(startRow, endRow), sheetRows - 1);
    if (firstColumn < 0 || firstRow < 0) {
        return;  // the whole range of an empty sheet
    }
    const PrintoutGuard guard;
    int first = firstColumn;
    int remaining = lastColumn - firstColumn + 1;
    bool goOn = true;
    StatusRow status;
    BeginStatusRow(status, left, row);
    while (goOn && remaining > 0) {
        const StripLayout layout =
            ComputeStripLayout(printSettings.lineWidth, sheet.cellWidth, printSettings.spacing);
        const int columns = std::min(layout.columns, remaining);
        goOn = PrintStrip(status, right, first, columns, firstRow, lastRow, layout.fieldWidth);
        remaining -= columns;
        first += columns;
    }
    EndStatusRow(status);
    const bool delivered = FinishPrintout(left, row, right);
    ClearDeviceErrorFlag();  // a device error of the printout must not fail the next file command
    if (!delivered) {
        ShowMessage(kNotReady, MessageMode::Acknowledge);
    }
}

void PrintOptions() {
    const int x0 = SheetMenuLeft();
    const int row = MessageRow();
    menuSettings.choice = 0;
    for (;;) {
        SetMenuShape({.columns = static_cast<int>(kOptionLabels.size()), .step = kOptionStep});
        BlankMenuRow(row);
        DrawOptionValues(x0, row);
        const int key = PopupMenu(x0, row, kOptionLabels,
                                  {KeyChar::Enter, 0, int(ScanCode::Up), 0, int(ScanCode::Down), keyListEnd});
        if (key == KeyChar::Esc) {
            return;
        }
        const char direction = key == static_cast<int>(ScanCode::Down) ? '-' : '+';
        ChangeOption(menuSettings.choice, direction);
        ApplyLineWidthRule();
    }
}
