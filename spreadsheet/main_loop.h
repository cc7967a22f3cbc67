// The spreadsheet's main program: the set-up of sheet and screen, the main loop
// that waits in the sheet window and dispatches the menu bar's commands, the
// turning of a typed entry into a cell, and the question on leaving.
#pragma once

#include <array>

#include "sheet/sheet.h"
#include "spreadsheet/recovery_points.h"

// The entry buffer holds what the reference check can make of a typed entry.
inline constexpr std::size_t entryCapacity = 350;

struct MainLoopState {
    std::array<char, entryCapacity> entry{};  // typed or edited text, zero-terminated
    bool formulaEdit = false;                 // F6 loaded a formula into the entry
};
extern MainLoopState mainLoop;
void ResetMainLoop();

// Runs the spreadsheet until leaving is confirmed.
void RunSheet();

// Asks to save a changed sheet. 1: the program may end; 0: it stays. A failed save
// returns to the loop restart point.
int LeaveSheet();

// One pass of the main loop: draws as needed, waits for a key and handles it; a
// command that runs out of memory is dropped with "Unzurechender Speicher!".
// Returns false when the loop ends (leaving was confirmed). Used by RunSheet and
// by tests that drive the loop with a key script.
bool MainLoopStep();

// The set-up steps that run again on every return to the loop restart point.
void SetUpLoop();
