// What both programs show and do while they print: the printer test, which waits
// for the port to be ready and lets the user give up, the status row with its two
// highlighted key names, and the keys that halt or end printing. Positions are
// 1-based, window-relative.
#pragma once

#include <string_view>

// Results of PrinterCheck.
namespace PrinterCheckResult {
inline constexpr int Ready = 0;
inline constexpr int GaveUp = 1;  // a key was pressed while the printer was not ready
}  // namespace PrinterCheckResult

// Waits for the printer of the port (0-2) to be ready, showing "Drucker nicht in
// Ordnung!" on the row meanwhile. 0 ready, 1 the user gave up with a key.
// noticeShown, when given, tells whether the notice was drawn over the row.
int PrinterCheck(int left, int row, int right, int port, bool* noticeShown = nullptr);

// Ends the printout: the rest of the bytes go out, then a piped command is waited
// for while breaks and end signals are served. Should the command still run after
// the writer's wait, "Drucker nicht in Ordnung!" stands on the row and a key gives
// the printout up, ending the command. A printout that failed is given up at once.
// True when every byte reached the printer and the command ended well.
bool FinishPrintout(int left, int row, int right);

// The pieces of the status row while printing: the progress word at the left, the
// key that halts at left + 12 and the key that ends at left + 31, each key name in
// the highlight colours and followed by its text.
struct PrintStatusTexts {
    std::string_view printing;
    std::string_view haltKey;
    std::string_view halt;
    std::string_view endKey;
    std::string_view end;
};

// The spreadsheet's status row: "Drucken... [RETURN: Halt/Fort, ESC:: Ende]".
extern const PrintStatusTexts sheetPrintStatus;

void DrawPrintStatus(int left, int row, const PrintStatusTexts& texts, int highlightForeground,
                     int highlightBackground);

// Between two printed lines: when a key is waiting, Esc ends printing (false) and any
// other code halts it until the next one, which is read and discarded. readKey reads
// one code the way the calling program reads its keys.
bool PrintGoesOn(int (*readKey)());
