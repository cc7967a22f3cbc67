// The program window, hand-over settings and colours of the constants program, and
// the rows every one of its screens draws. Positions are 1-based screen positions.
#include "constants/constants_window.h"

#include <cstdio>
#include <string>

#include "constants_store/library_store.h"
#include "platform/cp437.h"
#include "toolkit/message_line.h"
#include "toolkit/screen.h"

// Holds the window corners, hand-over settings and colours as shared globals, and paints the rows
// around the window from them. Start-up code fills the three globals, and the drawing functions
// read them afresh at each call, so a change shows only at the next draw. Each row painter works
// under a ScreenStateGuard, lays a fill character over the full width and then writes its texts on
// top.
MainWindow mainWindow;
HandOverSettings handOverSettings;
ConstantsColors constantsColors;

namespace {

constexpr auto helpRowFill = "▒"_cp437;
constexpr auto infoKeyText = "F1[INFO]"_cp437;

}  // namespace

void ResetConstantsWindow() {
    mainWindow = MainWindow{};
    handOverSettings = HandOverSettings{};
    constantsColors = ConstantsColors{};
}

std::string TwoDigits(int number) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", number);
    return text;
}

int SetColorPair(ColorPair pair) { return SetColors(pair.foreground, pair.background); }

// Integer halves throughout: a text of 13 characters between columns 3 and 78 has its middle at 40
// and starts at 40 - 6 = 34.
int CentredColumn(int a, int b, int length) {
    const int middle = (a + b) / 2;
    return middle <= 1 ? 0 : middle - length / 2;
}

void DrawHelpRow(std::string_view text) {
    const ScreenStateGuard guard;
    SetColorPair(constantsColors.statusColors);
    for (int column = mainWindow.x1; column <= mainWindow.x2; ++column) {
        PutString(column, mainWindow.y2, helpRowFill);
    }
    PutString(CentredColumn(mainWindow.x1, mainWindow.x2, int(text.size())), mainWindow.y2, text);
}

void DrawTitleRow(int library) {
    const ScreenStateGuard guard;
    SetColorPair(constantsColors.windowColors);
    // One row above the window, which is why y1 must be at least 2.
    const int row = mainWindow.y1 - 1;
    for (int column = mainWindow.x1; column <= mainWindow.x2; ++column) {
        PutString(column, row, titleFill);
    }
    PutString(mainWindow.x1, row, infoKeyText);
    const std::string title = "LIB[" + TwoDigits(library + 1) + "]" + std::string(titleFill) + "[" +
                              libraryStore.libraries[library].name + "]";
    PutString(CentredColumn(mainWindow.x1, mainWindow.x2, int(title.size())), row, title);
}

void ShowConstantsMessage(std::string_view text) {
    MessageLine(mainWindow.x1, mainWindow.y2, mainWindow.x2, text, MessageMode::Acknowledge);
}
