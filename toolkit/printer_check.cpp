// The printer test: the port's status byte is read once, then every 200 ms while a
// notice stands on the status row, until the printer is ready or a key is pressed.
// Also the status row and the keys while printing, the same in both programs.
#include "toolkit/printer_check.h"

#include <array>
#include <cstdint>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/outside_file.h"
#include "platform/printer.h"
#include "toolkit/screen.h"

namespace {

constexpr auto kNotReady = "Drucker nicht in Ordnung!"_cp437;
constexpr auto kStatusPrinting = "Drucken... ["_cp437;
constexpr auto kStatusReturn = "RETURN"_cp437;
constexpr auto kStatusHalt = ": Halt/Fort,"_cp437;
constexpr auto kStatusEsc = "ESC:"_cp437;
constexpr auto kStatusEnd = ": Ende]"_cp437;

constexpr int kRetryMilliseconds = 200;
// Steps of the wait for a piped command at the end of a printout.
constexpr int kCommandLookMilliseconds = 20;
constexpr int kStatusHaltColumn = 12;
constexpr int kStatusEndColumn = 31;

// The two readings of the status byte: the first look accepts a time-out bit, the
// retries do not.
bool FirstLookReady(std::uint8_t status) {
    return (status & PrinterStatusBit::IoError) == 0 && (status & PrinterStatusBit::Selected) != 0 &&
           status != (PrinterStatusBit::Selected | PrinterStatusBit::OutOfPaper);
}
bool RetryReady(std::uint8_t status) {
    return FirstLookReady(status) && (status & PrinterStatusBit::TimeOut) == 0;
}

void ShowNotReady(int left, int row, int right) {
    ClearRect(left, row, right, row);
    PutString((left + right - static_cast<int>(kNotReady.size)) / 2, row, kNotReady);
}

// A key while the printer is not ready gives up; it is read and dropped.
bool GivenUp() {
    if (!KeyPressed()) {
        return false;
    }
    WaitKeyAscii();
    return true;
}

}  // namespace

const PrintStatusTexts sheetPrintStatus = {
    .printing = kStatusPrinting,
    .haltKey = kStatusReturn,
    .halt = kStatusHalt,
    .endKey = kStatusEsc,
    .end = kStatusEnd,
};

int PrinterCheck(int left, int row, int right, int port, bool* noticeShown) {
    if (noticeShown != nullptr) {
        *noticeShown = false;
    }
    if (FirstLookReady(ReadPrinterStatus(port))) {
        return PrinterCheckResult::Ready;
    }
    FlushPrinter();  // the printout halts here: what is printed so far goes out
    for (;;) {
        if (RetryReady(ReadPrinterStatus(port))) {
            return PrinterCheckResult::Ready;
        }
        ShowNotReady(left, row, right);
        if (noticeShown != nullptr) {
            *noticeShown = true;
        }
        PollBreak();
        if (GivenUp()) {
            return PrinterCheckResult::GaveUp;
        }
        Delay(kRetryMilliseconds);
    }
}

bool FinishPrintout(int left, int row, int right) {
    if (!ClosePrintoutStream()) {
        AbandonPrintout();
        return false;
    }
    const std::int64_t start = MonotonicMs();
    std::array<std::uint8_t, SaveBufferSize(screenColumns, 1)> saved{};
    bool noticeShown = false;
    while (!PrinterCommandEnded(kCommandLookMilliseconds)) {
        PollBreak();
        if (!noticeShown && MonotonicMs() - start >= outsideWriteWaitMilliseconds) {
            SaveRect(left, row, right, row, saved);
            ShowNotReady(left, row, right);
            noticeShown = true;
        }
        if (noticeShown && GivenUp()) {
            AbandonPrintout();
            RestoreRect(left, row, right, row, saved);
            return false;
        }
    }
    if (noticeShown) {
        RestoreRect(left, row, right, row, saved);
    }
    return EndPrintout();
}

void DrawPrintStatus(int left, int row, const PrintStatusTexts& texts, int highlightForeground,
                     int highlightBackground) {
    PutString(left, row, texts.printing);
    PutColoredString(left + kStatusHaltColumn, row, highlightForeground, highlightBackground, texts.haltKey);
    PutStringAtCursor(texts.halt);
    PutColoredString(left + kStatusEndColumn, row, highlightForeground, highlightBackground, texts.endKey);
    PutStringAtCursor(texts.end);
}

bool PrintGoesOn(int (*readKey)()) {
    if (!KeyPressed()) {
        return true;
    }
    if (readKey() == KeyChar::Esc) {
        return false;
    }
    FlushPrinter();  // halted: what is printed so far goes out
    readKey();
    return true;
}
