// The printer as the programs see it: one byte stream per printout (the PRN
// destination, a file appended to or a command the text is piped to) and the PC's
// status byte of the parallel ports LPT1-LPT3 (ports numbered 0-2).
#pragma once

#include <sys/types.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <string_view>

// Bits of the PC printer status byte.
namespace PrinterStatusBit {
inline constexpr std::uint8_t TimeOut = 0x01;
inline constexpr std::uint8_t IoError = 0x08;
inline constexpr std::uint8_t Selected = 0x10;
inline constexpr std::uint8_t OutOfPaper = 0x20;
inline constexpr std::uint8_t NotBusy = 0x80;
}  // namespace PrinterStatusBit

// What a port reports: selected and not busy, or an I/O error without selection.
inline constexpr std::uint8_t printerReadyStatus = PrinterStatusBit::NotBusy | PrinterStatusBit::Selected;
inline constexpr std::uint8_t printerNotReadyStatus = PrinterStatusBit::IoError;

inline constexpr int printerPorts = 3;

enum class PrinterTarget : std::uint8_t {
    None = 0,  // no printer: PRN unset and no lp on PATH, or PRN empty
    File = 1,  // PRN is a path; printouts are appended to it
    Pipe = 2,  // PRN is "|command"; each printout is piped to one run of it
};

struct PrinterDestination {
    PrinterTarget target = PrinterTarget::None;
    std::string where;  // the path, or the command line given to /bin/sh -c
};

// The destination PRN names now: a path, "|command", or when unset "|lp" if lp is
// on PATH.
PrinterDestination FindPrinterDestination();

// True when a printout to the destination could start: the file can be written or
// created, or the command's program exists and is executable.
bool PrinterDestinationUsable(const PrinterDestination& destination);

// The printout in progress. It opens with the first byte written and closes with
// EndPrintout or FinishPrintout, so a spooler gets exactly one job per printout.
// Bytes for a regular file or a command are gathered and sent in large writes; a
// device or FIFO gets each piece at once, so its status follows every item.
struct PrinterState {
    bool open = false;
    bool failed = false;    // a write or the opening failed during this printout
    bool buffered = false;  // bytes wait in `pending` until it fills or the printout ends
    int fd = -1;            // file, or the write end of the pipe
    pid_t child = -1;       // the guard of the piped command, leader of its process group
    bool childEnded = false;
    bool childSucceeded = false;
    std::string pending;
    // LPT1-LPT3 as they were when the printout opened (empty: not named).
    std::string portDevices[printerPorts];
    struct sigaction oldPipeAction {};
};
extern PrinterState printer;
void ResetPrinter();  // gives up an open printout first

// Status byte of port 0-2 (LPT1-LPT3). A port whose LPTn variable names a device or
// file reports that path's writability; an unnamed port is ready when the PRN
// destination is usable. A failed printout makes every port report an I/O error,
// so the printer test holds the printout instead of losing text.
std::uint8_t ReadPrinterStatus(int port);

// Tests put their own status source here; ResetPrinter restores the real one.
extern std::uint8_t (*printerStatusSource)(int port);

// Sends bytes unchanged to the printout, opening it first if needed. False when the
// bytes could not be delivered (the printout is then marked failed). A pipe or a
// FIFO that takes nothing for the writer's wait fails the printout.
bool PrinterWrite(std::string_view bytes);

// Sends the gathered bytes now (before the printout halts). False when they could
// not be delivered.
bool FlushPrinter();

// Sends what is gathered and closes the stream; a piped command goes on running
// until it has read its input. False when not every byte reached the destination.
bool ClosePrintoutStream();

// True once the piped command of a closed printout has ended, or there is none;
// waits up to `milliseconds` for it.
bool PrinterCommandEnded(int milliseconds);

// Closes the printout: waits, as long as it takes, for a piped command to finish.
// Returns true when every byte reached the destination (also when nothing was
// printed), false otherwise.
bool EndPrintout();

// Gives the printout up at once: a file keeps what was printed so far, a piped
// command's whole process group is ended. The printer is free afterwards.
void AbandonPrintout();

// Gives up the printout still open when a print routine is left by an exception.
// Should the program end instead, the command's guard ends its process group.
struct PrintoutGuard {
    PrintoutGuard() = default;
    PrintoutGuard(const PrintoutGuard&) = delete;
    PrintoutGuard& operator=(const PrintoutGuard&) = delete;
    ~PrintoutGuard() {
        if (printer.open) {
            AbandonPrintout();
        }
    }
};
