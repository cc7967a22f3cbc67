// The printer test both programs make before they print: waits for the port to be
// ready and lets the user give up. Positions are 1-based, window-relative.
#pragma once

// Results of PrinterCheck.
namespace PrinterCheckResult {
inline constexpr int Ready = 0;
inline constexpr int GaveUp = 1;  // a key was pressed while the printer was not ready
}  // namespace PrinterCheckResult

// Waits for the printer of the port (0-2) to be ready, showing "Drucker nicht in
// Ordnung!" on the row meanwhile. 0 ready, 1 the user gave up with a key.
int PrinterCheck(int left, int row, int right, int port);
