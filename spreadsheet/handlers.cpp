// The event handlers: device errors, the break key, the abnormal end and the
// floating-point state. Signals only leave a flag (platform/signals.cpp); the
// dialogs run at the safe points where the toolkit polls for a break.
#include "spreadsheet/handlers.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "platform/results.h"
#include "platform/signals.h"
#include "platform/terminal_console.h"
#include "sheet/sheet.h"
#include "sheet_file/sheet_file.h"
#include "sheet_view/bottom_area.h"
#include "sheet_view/navigation.h"
#include "spreadsheet/recovery_points.h"
#include "toolkit/message_line.h"
#include "toolkit/toolkit_profile.h"

HandlerState handlers;

namespace {

constexpr auto writeProtectedText = "nicht zu schreiben!"_cp437;
constexpr auto unknownUnitText = "Unbekanntes Gerät!"_cp437;
constexpr auto notReadyText = "nicht bereit!"_cp437;
constexpr auto unknownCommandText = "Unbekannter Fehler!"_cp437;
constexpr auto dataErrorText = "Redundanzfehler!"_cp437;
constexpr auto badLengthText = "Unbrauchbare Struktur-Länge!"_cp437;
constexpr auto seekErrorText = "Positionierungsfehler!"_cp437;
constexpr auto unknownMediaText = "Unbekannter Medientyp!"_cp437;
constexpr auto sectorNotFoundText = "Sektor nicht gefunden!"_cp437;
constexpr auto outOfPaperText = "Drucker-Papier-Ende!"_cp437;
constexpr auto writeFaultText = "Fehler beim Schreiben!"_cp437;
constexpr auto readFaultText = "Fehler beim Lesen!"_cp437;
// Indexed by the DOS critical-error code; any other code is a general failure.
constexpr std::string_view deviceErrorTexts[] = {
    writeProtectedText, unknownUnitText, notReadyText,   unknownCommandText,
    dataErrorText,      badLengthText,   seekErrorText,  unknownMediaText,
    sectorNotFoundText, outOfPaperText,  writeFaultText, readFaultText,
};
static_assert(std::size(deviceErrorTexts) == DeviceErrorCode::GeneralFailure);
constexpr auto generalFailureText = "Allgemeiner Fehler!"_cp437;
constexpr auto breakQuestionText = "Programm abbrechen"_cp437;
constexpr auto abnormalEndText = "Unnormaler Programmabbruch!"_cp437;
// Rescue files are DOS names (RETTnnnn.TAB) so that the file menu can load them.
constexpr std::string_view rescueStem = "RETT";
constexpr std::string_view rescueExtension = ".TAB";
// Numbered alternatives tried when a rescue name is taken.
constexpr int rescueNameTries = 10000;
// Names taken by someone else between the look and the creation, before giving up.
constexpr int rescueRaceTries = 8;

// The rescue name in the current directory, when the sheet's own place fails.
char currentDirectoryRescue[] = "RETT0000.TAB";
constexpr std::size_t rescueDigitsLength = 4;

constexpr int trappedFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// The program's save question, installed with the handlers; until then leaving
// is always allowed.
int LeaveAllowed() { return 1; }
int (*leaveSheetHook)() = LeaveAllowed;

// True once the program must end without a question: the terminal has hung up, or
// the program was told to end again while it asked. Nobody answers any more.
bool EndingWithoutAsking() { return handlers.endWithoutAsking != 0; }

// Writes a modified sheet to a rescue file and leaves through the exit point.
[[noreturn]] void RescueAndEnd() {
    handlers.rescueRunning = true;
    if (sheet.modified != 0) {
        WriteRescueFile();
    }
    throw ExitPointReturn{2};
}

// Arms the break handler again whichever way the dialog is left.
struct RearmBreak {
    RearmBreak() { handlers.breakArmed = false; }
    ~RearmBreak() { handlers.breakArmed = true; }
    RearmBreak(const RearmBreak&) = delete;
    RearmBreak& operator=(const RearmBreak&) = delete;
};

// The sheet path up to its last "\" or drive colon: the rescue file goes there.
std::string_view SheetDirectory(std::string_view sheetPath) {
    const std::size_t end = sheetPath.find_last_of("\\:");
    return end == std::string_view::npos ? std::string_view{} : sheetPath.substr(0, end + 1);
}

// The rescue file is created only where no entry has its name, so that a name
// taken between the look and the creation is never written over: that name is
// then passed over like any other taken one.
bool WriteRescueIn(std::string_view directory) {
    const int last = LastUsedIndex();
    for (int attempt = 0; attempt < rescueRaceTries; ++attempt) {
        const std::string name = RescueFileName(directory, static_cast<long>(getpid()));
        if (name.empty()) {
            return false;
        }
        ClearDeviceErrorFlag();
        const bool written = WriteSheetFile(name, 0, last, SaveMode::CreateNew) == SheetFileResult::Done;
        ClearDeviceErrorFlag();
        if (written) {
            handlers.rescuePath = name;
            return true;
        }
        if (!DosNameTaken(name)) {
            return false;  // failed for another reason than the name
        }
    }
    return false;
}

// Creates path with the first free number from the process id on, its digits at
// `digits`, and writes the whole sheet into it; plain system calls only, and the
// save buffer on the stack. A file left incomplete is removed again.
bool WriteRescueWithoutAllocation(char* path, std::size_t digits) {
    int fd = -1;
    long number = static_cast<long>(getpid());
    for (int n = 0; n < rescueNameTries && fd < 0; ++n, ++number) {
        long value = number % rescueNameTries;
        for (std::size_t i = rescueDigitsLength; i > 0; --i, value /= 10) {
            path[digits + i - 1] = static_cast<char>('0' + value % 10);
        }
        fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            return false;
        }
    }
    if (fd < 0) {
        return false;
    }
    SaveBuffer out{.fd = fd};
    const int last = LastUsedIndex();
    EncodeSheetBlock(0, last, out);
    const bool written = out.Flush() && fsync(fd) == 0;
    if (close(fd) != 0 || !written) {
        unlink(path);
        return false;
    }
    return true;
}

}  // namespace

void ResetHandlers() { handlers = HandlerState{}; }

void InstallHandlers(int (*leaveSheet)()) {
    handlers.breakArmed = true;
    leaveSheetHook = leaveSheet;
    deviceErrorHandler = DeviceErrorHook;
    toolkitProfile.breakHook = BreakHandler;
    SetAbnormalEndHook(AbnormalEndHandler);
    SetFaultHook(RescueAfterFault);
    // Floating-point errors are found by testing these flags after each step of
    // the arithmetic (evaluator.cpp); they start clear and never trap.
    std::feclearexcept(trappedFlags);
}

std::string DeviceErrorMessage(int drive, int code) {
    if (code == DeviceErrorCode::OutOfPaper) {
        return std::string(outOfPaperText.view());
    }
    const bool known = code >= 0 && code < static_cast<int>(std::size(deviceErrorTexts));
    std::string message = "Lw:[A], ";
    message[4] = static_cast<char>('A' + (drive & 3));
    message += known ? deviceErrorTexts[code] : generalFailureText;
    return message;
}

void DeviceErrorHook(int drive, int code) {
    const std::string message = DeviceErrorMessage(drive, code);
    const std::size_t length = std::min(message.size(), deviceMessageCapacity - 1);
    std::memcpy(handlers.deviceMessage, message.data(), length);
    handlers.deviceMessage[length] = '\0';
    if (!EndingWithoutAsking()) {
        ShowMessage({handlers.deviceMessage, length}, MessageMode::Acknowledge);
    }
}

void BreakHandler() {
    if (EndingWithoutAsking()) {
        // This takes over from an abnormal-end dialog that is still open.
        if (!handlers.rescueRunning) {
            RescueAndEnd();
        }
        return;
    }
    const int pending = handlers.abnormalEndPending;
    if (pending != 0) {
        if (pending != handlers.abnormalEndRunning) {
            EndAbnormally(pending);
        }
        return;
    }
    if (!handlers.breakArmed) {
        return;  // a break while the question is open
    }
    const RearmBreak rearm;
    if (ShowMessage(breakQuestionText, MessageMode::Question) != Answer::Yes) {
        RequestRedraw();
        throw LoopRestart{};
    }
    if (leaveSheetHook() == Completion::Done) {
        throw ExitPointReturn{2};
    }
    // Leaving refused: the interrupted operation goes on.
}

bool AbnormalEndHandler(int signalNumber) {
    if (EndingWithoutAsking()) {
        return true;  // the rescue is on its way
    }
    if (signalNumber == SIGTERM && handlers.abnormalEndPending == 0) {
        // The notice and the leave question follow at the safe point; breakPending
        // wakes a waiting key read.
        handlers.abnormalEndPending = signalNumber;
        breakPending = 1;
        return true;
    }
    // A hang-up, a second SIGTERM while the first is handled, or another signal to end.
    if (sheet.modified == 0) {
        return false;  // nothing to rescue
    }
    handlers.abnormalEndPending = signalNumber;
    handlers.endWithoutAsking = 1;
    breakPending = 1;
    return true;
}

void EndAbnormally(int signalNumber) {
    handlers.abnormalEndRunning = signalNumber;
    if (EndingWithoutAsking()) {
        RescueAndEnd();
    }
    ResumeTerminalConsole();
    ShowMessage(abnormalEndText, MessageMode::Acknowledge);
    int left = Completion::NotDone;
    try {
        left = leaveSheetHook();
    } catch (const LoopRestart&) {
        // saving failed: the program ends all the same
    }
    // Esc or a failed save must not lose the sheet, as the program ends anyway.
    if (left != Completion::Done && sheet.modified != 0) {
        WriteRescueFile();
    }
    throw ExitPointReturn{2};
}

std::string RescueFileName(std::string_view directory, long pid) {
    // The numbers start from the process id so that two programs rescuing at once
    // rarely meet; a name any entry has (a file, a directory, a link) is taken.
    for (int n = 0; n < rescueNameTries; ++n) {
        char number[8];
        std::snprintf(number, sizeof number, "%04ld", (pid + n) % rescueNameTries);
        std::string name =
            std::string(directory) + std::string(rescueStem) + number + std::string(rescueExtension);
        if (!DosNameTaken(name)) {
            return name;
        }
    }
    return {};
}

bool WriteRescueFile() {
    const std::string_view directory = SheetDirectory(sheet.path);
    return WriteRescueIn(directory) || (!directory.empty() && WriteRescueIn({}));
}

void PrepareFaultRescue() {
    if (handlers.faultRescueReady && handlers.faultRescueSheet == sheet.path) {
        return;
    }
    const std::string name = std::string(SheetDirectory(sheet.path)) + std::string(rescueStem) + "0000" +
                             std::string(rescueExtension);
    // Only a place is looked for: a drive that is not ready shows nothing now.
    const DeviceErrorHandler shown = deviceErrorHandler;
    deviceErrorHandler = nullptr;
    std::string host;
    const bool mapped = MapDosName(name, host);
    deviceErrorHandler = shown;
    if (!mapped || host.size() >= faultRescuePathCapacity) {
        host = currentDirectoryRescue;
    }
    std::memcpy(handlers.faultRescuePath, host.c_str(), host.size() + 1);
    handlers.faultRescueDigits = host.size() - rescueExtension.size() - rescueDigitsLength;
    handlers.faultRescueSheet = sheet.path;
    handlers.faultRescueReady = true;
}

bool WriteFaultRescueFile() {
    if (sheet.modified == 0) {
        return false;
    }
    // The writer polls for the break; nothing may answer it now, as the program ends.
    toolkitProfile.breakHook = nullptr;
    breakPending = 0;
    constexpr std::size_t currentDigits = rescueStem.size();
    return (handlers.faultRescueReady &&
            WriteRescueWithoutAllocation(handlers.faultRescuePath, handlers.faultRescueDigits)) ||
           WriteRescueWithoutAllocation(currentDirectoryRescue, currentDigits);
}

void RescueAfterFault(int) { WriteFaultRescueFile(); }
