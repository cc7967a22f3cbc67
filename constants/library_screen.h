// The constants program as a whole: its command line, window and colours, the
// library screen with its add and remove dialogs, and the end of the program.
// Positions are 1-based screen positions; the whole screen is the output window.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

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

// The library menu's choice, kept between its runs.
struct LibraryScreenState {
    std::int16_t choice = 0;
};
extern LibraryScreenState libraryScreenState;

// Window, hand-over settings, colours and the menu choice back to start-up.
void ResetLibraryScreen();

// Exit code of a refused start.
inline constexpr int refusedExitCode = 1;
// StartConstants: the program goes on.
inline constexpr int keepRunning = -1;

// True when the first argument (after the program name) is "mv" in any case.
bool IsHostCommandLine(std::span<const std::string_view> args);
// Reads the window and hand-over settings; values outside the screen are replaced.
void ReadCommandLine(std::span<const std::string_view> args);

// Start-up up to the first library screen: keepRunning, or the exit code when the
// program must end (refused command line, memory exhausted).
int StartConstants(std::span<const std::string_view> args);
// The library screen until Esc.
void RunLibraryScreen();
// Saves a changed store and hands the taken entries over; returns the exit code.
int EndConstants();
// The whole run on the installed console; args without the program name.
int RunConstantsProgram(std::span<const std::string_view> args);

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
