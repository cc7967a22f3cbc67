// The spreadsheet's numbered messages: every error number by name, ErrorText with
// the text of each, and FormulaAbort, which carries a number out of a calculation.
//
// How a failure reaches the screen (the same paragraph stands in the README's "Layout"):
// - Return codes: an operation returns a small integer, named in platform/results.h
//   (Completion::Done/NotDone, LeftWith::Esc/Enter/Tab, Answer::Yes/No/Cancel)
//   or in its own header (SheetFileResult, CopyResult ...), and an error number is an
//   ErrorNumber; callers compare against the names, never bare digits. The caller that
//   owns the screen shows the message (ErrorText(n) for an error number) and goes on.
// - Exceptions, each caught only at its recovery point: FormulaAbort ends a
//   calculation wherever it is (the main loop's evaluation point shows its text; the
//   recalculation keeps the cell); LoopRestart (the break dialog going on, a failed
//   save on leaving) goes back to the main loop's set-up, and ExitPointReturn (the
//   break dialog leaving, the abnormal end) to the program entry
//   (spreadsheet/recovery_points.h).
// - The device-error flag: a file or printer error that DOS sent to its critical-error
//   handler is shown at once by the installed hook, and platform/dos_names raises
//   DeviceErrorFlag; the file command that finds it raised gives up without a message
//   of its own and takes it down (ClearDeviceErrorFlag). Nothing else writes it.
// - Signal flags: the break key and the signals only set a pending flag (breakPending
//   in platform/console.h, abnormalEndSignal, resizePending, continuePending in
//   platform/signals.h); key reads and long loops act on it at safe points, where the
//   break dialog runs, the screen is drawn again or the rescue file is written.
#pragma once

#include <string_view>

// Error numbers: each indexes ErrorText. 0 means no error and is never shown.
namespace ErrorNumber {
inline constexpr int None = 0;
inline constexpr int OutOfRange = 2;
inline constexpr int DivideByZero = 3;
inline constexpr int Logarithm = 4;
inline constexpr int SquareRoot = 5;
inline constexpr int Trigonometric = 6;
inline constexpr int Parenthesis = 7;
inline constexpr int RightParenMissing = 8;
inline constexpr int LeftParenMissing = 9;
inline constexpr int BadCharacter = 10;
inline constexpr int Syntax = 11;
inline constexpr int TooManyGroups = 12;
inline constexpr int BitOperand = 13;  // its text is empty
inline constexpr int FloatingPoint = 18;
inline constexpr int WidthAtMinimum = 24;
inline constexpr int OutOfMemory = 25;
inline constexpr int TooManyVariables = 26;  // the texts from here to Printer are never raised
inline constexpr int LoopEnded = 27;
inline constexpr int Constant = 28;
inline constexpr int FileOpen = 29;
inline constexpr int CommandSyntax = 30;
inline constexpr int NoData = 31;
inline constexpr int Pole = 32;
inline constexpr int TextTooLong = 33;
inline constexpr int IntegerRange = 34;
inline constexpr int Printer = 35;
}  // namespace ErrorNumber

inline constexpr int errorTextCount = 36;

// Ends the calculation in progress; caught by whoever started it (the typed-input
// evaluation point, the recalculation). number is an ErrorNumber.
struct FormulaAbort {
    int number;
};

// The message of error n (code page 437, possibly empty); 0 <= n <= 35, any other
// number gives an empty text.
std::string_view ErrorText(int n);
