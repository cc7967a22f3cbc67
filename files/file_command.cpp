// The file menu's sheet-file commands (save, load, new) with their questions and
// messages, and the file-name prompt.
#include "files/file_command.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "platform/ascii.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "platform/results.h"
#include "sheet/sheet.h"
#include "sheet_file/sheet_file.h"
#include "sheet_view/bottom_area.h"
#include "toolkit/line_editor.h"
#include "toolkit/message_line.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_profile.h"

namespace {

constexpr auto textOverwrite = "Datei existiert, überschreiben?"_cp437;
constexpr auto textSaveChanged = "Datei geändert, abspeichern?"_cp437;
constexpr auto textChangedMeanwhile = "Datei wurde inzwischen geändert, trotzdem überschreiben?"_cp437;
constexpr auto textSavingChanged = "Speichern..."_cp437;
constexpr auto textSaving = "speichern..."_cp437;
constexpr auto textLoading = "laden..."_cp437;
constexpr auto textCannotOpen = "Fehler bei Dateiöffnen!"_cp437;
constexpr auto textBadName = "Falsche Datei-Angabe!!"_cp437;
constexpr auto textMissing = "Datei existiert nicht!"_cp437;
constexpr auto textNotSheetFile = "Es ist keine Datei von RINDO!"_cp437;
constexpr auto textOutOfMemory = "Laden untergebrochen wegen Speichermangel!"_cp437;
constexpr auto textLoadError = "Laden untergebrochen wegen Ladenfehler!"_cp437;

// ---- File command ------------------------------------------------------------

int AskQuestion(std::string_view text) { return ShowMessage(text, MessageMode::Question); }

// The sheet's state before a load, given back when the load left the sheet as it was.
struct SheetMarks {
    std::int16_t modified;
    std::int16_t partialLoad;
};

// Runs a transfer (a write or a read) with its notice standing; its result.
template <typename Transfer>
int WithNotice(std::string_view notice, Transfer transfer) {
    ShowMessage(notice, MessageMode::Notice);
    const int result = transfer();
    ShowMessage({}, MessageMode::RemoveNotice);
    return result;
}

// True (and the flag cleared) when the device-error hook has spoken: the command
// then ends without a message of its own.
bool TakeDeviceError() {
    if (DeviceErrorFlag == 0) {
        return false;
    }
    ClearDeviceErrorFlag();
    return true;
}

// File name and extension of a path, without drive and directory.
std::string NamePart(std::string_view path) {
    const std::size_t cut = path.find_last_of("\\:");
    const std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
    return std::string(name.substr(0, 12));
}

enum class Step { GoOn, Stop };

// Before a save under another name, or over a file the sheet holds only part of:
// asks before an existing, writable file is replaced.
Step AskBeforeOverwriting(const std::string& path) {
    const bool exists = DosFileExists(path) && DosFileWritable(path);
    if (TakeDeviceError()) {
        return Step::Stop;
    }
    if (exists && AskQuestion(textOverwrite) != Answer::Yes) {
        return Step::Stop;
    }
    return Step::GoOn;
}

void RecordOwnFile(const std::string& path) {
    ownFile = OwnFileRecord{.known = true, .identity = DosFileIdentity(path)};
}

// True when the sheet's own file exists and is no longer what this program last
// read or wrote: another program replaced or wrote it.
bool OwnFileChanged(const std::string& path) {
    const FileIdentity now = DosFileIdentity(path);
    return ownFile.known && now.exists && now != ownFile.identity;
}

// Before a save under the sheet's own name: asks when another program changed the
// file meanwhile, or when the sheet holds only part of it.
Step AskBeforeReplacingOwnFile(const std::string& path) {
    if (OwnFileChanged(path)) {
        return AskQuestion(textChangedMeanwhile) == Answer::Yes ? Step::GoOn : Step::Stop;
    }
    return sheet.partialLoad != 0 ? AskBeforeOverwriting(path) : Step::GoOn;
}

// Before a load or a new sheet: offers to save a modified sheet under its own name.
Step OfferToSaveChanges() {
    if (sheet.modified == 0) {
        return Step::GoOn;
    }
    const int answer = AskQuestion(textSaveChanged);
    if (answer == Answer::Cancel) {
        return Step::Stop;
    }
    if (answer == Answer::Yes) {
        if (AskBeforeReplacingOwnFile(sheet.path) == Step::Stop) {
            return Step::Stop;
        }
        const int written =
            WithNotice(textSavingChanged, [] { return WriteSheetFile(sheet.path, 0, LastUsedIndex()); });
        if (TakeDeviceError()) {
            return Step::Stop;
        }
        if (written == SheetFileResult::NotOpened) {
            ShowMessage(textCannotOpen, MessageMode::Acknowledge);
            return Step::Stop;
        }
        RecordOwnFile(sheet.path);
    }
    return Step::GoOn;
}

// The message of an outcome, and whether the command counts as done.
bool ReportOutcome(int result) {
    switch (result) {
        case SheetFileResult::Done:
            return true;
        case SheetFileResult::NotOpened:
            ShowMessage(textCannotOpen, MessageMode::Acknowledge);
            return false;
        case SheetFileResult::NotSheetFile:
            ShowMessage(textNotSheetFile, MessageMode::Acknowledge);
            return false;
        case SheetFileResult::OutOfMemory:
            ShowMessage(textOutOfMemory, MessageMode::Acknowledge);
            return true;
        default:
            ShowMessage(textLoadError, MessageMode::Acknowledge);
            return true;
    }
}

// The sheet takes the file's name (the path as given) and its short name.
void TakeFileName(const std::string& path) {
    sheet.path = path;
    sheet.name = NamePart(path);
}

// ---- File-name prompt --------------------------------------------------------

void NormaliseFileName(char* buffer) {
    char* out = buffer;
    for (const char* in = buffer; *in != '\0'; ++in) {
        if (*in == ' ') {
            continue;
        }
        *out++ = UpperAscii(*in);
    }
    *out = '\0';
}

}  // namespace

int SaveSheetCommand(int first, int last, std::string_view pathText) {
    const std::string path = UpperAsciiText(pathText);
    // Over the sheet's own file a save asks only when the sheet holds part of it or
    // another program changed it meanwhile.
    const bool ownName = path == sheet.path;
    const Step before = ownName ? AskBeforeReplacingOwnFile(path) : AskBeforeOverwriting(path);
    if (before == Step::Stop) {
        return Completion::NotDone;
    }
    if (!ownName && !ValidFileName(path)) {
        ShowMessage(textBadName, MessageMode::Acknowledge);
        return Completion::NotDone;
    }
    const bool extract = !BlockHoldsWholeSheet(first, last);
    const int result = WithNotice(textSaving, [&] { return WriteSheetFile(path, first, last); });
    if (TakeDeviceError() || !ReportOutcome(result)) {
        return Completion::NotDone;
    }
    if (extract) {
        // The sheet keeps its name and stays changed, so that leaving still offers
        // to save it; over its own file it is changed now whatever it was.
        if (ownName) {
            sheet.modified = 1;
            RecordOwnFile(path);
        }
        return Completion::Done;
    }
    sheet.modified = 0;
    sheet.partialLoad = 0;
    TakeFileName(path);
    RecordOwnFile(path);
    return Completion::Done;
}

int LoadSheetCommand(std::string_view pathText) {
    const std::string path = UpperAsciiText(pathText);
    if (OfferToSaveChanges() == Step::Stop) {
        return Completion::NotDone;
    }
    if (!ValidFileName(path)) {
        ShowMessage(textBadName, MessageMode::Acknowledge);
        return Completion::NotDone;
    }
    if (!DosFileExists(path)) {
        if (!TakeDeviceError()) {
            ShowMessage(textMissing, MessageMode::Acknowledge);
        }
        return Completion::NotDone;
    }
    const SheetMarks before{sheet.modified, sheet.partialLoad};
    // Until the whole file is read the sheet is not that file, also when a break
    // leaves the load half-way.
    sheet.modified = 1;
    sheet.partialLoad = 1;
    FileIdentity opened;
    const int result = WithNotice(textLoading, [&] { return ReadSheetFile(path, &opened); });
    if (TakeDeviceError() || !ReportOutcome(result)) {
        sheet.modified = before.modified;  // nothing was read: the sheet is as it was
        sheet.partialLoad = before.partialLoad;
        return Completion::NotDone;
    }
    TakeFileName(path);
    ownFile = OwnFileRecord{.known = true, .identity = opened};
    if (result == SheetFileResult::Done) {
        sheet.modified = 0;
        sheet.partialLoad = 0;
    }
    // Cut short, the sheet has the file's name but stays changed, and a save over
    // the file asks, so that the cells not read are never lost unasked.
    return Completion::Done;
}

int NewSheetCommand(std::string_view pathText) {
    const std::string path = UpperAsciiText(pathText);
    if (OfferToSaveChanges() == Step::Stop) {
        return Completion::NotDone;
    }
    TakeFileName(path);
    RecordOwnFile(path);
    ClearSheet();
    sheet.modified = 0;
    sheet.partialLoad = 0;
    return Completion::Done;
}

int FileCommand(int first, int last, std::string_view path, char operation) {
    switch (operation) {
        case 's':
            return SaveSheetCommand(first, last, path);
        case 'l':
            return LoadSheetCommand(path);
        case 'n':
            return NewSheetCommand(path);
        default:
            return Completion::NotDone;
    }
}

int FileNamePrompt(int left, int row, int right, char* buffer) {
    const ScreenStateGuard guard;
    EditStartColumn = 1;
    const std::span<char> text(buffer, fileNameBufferSize);
    for (;;) {
        SetColors(15, 0);
        const int result = LineEditor(left, row, right, text, static_cast<int>(maxFileNameLength));
        if (result == LeftWith::Esc) {
            return result;
        }
        NormaliseFileName(buffer);
        if (PromptTakesFileName(buffer)) {
            if (SplitFileName(buffer).extension.empty()) {
                std::strcat(buffer, sheetFileExtension.data());
            }
            return result;
        }
        Beep();
    }
}
