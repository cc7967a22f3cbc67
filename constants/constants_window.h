// What every screen of the constants program shares: the program window the host
// chose, the hand-over settings, the colours, and the title, help and message rows.
// Positions are 1-based screen positions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cp437.h"

// The program window the host chose; every screen is placed relative to it.
struct MainWindow {
    int x1 = 3;
    int y1 = 2;
    int x2 = 78;
    int y2 = 24;
};
extern MainWindow mainWindow;

// Where the taken entries go at the end, and how many the user may take.
struct HandOverSettings {
    int column = 0;  // screen column of the first character
    int row = 0;     // screen row of the first taken entry
    std::uint8_t endMark = 0;
    std::int16_t takeLimit = 0;
    bool hostMode = false;  // all ten arguments were given
};
extern HandOverSettings handOverSettings;

struct ColorPair {
    std::uint8_t foreground;
    std::uint8_t background;
};

struct ConstantsColors {
    ColorPair windowColors{0, 15};
    ColorPair statusColors{0, 15};
    ColorPair libraryListColors{0, 11};
    ColorPair keyBoxColors{15, 1};
    ColorPair entryListColors{14, 1};
    ColorPair currentEntryColors{4, 11};
    ColorPair editLineColors{0, 15};
    ColorPair titleColors{14, 0};
    ColorPair highlightColors{15, 4};  // the chosen library
};
extern ConstantsColors constantsColors;

// Window, hand-over settings and colours back to start-up.
void ResetConstantsWindow();

// The fill of the title row.
inline constexpr auto titleFill = "═"_cp437;

// Sets a colour pair as the current attribute; returns the attribute before.
int SetColorPair(ColorPair pair);
// The help row Y2: "▒" from X1 to X2 in the status colours, the text centred on it.
void DrawHelpRow(std::string_view text);
// The title row Y1 - 1: "═", "F1[INFO]" and the library's number and name.
void DrawTitleRow(int library);
// Start column of a text centred between columns a and b.
int CentredColumn(int a, int b, int length);
// A message on the message row (acknowledge form).
void ShowConstantsMessage(std::string_view text);
// A library number as two digits: 01 ... 99.
std::string TwoDigits(int number);
