// The console: the in-memory 80 x 25 grid of character and attribute bytes that is
// the screen's authority, and the back end that presents it and delivers keys.
// Grid positions here are 0-based absolute screen positions.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/keys.h"

inline constexpr int screenColumns = 80;
inline constexpr int screenRows = 25;

struct ScreenCell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 7;
};

struct ConsoleGrid {
    ScreenCell cells[screenRows][screenColumns];
    int cursorColumn = 0;           // 0-based
    int cursorRow = 0;              // 0-based
    std::uint8_t cursorStart = 11;  // scan lines; start 32 hides the cursor
    std::uint8_t cursorEnd = 12;
    // Set when a cell gets another character or attribute; the terminal back end
    // clears it when it has presented the grid.
    bool cellsChanged = true;
};

// The program-wide grid. Writes outside 80 x 25 are dropped by the accessors.
extern ConsoleGrid consoleGrid;
void ResetConsoleGrid();
void PutGridCell(int column, int row, std::uint8_t ch, std::uint8_t attr);
ScreenCell GetGridCell(int column, int row);

// Break event: Ctrl+C (and SIGINT) set this flag instead of delivering a key; the
// toolkit's key reading acts on it at the next read.
extern volatile std::sig_atomic_t breakPending;

// A console back end, chosen at start-up. Plain function pointers: the terminal
// back end and the test back end fill them.
struct ConsoleBackEnd {
    int (*displayMode)();  // 3 colour, 7 monochrome
    void (*present)();     // send what changed in the grid
    PcKey (*readKey)();    // blocks; {0, 0} when interrupted (see breakPending)
    bool (*keyPressed)();
    void (*beep)();
    void (*shutDown)();  // restore the terminal; idempotent
};

// The active back end; starts as the test back end with an empty script.
extern ConsoleBackEnd console;

// Installs the test back end: keys come from the script of PC key codes as
// ReadKey returns them (0 then a scan code for extended keys). Reading past the
// end throws KeyScriptExhausted, so a routine asking for too many keys fails.
// testBreakKey in the script raises the break event (readKey gives {0, 0}).
struct KeyScriptExhausted {};
inline constexpr int testBreakKey = -3;
void InstallTestConsole(std::vector<int> script = {}, int displayMode = 3);
void AppendTestKeys(const std::vector<int>& keys);
int TestKeysLeft();
int TestBeepCount();

// Presents the grid when the back end is a terminal; used before blocking and at exit.
void PresentConsole();

// Writes the grid as 4000 bytes (character, attribute per cell, row after row) to
// the file named by MORVEL_SCREEN, if set. Returns false when writing failed.
bool DumpScreenIfRequested();

// Ends the console at the program's end: the last screen is presented and written
// where MORVEL_SCREEN asks, then the terminal is given back.
void CloseConsole();

// Grid row as UTF-8, for tests and dumps.
std::string GridRowUtf8(int row);
