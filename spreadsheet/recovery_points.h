// The two places the spreadsheet returns to when an operation cannot go on: the
// loop restart point of the main loop and the exit point of the program entry.
// The break and abnormal-end handlers throw to them, as do the main loop and the
// entry themselves.
#pragma once

// Thrown to the loop restart point: the set-up of layout, number format and search
// options runs again, then the loop (the break dialog going on, a failed save on
// leaving).
struct LoopRestart {};

// Thrown to the exit point: the break dialog (the user chose to leave) and the
// abnormal end return here; the exit path follows.
struct ExitPointReturn {
    int code = 2;
};
