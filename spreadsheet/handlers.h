// The spreadsheet's handlers for the events that can interrupt it anywhere: a
// device error inside a file or printer operation, the break key, an abnormal end
// (SIGTERM, SIGHUP, SIGABRT) and floating-point errors. They talk to the user on
// the sheet's message line and leave through the recovery points: LoopRestart
// and ExitPointReturn (recovery_points.h), FormulaAbort (evaluator.h).
#pragma once

#include <csignal>
#include <string>
#include <string_view>

// The device-error text is at most a drive prefix and the longest error text.
inline constexpr std::size_t deviceMessageCapacity = 48;
// The host path of a rescue after a fault, prepared beforehand.
inline constexpr std::size_t faultRescuePathCapacity = 4096;

struct HandlerState {
    char deviceMessage[deviceMessageCapacity] = {};  // the last device-error text, code page 437
    bool breakArmed = true;                          // false while the break question is open
    int abnormalEndRunning = 0;                      // the signal whose end is being handled at a safe point
    // Set in signal context by AbnormalEndHandler, acted on at the next safe point.
    volatile std::sig_atomic_t abnormalEndPending = 0;
    // Set with it when the end asks nothing: a modified sheet goes to a rescue file.
    volatile std::sig_atomic_t endWithoutAsking = 0;
    bool rescueRunning = false;  // the rescue before such an end is being written
    std::string rescuePath;      // DOS name of the rescue file written, empty: none
    // Where a rescue after a fault goes, ready before it is needed because nothing
    // may be allocated then: the host path of RETT0000.TAB beside the sheet, whose
    // four digits are filled in, and the sheet path it was made for.
    char faultRescuePath[faultRescuePathCapacity] = {};
    std::size_t faultRescueDigits = 0;
    std::string faultRescueSheet;
    bool faultRescueReady = false;
};
extern HandlerState handlers;
void ResetHandlers();

// Installs the four handlers. `leaveSheet` is the program's save question before
// the break dialog or an abnormal end leaves: 1 the program may end, 0 it stays; a
// failed save throws LoopRestart. ResetHandlers keeps it.
void InstallHandlers(int (*leaveSheet)());

// The message for a DOS critical error: the drive prefix of the two lowest bits of
// the drive number and the code's text; the out-of-paper text stands alone.
std::string DeviceErrorMessage(int drive, int code);

// The device-error hook: shows the message and returns (the platform has raised
// DeviceErrorFlag), so that the failing operation reports its failure. Without a
// terminal (after a hang-up) it shows nothing, as nobody could answer the message.
void DeviceErrorHook(int drive, int code);

// The break dialog, run at a safe point when the break key was pressed. Going on
// redraws the sheet and throws LoopRestart; leaving throws ExitPointReturn once
// the save question allows it; when leaving is refused the interrupted operation goes on.
// A pending abnormal end is handled here instead.
void BreakHandler();

// Installed as the abnormal-end hook; runs in signal context after the terminal
// was given back, so it only records the signal and asks for the safe point.
// A first SIGTERM asks there; a hang-up, any other signal to end and a second
// SIGTERM while the first is handled end without a question, a modified sheet
// written to a rescue file first (an unmodified one ends at once). They override
// an open dialog.
bool AbnormalEndHandler(int signalNumber);

// The abnormal end at the safe point. After a first SIGTERM: "Unnormaler
// Programmabbruch!", the leave question, then the exit point. When nothing may be
// asked: a modified sheet is written to the rescue file, then the exit point.
void EndAbnormally(int signalNumber);

// A rescue file name in the directory given (a DOS path prefix ending in "\" or
// ":", or empty for the current directory): RETTnnnn.TAB, nnnn from the process
// id, counting on while that name is taken by any entry (a file, a directory, a
// link). Empty when every number is taken.
std::string RescueFileName(std::string_view directory, long pid);

// Writes the whole sheet to a rescue file beside the sheet, or in the current
// directory when that fails. True when written; handlers.rescuePath names it.
bool WriteRescueFile();

// Makes the place of a rescue after a fault ready for the present sheet path; the
// main loop calls it before each command.
void PrepareFaultRescue();

// The rescue when the program cannot go on (a fault, memory exhausted): a modified
// sheet is written as RETTnnnn.TAB beside the sheet, or in the current directory,
// with plain system calls and no allocation; the name is only created where no
// entry has it. The break is no longer heard. Safe in signal context. True when
// written.
bool WriteFaultRescueFile();

// Installed as the fault hook: the rescue above.
void RescueAfterFault(int signalNumber);
