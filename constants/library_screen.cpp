// Start-up, the library screen and the end of the constants program. Positions are
// 1-based screen positions; start-up makes the whole screen the output window.
#include "constants/library_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "constants/constant_list.h"
#include "constants/print_help.h"
#include "constants_store/library_store.h"
#include "platform/ascii.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/results.h"
#include "platform/signals.h"
#include "toolkit/line_editor.h"
#include "toolkit/message_line.h"
#include "toolkit/popup_menu.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_profile.h"

// Drives a run from command line to exit code: RunConstantsProgram starts up, then alternates
// RunLibraryScreen with SaveStoreAtEnd until the save lets the program go, and EndConstants
// finishes. The library screen is a loop that works out the layout, draws it, runs the menu and
// carries out one key. Renaming, adding and removing set libraryStore.modified, which decides
// whether the end writes anything. A signal with changes unsaved only sets flags; a later key read
// turns them into an exception that unwinds to RunConstantsProgram, where the store is saved.
LibraryScreenState libraryScreenState;

namespace {

constexpr auto refusalText = "Diese Datei braucht morvel!"_cp437;
constexpr auto outOfMemoryText = "Unzureichende Speicher"_cp437;
constexpr auto openErrorText = "Fehler bei Daten-Datei-Öffnen!"_cp437;
constexpr auto loadShortText = "Datei-Laden beendet wegen Speichermangel!"_cp437;
constexpr auto loadBeyondLimitsText = "Datei-Laden beendet: mehr als 15 LIBs oder 200 Einträge!"_cp437;
constexpr auto changedMeanwhileText = "Datei wurde inzwischen geändert, trotzdem überschreiben?"_cp437;
constexpr auto notWholeText = "Datei nicht ganz gelesen, trotzdem überschreiben?"_cp437;
constexpr auto rescuedText = "Bibliotheken gespeichert in "_cp437;
constexpr auto libraryHelpText = "Up/Dn:markieren▒▒▒RETURN:Ausführen▒▒▒ESC:beenden"_cp437;
constexpr auto screenTitle = "*** KONSTANTEN-BIBLEOTHEKEN ***"_cp437;
constexpr auto keyBoxLine1 = "F1:  Informationen            F2:  Editieren"_cp437;
constexpr auto keyBoxLine2 = "F3:  Hinzufügen               F4:  Entfernen"_cp437;
constexpr auto boxJoinLeft = "╠"_cp437;
constexpr auto boxJoinRight = "╣"_cp437;
constexpr auto accessDeniedText = "Zugriff verweigert!"_cp437;
constexpr auto notEmptyText = "LIB ist nicht leer!"_cp437;
constexpr auto sureText = "Sind Sie sicher?!"_cp437;
constexpr std::string_view addDialogItems[] = {"LIB-Nummer:", "LIB-Name  :"};
constexpr std::string_view dataFileName = "BRASKEL.KVB";
constexpr std::string_view hostArgument = "mv";

constexpr int defaultHandOverColumn = 3;
constexpr int defaultHandOverRow = 1;
constexpr int defaultEndMark = 36;
constexpr int transferCapacity = 25;
constexpr int libraryMenuColumnWidth = 28;
constexpr int addMenuColumnWidth = 11;

// The boxes of the library screen for the present library count.
struct LibraryLayout {
    int lx, ly, lr, lb;  // list box
    int kx, ky, kr, kb;  // key box
};

// Both boxes hang from the window's upper left corner, and their rows depend on the library count.
// With the default window and four libraries the list box covers columns 13 to 67 and rows 3 to 8,
// and the key box rows 8 to 11: the two share row 8, the lower edge of one and the upper edge of
// the other.
LibraryLayout CurrentLayout() {
    LibraryLayout l{};
    l.lx = mainWindow.x1 + 10;
    l.ly = mainWindow.y1 + 1;
    l.lr = l.lx + 54;
    l.lb = l.ly + libraryStore.libraryCount + 1;
    l.kx = mainWindow.x1 + 10;
    l.ky = l.lb;
    l.kr = l.kx + 54;
    l.kb = l.ky + 3;
    return l;
}

// A decimal argument as DOS's conversion reads it: leading digits, else 0.
long ArgumentNumber(std::span<const std::string_view> args, std::size_t index, long missing) {
    if (index >= args.size()) {
        return missing;
    }
    // strtol needs a terminated string, which a string_view does not promise, hence the copy.
    // "12ab" gives 12 and "x" gives 0; a number too large for long comes back as the largest long,
    // so the range checks and clamps of the callers still catch it.
    const std::string text(args[index]);
    return std::strtol(text.c_str(), nullptr, 10);
}

bool InRange(long value, long low, long high) { return value >= low && value <= high; }

// The corners are taken or refused together, after missing ones got their defaults: "mv 5 4" gives
// 5 4 78 24, while "mv 5 1" falls back to 3 2 78 24 because the title row needs a row above y1.
void ReadWindow(std::span<const std::string_view> args) {
    const MainWindow defaults;
    const long x1 = ArgumentNumber(args, 1, defaults.x1);
    const long y1 = ArgumentNumber(args, 2, defaults.y1);
    const long x2 = ArgumentNumber(args, 3, defaults.x2);
    const long y2 = ArgumentNumber(args, 4, defaults.y2);
    // A window that does not lie on the screen with a row above it is refused.
    if (InRange(x1, 1, 80) && InRange(x2, x1, 80) && InRange(y1, 2, 25) && InRange(y2, y1 + 1, 25)) {
        mainWindow = MainWindow{.x1 = int(x1), .y1 = int(y1), .x2 = int(x2), .y2 = int(y2)};
    } else {
        mainWindow = defaults;
    }
}

// Position and limit are clamped to the nearest allowed value, but an end mark outside 0 to 255 is
// replaced by the default: 90 as column becomes 80, 40 as limit becomes 25, 300 as mark becomes
// 36. The checks are done on long, before the casts to narrower types could wrap.
void ReadHandOver(std::span<const std::string_view> args) {
    const long column = ArgumentNumber(args, 5, defaultHandOverColumn);
    const long row = ArgumentNumber(args, 6, defaultHandOverRow);
    const long mark = ArgumentNumber(args, 7, defaultEndMark);
    const long limit = ArgumentNumber(args, 8, transferCapacity);
    ArgumentNumber(args, 9, 0);  // read and kept by the host's convention; no effect
    handOverSettings.column = static_cast<int>(std::clamp(column, 1L, 80L));
    handOverSettings.row = static_cast<int>(std::clamp(row, 1L, 25L));
    handOverSettings.endMark = static_cast<std::uint8_t>(InRange(mark, 0, 255) ? mark : defaultEndMark);
    handOverSettings.takeLimit = static_cast<std::int16_t>(std::clamp(limit, 0L, long(transferCapacity)));
    handOverSettings.hostMode = true;
}

void SetMonochromeColors() {
    constantsColors = ConstantsColors{
        .windowColors = {0, 15},
        .statusColors = {0, 15},
        .libraryListColors = {0, 15},
        .keyBoxColors = {0, 15},
        .entryListColors = {15, 0},
        .currentEntryColors = {0, 15},
        .editLineColors = {15, 0},
        .titleColors = {15, 0},
        .highlightColors = {15, 0},
    };
}

// The grid as the terminal shows it after the clear-screen sequence.
void BlankScreen() {
    const ScreenStateGuard guard;
    SetWindow(1, 1, 80, 25);
    SetAttribute(7);
    ClearWindow();
}

void DrawLibraryTitle() {
    SetColorPair(constantsColors.windowColors);
    // The clear stops one row above y2, so the help row keeps its text while the library screen is
    // redrawn.
    ClearRect(mainWindow.x1 - 1, mainWindow.y1, mainWindow.x2 + 1, mainWindow.y2 - 1);
    for (int column = mainWindow.x1; column <= mainWindow.x2; ++column) {
        PutString(column, mainWindow.y1 - 1, titleFill);
    }
    SetColorPair(constantsColors.titleColors);
    PutString(CentredColumn(mainWindow.x1, mainWindow.x2, int(screenTitle.size)), mainWindow.y1 - 1,
              screenTitle);
}

void DrawLibraryBoxes(const LibraryLayout& l) {
    SetColorPair(constantsColors.libraryListColors);
    ClearRect(l.lx, l.ly, l.lr, l.kb);
    DrawFrame(l.lx, l.ly, l.lr, l.lb);
    DrawFrame(l.kx, l.ky, l.kr, l.kb);
    PutString(l.kx, l.ky, boxJoinLeft);
    PutString(l.kr, l.ky, boxJoinRight);
    ClearRect(l.lx + 1, l.ly + 1, l.lr - 1, l.lb - 1);
    for (int i = 0; i < libraryStore.libraryCount; ++i) {
        // Only blanks stand between the brackets here; the names come from RunLibraryMenu. The
        // text before the name is nine characters long, so from l.lx + 2 the name begins at l.lx +
        // 11, the column the menu and RenameLibrary use.
        PutString(l.lx + 2, l.ly + 1 + i,
                  "LIB " + TwoDigits(i + 1) + "  [" + std::string(nameWidth, ' ') + "]");
    }
    SetColorPair(constantsColors.keyBoxColors);
    ClearRect(l.kx + 2, l.ky + 1, l.kr - 2, l.kb - 1);
    PutString(l.kx + 2, l.ky + 1, keyBoxLine1);
    PutString(l.kx + 2, l.ky + 2, keyBoxLine2);
}

void DrawLibraryScreen(const LibraryLayout& l) {
    const ScreenStateGuard guard;
    DrawLibraryTitle();
    DrawLibraryBoxes(l);
}

void SetMenuColors(ColorPair normal, ColorPair highlight) {
    menuSettings.normalForeground = normal.foreground;
    menuSettings.normalBackground = normal.background;
    menuSettings.highlightForeground = highlight.foreground;
    menuSettings.highlightBackground = highlight.background;
}

// Runs the library menu; returns its ending key and sets the chosen library.
int RunLibraryMenu(const LibraryLayout& l) {
    std::string_view names[maxLibraries];
    for (int i = 0; i < libraryStore.libraryCount; ++i) {
        names[i] = libraryStore.libraries[i].name;
    }
    SetMenuColors(constantsColors.libraryListColors, constantsColors.highlightColors);
    menuSettings.columns = 1;
    menuSettings.rows = libraryStore.libraryCount;
    menuSettings.columnStep = libraryMenuColumnWidth;
    // menuSettings is shared with the add dialog, so each run sets it again; the choice itself
    // lives in libraryScreenState and is copied in and out.
    menuSettings.choice = libraryScreenState.choice;
    // A 0 in the list announces that the next value is a scan code; Enter stands alone. Esc is not
    // listed, and HandleLibraryKey treats a key it does not know as the end.
    const int key = PopupMenu(
        l.lx + 11, l.ly + 1, std::span(names, std::size_t(libraryStore.libraryCount)),
        {0, int(ScanCode::F2), 0, int(ScanCode::F3), 0, int(ScanCode::F4), KeyChar::Enter, keyListEnd});
    libraryScreenState.choice = menuSettings.choice;
    return key;
}

// The name loses its padding while the list is open and gets it back for the menu afterwards. The
// help row is redrawn here because RunLibraryScreen does not paint it.
void OpenLibrary(int sel) {
    Library& library = libraryStore.libraries[sel];
    TrimRight(library.name);
    ShowConstantList(sel, transferList.takenCount, handOverSettings.takeLimit);
    DrawHelpRow(libraryHelpText);
    PadRight(library.name, nameWidth, nameBufferSize);
}

// Editing works on a trimmed copy, so leaving with anything but Enter keeps the stored name and
// the modified flag as they were. The edit line lies exactly over the name in the list.
void RenameLibrary(int sel, const LibraryLayout& l) {
    const ScreenStateGuard guard;
    Library& library = libraryStore.libraries[sel];
    char buffer[nameBufferSize];
    std::snprintf(buffer, sizeof buffer, "%s", library.name);
    TrimRight(buffer);
    SetColorPair(constantsColors.libraryListColors);
    if (LineEditor(l.lx + 11, l.ly + 1 + sel, l.lx + 51, std::span(buffer), nameWidth) == LeftWith::Enter) {
        SetLibraryName(library, buffer);
        PadRight(library.name, nameWidth, nameBufferSize);
        libraryStore.modified = true;
    }
}

// The add dialog inside the key box: choose a position by its number, then name it.
void AddLibraryDialog(const LibraryLayout& l) {
    const ScreenStateGuard guard;
    // Opens on the last library in use. Enter on the number item moves on by one and wraps after
    // the last position, so positions beyond the present count can be reached too.
    int k = libraryStore.libraryCount - 1;
    const ColorPair normal = constantsColors.keyBoxColors;
    std::int16_t choice = 0;
    for (;;) {
        SetColorPair(normal);
        PutString(l.kx + 14, l.ky + 1, TwoDigits(k + 1));
        PutField(l.kx + 14, l.ky + 2, l.kx + 52, libraryStore.libraries[k].name);
        SetMenuColors(normal, ColorPair{normal.background, normal.foreground});
        menuSettings.columns = 1;
        menuSettings.rows = 2;
        menuSettings.columnStep = addMenuColumnWidth;
        menuSettings.choice = choice;
        const int key = PopupMenu(l.kx + 2, l.ky + 1, addDialogItems, {KeyChar::Enter, keyListEnd});
        choice = menuSettings.choice;
        if (key == KeyChar::Esc) {
            return;
        }
        if (choice == 0) {
            k = (k + 1) % maxLibraries;
            continue;
        }
        Library& library = libraryStore.libraries[k];
        char buffer[nameBufferSize];
        std::snprintf(buffer, sizeof buffer, "%s", library.name);
        TrimRight(buffer);
        SetColorPair(normal);
        LineEditor(l.kx + 14, l.ky + 2, l.kx + 52, std::span(buffer), nameWidth);
        SetLibraryName(library, buffer);
        // The count can grow here but not shrink. With four libraries, naming position 06 makes it
        // six, and position 05 joins the list under whatever name it holds; naming position 02
        // leaves it at four.
        libraryStore.libraryCount =
            static_cast<std::int16_t>(std::max(int(libraryStore.libraryCount), k + 1));
        PadRight(library.name, nameWidth, nameBufferSize);
        libraryStore.modified = true;
    }
}

// The first library is refused outright, which keeps at least one in the list, and so is one with
// two or more entries; an entry count of 1 still passes. No and Cancel both leave everything as it
// was.
void RemoveLibrary(int sel) {
    if (sel == 0) {
        ShowConstantsMessage(accessDeniedText);
        return;
    }
    if (libraryStore.libraries[sel].entryCount > 1) {
        ShowConstantsMessage(notEmptyText);
        return;
    }
    if (YesNoPrompt(mainWindow.x1, mainWindow.y2, mainWindow.x2, sureText) != Answer::Yes) {
        return;
    }
    // The removed library, buffers and all, takes the last position.
    Library* libraries = libraryStore.libraries;
    // With four libraries and sel 1 the order 0 1 2 3 becomes 0 2 3 1 and the count three. Nothing
    // is freed: the removed one sits just past the count, where the add dialog can reach it again.
    std::rotate(libraries + sel, libraries + sel + 1, libraries + libraryStore.libraryCount);
    libraryStore.libraryCount = static_cast<std::int16_t>(std::max(1, libraryStore.libraryCount - 1));
    libraryStore.modified = true;
}

// One command of the library screen; false after Esc.
bool HandleLibraryKey(int key, const LibraryLayout& l) {
    const int sel = libraryScreenState.choice;
    switch (key) {
        case KeyChar::Enter:
            OpenLibrary(sel);
            return true;
        case int(ScanCode::F2):
            RenameLibrary(sel, l);
            return true;
        case int(ScanCode::F3): {
            const ScreenStateGuard guard;
            SetColorPair(constantsColors.keyBoxColors);
            ClearRect(l.kx + 1, l.ky + 1, l.kr - 1, l.kb - 1);
            AddLibraryDialog(l);
            return true;
        }
        case int(ScanCode::F4):
            RemoveLibrary(sel);
            return true;
        default:
            return false;
    }
}

int StartUpFailure() {
    ShowConstantsMessage(outOfMemoryText);
    return 0;
}

// Thrown at a key read once a hang-up or end signal came with a changed store;
// caught where the program ends.
struct ConstantsAbnormalEnd {};

// The signal that asked for the end (0: none); set in signal context.
volatile std::sig_atomic_t endSignalPending = 0;

// Throws from the key read, not from the signal handler, where throwing is not allowed. With no
// end signal pending it does nothing. The -1 keeps the flag nonzero, so ConstantsEndHook answers
// further signals without starting a second end.
void ConstantsBreakHook() {
    if (endSignalPending != 0) {
        endSignalPending = -1;  // the end is on its way; later signals wait for it
        throw ConstantsAbnormalEnd{};
    }
}

// Whether the end must ask before it writes the data file.
std::string_view OverwriteQuestion() {
    if (DataFileChanged(libraryStore.dataFilePath)) {
        return changedMeanwhileText;
    }
    return libraryStore.partialLoad ? std::string_view(notWholeText) : std::string_view{};
}

// Writes the store to a rescue file and says where; false when that failed too.
bool SaveToRescueFile() {
    const std::string name = SaveLibrariesToRescue(libraryStore.dataFilePath);
    if (!name.empty()) {
        ShowConstantsMessage(std::string(rescuedText.view()) + name);
    }
    return !name.empty();
}

// The end without a terminal: saved as the end would, or where that would ask or
// fails, to a rescue file; nothing is shown.
void SaveStoreUnasked() {
    if (!libraryStore.modified) {
        return;
    }
    // The order matters: where a question would be due, the && stops before SaveLibraries and the
    // data file is not touched. Only a save that was allowed and worked returns here.
    if (OverwriteQuestion().empty() && SaveLibraries(libraryStore.dataFilePath) != 0) {
        return;
    }
    SaveLibrariesToRescue(libraryStore.dataFilePath);
}

}  // namespace

void ResetLibraryScreen() {
    ResetConstantsWindow();
    libraryScreenState = LibraryScreenState{};
    endSignalPending = 0;
}

// Called for a signal, so it only looks at and sets flags. True puts the end off until the save,
// false lets it happen now. The signal number is stored before the key read is woken, because
// ConstantsBreakHook does nothing while endSignalPending is 0.
bool ConstantsEndHook(int signalNumber) {
    if (endSignalPending != 0) {
        return true;  // the save is on its way
    }
    if (!libraryStore.modified) {
        return false;  // nothing to save: the end comes at once
    }
    endSignalPending = signalNumber;
    breakPending = 1;  // wakes a waiting key read
    return true;
}

bool IsHostCommandLine(std::span<const std::string_view> args) {
    return !args.empty() && SameIgnoringAsciiCase(args[0], hostArgument);
}

void ReadCommandLine(std::span<const std::string_view> args) {
    if (args.size() >= 2) {
        ReadWindow(args);
    }
    if (args.size() >= 6) {
        ReadHandOver(args);
    }
    // With "mv" alone up to 25 entries can be taken, but hostMode stays false, so the end blanks
    // the screen instead of handing over.
    if (args.size() == 1) {
        handOverSettings.column = defaultHandOverColumn;
        handOverSettings.row = defaultHandOverRow;
        handOverSettings.endMark = defaultEndMark;
        handOverSettings.takeLimit = transferCapacity;
    }
}

int StartConstants(std::span<const std::string_view> args) {
    InitVideo(videoModeQuery);
    if (!IsHostCommandLine(args)) {
        PutString(1, 1, refusalText);
        return refusedExitCode;
    }
    ReadCommandLine(args);
    if (args.size() == 1) {
        BlankScreen();
    }
    const bool monochrome = toolkit.videoMode == videoModeMonochrome;
    if (monochrome) {
        SetMonochromeColors();
    }
    toolkitProfile = ConstantsProfile(monochrome);
    // The hooks are set after the profile, because that assignment replaces the whole profile,
    // hooks included.
    toolkitProfile.helpHook = ShowHelp;
    toolkitProfile.breakHook = ConstantsBreakHook;
    if (InitStore() == storeOutOfMemory) {
        return StartUpFailure();
    }
    SetColorPair(constantsColors.windowColors);
    SetWindow(1, 1, 80, 25);
    ClearWindow();
    if (handOverSettings.hostMode) {
        const std::string found = FindDataFile(dataFileName);
        // Only an absolute path replaces the one already in the store; with no file found, or a
        // relative result, that one stays in force.
        if (!found.empty() && found.front() == '/') {
            libraryStore.dataFilePath = found;
        }
    }
    // The program goes on after a load that fell short: 0 puts the default libraries in place, a
    // memory shortage is only reported, and partialLoad is reported now and makes the end ask
    // before it overwrites the file.
    const int loaded = LoadLibraries(libraryStore.dataFilePath);
    if (loaded == 0) {
        ShowConstantsMessage(openErrorText);
        if (InstallDefaults() == storeOutOfMemory) {
            return StartUpFailure();
        }
    } else if (loaded == storeOutOfMemory) {
        ShowConstantsMessage(loadShortText);
    } else if (libraryStore.partialLoad) {
        ShowConstantsMessage(loadBeyondLimitsText);
    }
    SetColorPair(constantsColors.windowColors);
    DrawFrame(1, 1, 80, 25);
    DrawHelpRow(libraryHelpText);
    return keepRunning;
}

void RunLibraryScreen() {
    for (;;) {
        // Worked out anew on each pass, because adding or removing a library moves the box edges.
        const LibraryLayout layout = CurrentLayout();
        DrawLibraryScreen(layout);
        // Removing the last of four libraries leaves choice 3 with a count of three, which is past
        // the list, so the menu starts again at the first.
        if (libraryScreenState.choice >= libraryStore.libraryCount) {
            libraryScreenState.choice = 0;
        }
        const int key = RunLibraryMenu(layout);
        if (!HandleLibraryKey(key, layout)) {
            return;
        }
    }
}

bool SaveStoreAtEnd() {
    if (!libraryStore.modified) {
        return true;
    }
    const std::string_view question = OverwriteQuestion();
    if (!question.empty()) {
        const int answer = YesNoPrompt(mainWindow.x1, mainWindow.y2, mainWindow.x2, question);
        if (answer == Answer::Cancel) {
            return false;
        }
        if (answer == Answer::No) {
            // The other version of the data file is kept, so the program may end only if the
            // rescue file was written; otherwise the user returns to the library screen with the
            // changes still in memory.
            if (SaveToRescueFile()) {
                return true;
            }
            ShowConstantsMessage(openErrorText);
            return false;
        }
    }
    if (SaveLibraries(libraryStore.dataFilePath) != 0) {
        return true;
    }
    // A data file that cannot be written (or is no regular file) is reported; the
    // store goes to a rescue file, and where that fails too the program stays.
    ShowConstantsMessage(openErrorText);
    return SaveToRescueFile();
}

int EndConstants() {
    if (handOverSettings.hostMode) {
        HandOver();
        return transferList.takenCount;
    }
    BlankScreen();
    return 0;
}

int RunConstantsProgram(std::span<const std::string_view> args) {
    int started = 0;
    try {
        started = StartConstants(args);
    } catch (const std::bad_alloc&) {
        // Memory ran out before the libraries were ready, as when a buffer cannot be had.
        return StartUpFailure();
    }
    if (started != keepRunning) {
        return started;
    }
    SetAbnormalEndHook(ConstantsEndHook);
    try {
        do {
            RunLibraryScreen();
        } while (!SaveStoreAtEnd());
    } catch (const ConstantsAbnormalEnd&) {
        SaveStoreUnasked();
        return abnormalEndExitCode;
    } catch (const std::bad_alloc&) {
        // Memory ran out on the library screen: the program cannot go on, and the
        // store is saved as on an abnormal end with what the unwinding freed.
        try {
            // Saving may itself run out of memory; that is swallowed so that the program still
            // ends with its own exit code and not through an uncaught exception.
            SaveStoreUnasked();
        } catch (const std::bad_alloc&) {
        }
        return abnormalEndExitCode;
    }
    return EndConstants();
}
