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
// EndPrintout, so a spooler gets exactly one job per printout.
struct PrinterState {
    bool open = false;
    bool failed = false;  // a write or the opening failed during this printout
    int fd = -1;          // file, or the write end of the pipe
    pid_t child = -1;     // the piped command
    struct sigaction oldPipeAction {};
};
extern PrinterState printer;
void ResetPrinter();  // ends an open printout first

// Status byte of port 0-2 (LPT1-LPT3). A port whose LPTn variable names a device or
// file reports that path's writability; an unnamed port is ready when the PRN
// destination is usable. A failed printout makes every port report an I/O error,
// so the printer test holds the printout instead of losing text.
std::uint8_t ReadPrinterStatus(int port);

// Tests put their own status source here; ResetPrinter restores the real one.
extern std::uint8_t (*printerStatusSource)(int port);

// Sends bytes unchanged to the printout, opening it first if needed. False when the
// bytes could not be delivered (the printout is then marked failed).
bool PrinterWrite(std::string_view bytes);

// Closes the printout: waits for a piped command to finish. Returns true when every
// byte reached the destination (also when nothing was printed), false otherwise.
bool EndPrintout();
