// The constants program as a whole: its command line, the library screen with its
// add and remove dialogs, and the end of the program. Positions are 1-based screen
// positions; the whole screen is the output window.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "constants_window.h"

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
