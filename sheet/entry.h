// Program entry of the spreadsheet: the switch check, the exit point and the way
// back to the host (ending, or replacing the program by the host).
#pragma once

#include <string>

// Thrown to the exit point: the break dialog (the user chose to leave) and the
// abnormal end return here; the exit path follows.
struct ExitPointReturn {
    int code = 2;
};

// The switch the host started the spreadsheet with: "/c" or "/t".
struct EntryState {
    std::string hostSwitch;
};
extern EntryState entryState;
void ResetEntryState();

// The whole program: returns the exit status. With "/t" a successful return to the
// host does not come back.
int SheetEntry(int argc, char** argv);
