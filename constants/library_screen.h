// The constants program as a whole: its command line, the library screen with its
// add and remove dialogs, and the end of the program. Positions are 1-based screen
// positions; the whole screen is the output window.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "constants/constants_window.h"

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
// Saves a changed store at the end. Over a data file that was not read whole, or
// that another program changed since, it asks first: J writes over it, N writes
// the store to a rescue file beside it and keeps the other version, Esc stays.
// A failed save is reported ("Fehler bei Daten-Datei-Öffnen!") and the store goes
// to a rescue file instead. False when the program stays on the library screen:
// Esc, or no file could be written (the user may free space and end again).
bool SaveStoreAtEnd();
// Hands the taken entries over (the store saved before); returns the exit code.
int EndConstants();

// Exit code of an end by a hang-up or an end signal.
inline constexpr int abnormalEndExitCode = 2;

// Installed as the abnormal-end hook: with a changed store, a hang-up or an end
// signal ends at the next key read, after the store was saved as the end would
// save it, or (where that would ask, or fails) to a rescue file. An unchanged store
// ends at once.
bool ConstantsEndHook(int signalNumber);
// The whole run on the installed console; args without the program name.
int RunConstantsProgram(std::span<const std::string_view> args);
