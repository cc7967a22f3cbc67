// The terminal back end of the console: presents the 80 x 25 grid on a real
// terminal (raw mode, diff against what was shown, one write per presentation)
// and reads keys through the key decoder. Terminal rows and columns are 1-based
// in the escape sequences, the grid's are 0-based.
#pragma once

#include <cstdint>
#include <string>

#include "platform/terminal_output.h"

// Makes the terminal on stdin / stdout the console: raw mode, signal handlers,
// restore at exit. False (nothing changed) when either is not a terminal.
bool InstallTerminalConsole();

// The same on given descriptors (a pseudo-terminal in tests and measurements).
bool InstallTerminalConsoleOn(int inFd, int outFd);

// Gives the terminal back: attributes reset, cursor visible and below the grid,
// cooked mode. Idempotent and async-signal-safe; does not present.
void RestoreTerminalConsole();

// Takes the terminal again after RestoreTerminalConsole (after running a child
// program, or when replacing the program failed) and redraws everything.
void ResumeTerminalConsole();

// True while the terminal back end holds the terminal in raw mode.
bool TerminalConsoleActive();

// Something else wrote to the terminal: the next presentation redraws all.
void InvalidateTerminalScreen();

// Writes ESC [2J ESC [H to standard output and flushes it: the screen cleared and
// the cursor homed, as the PC's console did.
void ClearTerminalScreen();

// What the presentations cost, for measurements and tests.
struct TerminalOutputStats {
    long presentations = 0;  // presentations that sent anything
    long writes = 0;         // write() calls they needed
    long bytes = 0;          // bytes they sent
    long lastBytes = 0;      // bytes of the last one that sent anything
};
extern TerminalOutputStats terminalOutputStats;
