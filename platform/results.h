// The small-integer results that operations of every layer share, one family per
// kind of question the caller asks. The values are fixed: callers and files rely on
// them. A module with results of its own names them in its header (SheetFileResult,
// CopyResult ...), and an error number is an ErrorNumber (formula/messages.h).
#pragma once

// Whether an operation did what it was asked: stored, saved, found, replaced ...
namespace Completion {
inline constexpr int Done = 1;
inline constexpr int NotDone = 0;
}  // namespace Completion

// How the user left the line editor or a menu.
namespace LeftWith {
inline constexpr int Esc = 0;
inline constexpr int Enter = 1;
inline constexpr int Tab = 2;
}  // namespace LeftWith

// The answer to a yes/no question.
namespace Answer {
inline constexpr int Yes = 1;
inline constexpr int No = 0;
inline constexpr int Cancel = -1;  // Esc
}  // namespace Answer
