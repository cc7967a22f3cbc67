// The constant list: a library's 200 slots in the text viewer, taking entries for
// the host, editing, inserting, deleting and printing them; and the hand-over of
// the taken entries onto the screen. Slots are 0-based; positions 1-based screen.
#include "constants/constant_list.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "constants/constants_window.h"
#include "constants/entry_editor.h"
#include "constants/print_help.h"
#include "constants_store/library_store.h"
#include "platform/cp437.h"
#include "toolkit/screen.h"
#include "toolkit/text_viewer.h"
#include "toolkit/toolkit_profile.h"

// Runs an edit loop over one library's slots: ShowConstantList rebuilds the lines, lets the viewer
// return a key and passes the current slot to the function for that key. Inserting and deleting
// reorder the slot pointers in libraryStore and set its modified flag. Taking copies text into
// transferList, which outlives the list and fills up across calls until ResetTransferList clears
// it. HandOver later writes those copies to the screen, so changes made to a slot after it was
// taken do not reach them.
TransferList transferList;

namespace {

constexpr auto listHelpText = "[  ]:Ausw▒[CR]:Aufn▒[E]:Edit▒[DEL]:Lösch▒[INS]:Einf▒[D]:Druck▒[ESC]:End"_cp437;
constexpr auto editHelpText = "[RETURN]:Änderungaufnehmen▒▒[ESC]:ohne Änderung beenden"_cp437;
constexpr auto tooManyText = "Zu viele Daten zu kopieren!"_cp437;
constexpr char arrowUp = 24;
constexpr char arrowDown = 25;

// Extended keys stand as a pair, 0 and then the scan code, so a 0 must stay directly before its
// code. keyListEnd has to remain last.
constexpr int listKeys[] = {'d',
                            'D',
                            'e',
                            'E',
                            0,
                            int(ScanCode::Del),
                            0,
                            int(ScanCode::Ins),
                            KeyChar::Enter,
                            0,
                            int(ScanCode::F1),
                            keyListEnd};

std::string ListHelpText() {
    std::string text(listHelpText);
    // Indexes 1 and 2 are the two blanks between the first brackets of listHelpText; a change to
    // the start of that text must keep them there.
    text[1] = arrowUp;
    text[2] = arrowDown;
    return text;
}

void SetUpListViewer(TextViewerState& state) {
    state = TextViewerState{};
    state.windowLeft = mainWindow.x1;
    state.windowTop = mainWindow.y1;
    state.windowRight = mainWindow.x2;
    // The viewer stops one row above the window's bottom; PrintLibrary passes that bottom row to
    // PrintEntries.
    state.windowBottom = mainWindow.y2 - 1;
    state.foreground = constantsColors.entryListColors.foreground;
    state.background = constantsColors.entryListColors.background;
    state.marked = true;
    state.firstMarked = 0;
    state.lastMarked = maxSlots;
    state.markForeground = constantsColors.currentEntryColors.foreground;
    state.markBackground = constantsColors.currentEntryColors.background;
    state.line = 0;
    state.top = 0;
    state.row = 1;
    state.column = 1;
    state.columnIndex = 0;
}

void EditCurrentEntry(int library, const TextViewerState& state, const std::string& help) {
    DrawHelpRow(editHelpText);
    // Set before the editor opens, so the store counts as modified however the edit ends.
    libraryStore.modified = true;
    EditEntry(library, state);
    DrawHelpRow(help);
}

void PrintLibrary(int library) {
    const Library& lib = libraryStore.libraries[library];
    // The views point into the library's own text, so the entries must stay in place until
    // printing is over.
    std::string_view lines[maxSlots];
    for (int slot = 0; slot < maxSlots; ++slot) {
        lines[slot] = SlotText(lib, slot);
    }
    // The last argument is an index, not a count: 12 entries give 0 to 11.
    PrintEntries(mainWindow.x1, mainWindow.y2, mainWindow.x2, lines, 0, lib.entryCount - 1);
}

}  // namespace

void ResetTransferList() { transferList = TransferList{}; }

void TakeEntry(int library, int slot, int takeLimit) {
    // The first test keeps the caller's limit, the second the array's 25 lines, so a larger
    // takeLimit cannot write past the end.
    if (transferList.takenCount + 1 > takeLimit || transferList.takenCount >= transferLines) {
        ShowConstantsMessage(tooManyText);
        return;
    }
    const std::string_view text = SlotText(libraryStore.libraries[library], slot);
    char* line = transferList.lines[transferList.takenCount];
    // Longer text is cut to 80 characters, leaving room for the zero that copy() does not write.
    const std::size_t length = std::min(text.size(), std::size_t(transferLineSize - 1));
    text.copy(line, length);
    line[length] = '\0';
    ++transferList.takenCount;
}

void DeleteEntry(int library, int slot) {
    Library& lib = libraryStore.libraries[library];
    if (slot < 0 || slot >= lib.entryCount) {
        return;
    }
    ConstantEntry** slots = lib.slots;
    // The rotation carries the deleted pointer to the last slot, where ReleaseSlot can drop it
    // without leaving a gap.
    std::rotate(slots + slot, slots + slot + 1, slots + maxSlots);
    ReleaseSlot(lib, maxSlots - 1);
    if (lib.entryCount > 1) {
        --lib.entryCount;
    }
    libraryStore.modified = true;
    // Trailing empty slots are trimmed from the count. With 5 entries and slot 3 empty, deleting
    // slot 4 gives 4, then slot 2 is the last one filled and the count becomes 3.
    for (int j = lib.entryCount - 1; j >= 1; --j) {
        if (lib.slots[j] != nullptr) {
            lib.entryCount = static_cast<std::int16_t>(j + 1);
            break;
        }
    }
}

void InsertEntry(int library, int slot) {
    Library& lib = libraryStore.libraries[library];
    if (slot < 0 || slot >= maxSlots) {
        return;
    }
    ConstantEntry** slots = lib.slots;
    // The last slot's pointer comes round to the opened place. Its entry, if there is one, is
    // reused with its text emptied, so nothing is allocated or freed here.
    std::rotate(slots + slot, slots + maxSlots - 1, slots + maxSlots);
    if (slots[slot] != nullptr) {
        slots[slot]->text[0] = '\0';
    }
    if (lib.entryCount < maxSlots) {
        ++lib.entryCount;
    }
    libraryStore.modified = true;
}

void HandOver() {
    const ScreenStateGuard guard;
    SetWindow(1, 1, 80, 25);
    for (int i = 0; i < transferList.takenCount; ++i) {
        std::string line = transferList.lines[i];
        // Trailing blanks go first so that the end mark directly follows the text.
        TrimRight(line);
        line += static_cast<char>(handOverSettings.endMark);
        // PutString stops at the right edge of the screen.
        PutString(handOverSettings.column, handOverSettings.row + i, line);
    }
}

int ShowConstantList(int library, std::int16_t& takenCount, int takeLimit) {
    const ScreenStateGuard guard;
    DrawTitleRow(library);
    const std::string help = ListHelpText();
    DrawHelpRow(help);
    // Declared outside the loop so that the cursor and scroll position survive from one key to the
    // next.
    TextViewerState state;
    SetUpListViewer(state);
    for (;;) {
        // An empty slot is shown as an empty line.
        Library& lib = libraryStore.libraries[library];
        char emptyLine[1] = "";
        // Rebuilt on each pass, because editing, inserting and deleting can change which entry a
        // slot points to.
        char* lines[maxSlots];
        for (int slot = 0; slot < maxSlots; ++slot) {
            lines[slot] = lib.slots[slot] != nullptr ? lib.slots[slot]->text : emptyLine;
        }
        const int key = TextViewer(state, lines, maxSlots, ShowPosition, listKeys);
        const int slot = state.line;
        // Extended keys arrive here as the bare scan code, without their leading 0.
        switch (key) {
            case KeyChar::Esc:
                return takenCount = transferList.takenCount;
            case KeyChar::Enter:
                TakeEntry(library, slot, takeLimit);
                break;
            case 'e':
            case 'E':
                EditCurrentEntry(library, state, help);
                break;
            case int(ScanCode::Ins):
                InsertEntry(library, slot);
                break;
            case int(ScanCode::Del):
                DeleteEntry(library, slot);
                break;
            case 'd':
            case 'D':
                PrintLibrary(library);
                break;
            case int(ScanCode::F1):
                ShowHelp();
                break;
            default:
                break;
        }
        takenCount = transferList.takenCount;
    }
}
