// The printer test: the port's status byte is read once, then every 200 ms while a
// notice stands on the status row, until the printer is ready or a key is pressed.
#include "printer_check.h"

#include <cstdint>

#include "clock.h"
#include "cp437.h"
#include "printer.h"
#include "screen.h"

namespace {

constexpr auto kNotReady = "Drucker nicht in Ordnung!"_cp437;
constexpr int kRetryMilliseconds = 200;

// The two readings of the status byte: the first look accepts a time-out bit, the
// retries do not.
bool FirstLookReady(std::uint8_t status) {
    return (status & PrinterStatusBit::IoError) == 0 && (status & PrinterStatusBit::Selected) != 0 &&
           status != (PrinterStatusBit::Selected | PrinterStatusBit::OutOfPaper);
}
bool RetryReady(std::uint8_t status) {
    return FirstLookReady(status) && (status & PrinterStatusBit::TimeOut) == 0;
}

}  // namespace

int PrinterCheck(int left, int row, int right, int port) {
    if (FirstLookReady(ReadPrinterStatus(port))) {
        return PrinterCheckResult::Ready;
    }
    for (;;) {
        if (RetryReady(ReadPrinterStatus(port))) {
            return PrinterCheckResult::Ready;
        }
        ClearRect(left, row, right, row);
        PutString((left + right - static_cast<int>(kNotReady.size)) / 2, row, kNotReady);
        PollBreak();
        if (KeyPressed()) {
            WaitKeyAscii();
            return PrinterCheckResult::GaveUp;
        }
        Delay(kRetryMilliseconds);
    }
}
