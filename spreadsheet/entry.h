// Program entry of the spreadsheet: the switch check, the exit point and the way
// back to the host (ending, or replacing the program by the host).
#pragma once

#include <string>

#include "spreadsheet/recovery_points.h"

// The switch the host started the spreadsheet with: "/c" or "/t".
struct EntryState {
    std::string hostSwitch;
};
extern EntryState entryState;
void ResetEntryState();

// The whole program: returns the exit status. With "/t" a successful return to the
// host does not come back.
int SheetEntry(int argc, char** argv);
