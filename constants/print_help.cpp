// Printing a range of lines with a status row (Enter halts, Esc stops), and the
// constants program's help viewer over BRASKINF.INF inside the program window.
// Positions are 1-based screen positions.
#include "constants/print_help.h"

#include <cstdint>
#include <string>

#include "constants/constants_window.h"
#include "constants/entry_editor.h"
#include "constants_store/library_store.h"
#include "platform/cp437.h"
#include "platform/printer.h"
#include "platform/results.h"
#include "platform/search_path.h"
#include "toolkit/message_line.h"
#include "toolkit/printer_check.h"
#include "toolkit/screen.h"
#include "toolkit/text_viewer.h"
#include "toolkit/toolkit_profile.h"

namespace {

// Shows the help text in a viewer over the program window and prints ranges of lines one at a
// time. ShowHelp, which StartConstants installs as the help hook, loads the file into a HelpText,
// saves the window's screen area and runs the viewer, where Enter on a contents line jumps to its
// topic and D prints the whole text through PrintEntries. The line pointers belong to HelpText,
// and the views given to the printing code borrow from it, so it must outlive them.
constexpr auto statusPrinting = "Drucken... "_cp437;
constexpr auto statusReturn = "[RETURN]"_cp437;
constexpr auto statusHalt = ":Halt/Fort,"_cp437;
constexpr auto statusEsc = "[ESC]:"_cp437;
constexpr auto statusEnd = "Ende"_cp437;
const PrintStatusTexts printStatus = {
    .printing = statusPrinting,
    .haltKey = statusReturn,
    .halt = statusHalt,
    .endKey = statusEsc,
    .end = statusEnd,
};
constexpr auto helpExitText = "ESC[BEENDEN)"_cp437;
constexpr auto helpTitleText = "INFORMATIONEN"_cp437;
constexpr auto titleFill = "═"_cp437;
constexpr std::string_view helpFileName = "BRASKINF.INF";
constexpr std::string_view lineEnd = "\n\r";
constexpr std::string_view printEnd = "\n\r\n\r";

constexpr int statusWidth = 40;
constexpr int printerPort = 0;  // LPT1
constexpr int constantsHelpSlots = 500;
constexpr int firstContentsLine = 14;
constexpr int topicLines[] = {21, 40, 65, 78, 80};  // for contents lines 14 ... 18
// Follows the table, so a topic added to topicLines widens the range by itself; with five topics
// it is 14 + 5 - 1 = 18.
constexpr int lastContentsLine = firstContentsLine + int(std::size(topicLines)) - 1;
constexpr int helpKeys[] = {KeyChar::Enter, 'd', 'D', keyListEnd};

}  // namespace

int PrintEntries(int left, int row, int right, std::span<const std::string_view> lines, int first, int last) {
    const ScreenStateGuard guard;
    const PrintoutGuard printout;
    // Centres the status text: between columns 3 and 78 it starts at (81 - 40) / 2 = 20.
    const int c = (left + right - statusWidth) / 2;
    std::uint8_t saved[screenSaveBufferSize];
    const int edge = GetWindow().right - GetWindow().left + 1;
    SaveRect(left, row, edge, row, saved);
    SetColors(0, 11);
    ClearRect(left, row, right, row);
    int result = Completion::Done;
    for (int k = first; k <= last; ++k) {
        DrawPrintStatus(c, row, printStatus, 1, 11);
        if (PrinterCheck(left, row, right, printerPort) == PrinterCheckResult::GaveUp) {
            result = Completion::NotDone;
            break;
        }
        // An index outside the span prints as an empty line instead of reading past the end, so
        // first and last need not fit the list.
        const std::string_view line =
            k >= 0 && k < int(lines.size()) ? lines[std::size_t(k)] : std::string_view();
        PrinterWrite(std::string(line) + std::string(lineEnd));
        PollBreak();
        // A key that comes as 0 and a scan code is merely consumed here.
        if (!PrintGoesOn(ReadKey)) {
            result = Completion::NotDone;
            break;
        }
    }
    // The two closing line ends follow only a printout that was not stopped; an empty range, with
    // last below first, counts as done and gets them too.
    if (result == Completion::Done) {
        PrinterWrite(printEnd);
    }
    FinishPrintout(left, row, right);
    // The saved row goes back last, because FinishPrintout is still given the status row to work
    // with.
    RestoreRect(left, row, edge, row, saved);
    return result;
}

namespace {

// The help lines of one viewing, released however the viewing ends.
struct HelpText {
    char* lines[constantsHelpSlots]{};
    int count = 0;
    HelpText() = default;
    // Copying is barred since two owners would release the same lines twice.
    HelpText(const HelpText&) = delete;
    HelpText& operator=(const HelpText&) = delete;
    ~HelpText() { ReleaseLines(lines); }
};

void DrawHelpTitle() {
    SetColorPair(constantsColors.windowColors);
    const int row = mainWindow.y1 - 1;
    for (int column = mainWindow.x1; column <= mainWindow.x2; ++column) {
        PutString(column, row, titleFill);
    }
    PutString(mainWindow.x1, row, helpExitText);
    PutString((mainWindow.x1 + mainWindow.x2 - int(helpTitleText.size)) / 2, row, helpTitleText);
}

void SetUpHelpViewer(TextViewerState& state) {
    const bool monochrome = toolkit.videoMode == videoModeMonochrome;
    state = TextViewerState{};
    state.windowLeft = mainWindow.x1;
    state.windowTop = mainWindow.y1;
    state.windowRight = mainWindow.x2;
    state.windowBottom = mainWindow.y2;
    state.foreground = 11;
    state.background = 1;
    state.marked = true;
    state.firstMarked = firstContentsLine;
    state.lastMarked = lastContentsLine;
    state.markForeground = monochrome ? 0 : 14;
    state.markBackground = monochrome ? 15 : 11;
    state.line = firstContentsLine;
    state.row = firstContentsLine + 1;
    state.column = 1;
    state.columnIndex = 0;
    state.top = 0;
}

void RunHelpViewer(HelpText& help) {
    std::string_view views[constantsHelpSlots];
    for (int i = 0; i < help.count; ++i) {
        // A string_view must not be made from a null pointer, so an empty slot becomes an empty
        // view.
        views[i] = help.lines[i] != nullptr ? std::string_view(help.lines[i]) : std::string_view();
    }
    const std::span<const std::string_view> printed(views, std::size_t(help.count));
    TextViewerState state;
    SetUpHelpViewer(state);
    for (;;) {
        const int key = TextViewer(state, help.lines, help.count, ShowPosition, helpKeys);
        if (key == KeyChar::Esc) {
            return;
        }
        if (key == 'd' || key == 'D') {
            PrintEntries(mainWindow.x1, mainWindow.y2, mainWindow.x2, printed, 0, help.count - 1);
        } else if (key == KeyChar::Enter && state.line >= firstContentsLine &&
                   state.line <= lastContentsLine) {
            const int topic = topicLines[state.line - firstContentsLine];
            state.line = static_cast<std::int16_t>(topic);
            state.top = static_cast<std::int16_t>(topic);
            state.row = 1;
        }
    }
}

}  // namespace

void ShowHelp() {
    const ScreenStateGuard guard;
    SetWindow(1, 1, 80, 25);
    const std::string path = FindHelpFile(helpFileName);
    HelpText help;
    help.count = path.empty() ? 0 : ReadLineFile(path.c_str(), help.lines, 0, constantsHelpSlots - 1);
    // Zero stands for no path or no lines, and a negative count is treated the same; the window
    // has not been drawn over yet, so nothing needs restoring.
    if (help.count <= 0) {
        ShowConstantsMessage(HelpOpenErrorText(helpFileName));
        return;
    }
    std::uint8_t saved[screenSaveBufferSize];
    SaveRect(mainWindow.x1, mainWindow.y1, mainWindow.x2, mainWindow.y2, saved);
    DrawHelpTitle();
    RunHelpViewer(help);
    RestoreRect(mainWindow.x1, mainWindow.y1, mainWindow.x2, mainWindow.y2, saved);
}
