// The main loop: set-up, dispatch of the command keys, cell entry and leaving.
// Screen positions are 1-based; the cursor cell is the sheet view's index.
#include "spreadsheet/main_loop.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <span>
#include <string>

#include "editing/row_column.h"
#include "editing/search.h"
#include "files/file_command.h"
#include "files/file_menu.h"
#include "files/printing.h"
#include "formula/evaluator.h"
#include "formula/formula_check.h"
#include "formula/functions.h"
#include "formula/messages.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/results.h"
#include "sheet_view/bottom_area.h"
#include "sheet_view/colours.h"
#include "sheet_view/display.h"
#include "sheet_view/menu_bar.h"
#include "sheet_view/navigation.h"
#include "sheet_view/recalc.h"
#include "spreadsheet/format_menu.h"
#include "spreadsheet/handlers.h"
#include "spreadsheet/settings_menu.h"
#include "toolkit/line_editor.h"
#include "toolkit/message_line.h"
#include "toolkit/popup_menu.h"
#include "toolkit/screen.h"
#include "toolkit/text_viewer.h"
#include "toolkit/toolkit_profile.h"

MainLoopState mainLoop;

namespace {

constexpr auto nonNumericText = "Fehler bei unnumerischer Zelle!"_cp437;
constexpr auto saveQuestionText = "Datei geändert, abspeichern?"_cp437;
constexpr auto pathNameText = "Pathname: "_cp437;
constexpr auto memoryExhaustedText = "Unzurechender Speicher!"_cp437;
constexpr int ctrlL = 12;

constexpr int emptyKeyList[] = {keyListEnd};

// The cursor cell's display text, or an empty text for an empty slot.
void LoadEntryFromCell() {
    const Cell* cell = CellAt(sheetView.index);
    const char* text = (cell != nullptr && cell->display != nullptr) ? cell->display : "";
    std::strncpy(mainLoop.entry.data(), text, cellInputLength);
    mainLoop.entry[cellInputLength] = '\0';
}

void SetEntry(std::string_view text) {
    const std::size_t length = std::min<std::size_t>(text.size(), cellInputLength);
    std::memcpy(mainLoop.entry.data(), text.data(), length);
    mainLoop.entry[length] = '\0';
}

// A finished entry: the display text and the formula to keep.
struct Classified {
    bool store = false;  // false: the input line opens again
    std::string display;
    CellKind kind = CellKind::Text;
};

// Checks and evaluates the entry: the reference check, then the evaluation, which
// tells a value, a formula and (in Auto mode) a text apart. On failure shows the
// message and leaves the entry as the check made it, for the input line to reopen.
Classified EvaluateEntry(const std::string& prepared) {
    // The flag stays while the input line reopens: the corrected entry is still
    // the edited formula (it goes when the entry is stored or abandoned).
    const bool editedFormula = mainLoop.formulaEdit;
    std::string work = prepared;
    const int check = SubstituteReferences(work);
    const InputMode mode = sheet.inputMode;
    if (check < 0 && (mode == InputMode::Calc || (mode == InputMode::Text && editedFormula))) {
        ShowMessage(nonNumericText, MessageMode::Acknowledge);
        SetEntry(work);
        return {};
    }
    NumberText result;
    int error = 0;
    try {
        error = EvaluateFormula(work, result);
    } catch (const FormulaAbort& abort) {
        // The evaluation point: errors of the arithmetic are shown in every mode.
        ShowMessage(ErrorText(abort.number), MessageMode::Acknowledge);
        SetEntry(work);
        return {};
    }
    if (error == ErrorNumber::None) {
        return {true, std::string(result.View()), check != 0 ? CellKind::Formula : CellKind::Value};
    }
    // A formula edited with F6 is reported like in the other modes rather than
    // turned into a text cell by a slip.
    if (mode == InputMode::Auto && !editedFormula) {
        return {true, prepared, CellKind::Text};
    }
    ShowMessage(ErrorText(error), MessageMode::Acknowledge);
    SetEntry(work);
    return {};
}

// Stores the finished entry in the cursor cell; a value or formula recalculates the
// sheet in automatic mode. False when the number has no text of the cell width: the
// message is shown, the cell is as it was and the input line opens again with the
// entry as typed.
bool StoreEntry(const Classified& done, const std::string& prepared) {
    char display[numberTextCapacity] = {};
    const std::size_t length = std::min<std::size_t>(done.display.size(), cellInputLength);
    std::memcpy(display, done.display.data(), length);
    const int stored = StoreCell(sheetView.index, display, prepared.c_str(), done.kind);
    if (stored == storeNumberTooWide) {
        ShowMessage(numberTooWideText, MessageMode::Acknowledge);
        SetEntry(prepared);
        return false;
    }
    if (stored == Completion::NotDone) {
        ShowMessage(ErrorText(ErrorNumber::OutOfMemory), MessageMode::Acknowledge);
        return true;
    }
    if (done.kind != CellKind::Text && sheet.calcMode == CalcMode::Automatic) {
        Recalculate();
    }
    return true;
}

// The input line of the cursor cell, reopened until the entry is stored or abandoned.
void EnterCell(int firstCharacter) {
    for (;;) {
        const int ended = CellInput(sheet.layout.areaLeft, sheet.layout.frameBottom + 1,
                                    mainLoop.entry.data(), firstCharacter);
        firstCharacter = 0;
        if (ended == LeftWith::Esc) {
            mainLoop.formulaEdit = false;
            return;
        }
        const std::string prepared(mainLoop.entry.data());
        if (sheet.inputMode == InputMode::Text && !mainLoop.formulaEdit) {
            StoreEntry({true, prepared, CellKind::Text}, prepared);
            return;
        }
        const Classified done = EvaluateEntry(prepared);
        if (done.store && StoreEntry(done, prepared)) {
            mainLoop.formulaEdit = false;
            return;
        }
    }
}

// F6: a formula cell's formula goes into the entry; anything else edits as Enter.
void EditFormula() {
    const Cell* cell = CellAt(sheetView.index);
    if (cell != nullptr && cell->kind == CellKind::Formula && cell->formula != nullptr) {
        SetEntry(cell->formula);
        mainLoop.formulaEdit = true;
    } else {
        LoadEntryFromCell();
    }
}

// What the loop does once a command key's handler is done.
enum class AfterCommand : std::uint8_t {
    Stay,      // waits for the next key
    EditCell,  // opens the input line on the entry the handler loaded
    EndLoop,   // the sheet is left
};

// The handler of each row of sheetCommandKeys (menu_bar.h), same keys, same order.
struct CommandHandler {
    ScanCode key;
    AfterCommand (*run)();
};

AfterCommand DeleteCursorCell() {
    DeleteCell(sheetView.index);
    return AfterCommand::Stay;
}

AfterCommand OpenFileMenu() {
    FileMenu();
    return AfterCommand::Stay;
}

AfterCommand OpenFormatMenu() {
    FormatMenu();
    return AfterCommand::Stay;
}

AfterCommand OpenSearch() {
    if (SearchDialog() == Completion::Done) {
        PrepareSearch();
        RunSearch();
    }
    return AfterCommand::Stay;
}

AfterCommand OpenRowMenu() {
    RowColumnMenu(RowColumnAxis::Rows);
    return AfterCommand::Stay;
}

AfterCommand OpenColumnMenu() {
    RowColumnMenu(RowColumnAxis::Columns);
    return AfterCommand::Stay;
}

AfterCommand EditCursorCell() {
    EditFormula();
    return AfterCommand::EditCell;
}

AfterCommand OpenSettingsMenu() {
    SettingsMenu();
    return AfterCommand::Stay;
}

AfterCommand Leave() { return LeaveSheet() == Completion::Done ? AfterCommand::EndLoop : AfterCommand::Stay; }

AfterCommand StepAngleMode() {
    CycleValue(sheet.angleMode, '+', 2, 0);
    Recalculate();
    DrawStatus(StatusField::AngleTag);
    return AfterCommand::Stay;
}

AfterCommand StepInputMode() {
    CycleValue(sheet.inputMode, '+', 2, 0);
    DrawStatus(StatusField::InputTag);
    return AfterCommand::Stay;
}

AfterCommand OpenHelp() {
    if (toolkitProfile.helpHook != nullptr) {
        toolkitProfile.helpHook();
    }
    return AfterCommand::Stay;
}

constexpr CommandHandler commandHandlers[] = {
    {ScanCode::Del, DeleteCursorCell}, {ScanCode::F1, OpenFileMenu},     {ScanCode::F2, OpenFormatMenu},
    {ScanCode::F3, OpenSearch},        {ScanCode::F4, OpenRowMenu},      {ScanCode::F5, OpenColumnMenu},
    {ScanCode::F6, EditCursorCell},    {ScanCode::F7, OpenSettingsMenu}, {ScanCode::F8, Leave},
    {ScanCode::F9, StepAngleMode},     {ScanCode::F10, StepInputMode},   {ScanCode::AltF1, OpenHelp},
};

constexpr bool HandlersMatchKeys() {
    if (std::size(commandHandlers) != std::size(sheetCommandKeys)) {
        return false;
    }
    for (std::size_t i = 0; i < std::size(commandHandlers); ++i) {
        if (commandHandlers[i].key != sheetCommandKeys[i].key) {
            return false;
        }
    }
    return true;
}
static_assert(HandlersMatchKeys(), "commandHandlers must have the keys of sheetCommandKeys, in its order");

// Runs the command of a listed extended key; a key on the menu bar has its label
// highlighted and the input and message rows cleared meanwhile. Returns false
// when the command ended the loop.
bool HandleCommandKey(int scan) {
    const auto command =
        std::find_if(std::begin(commandHandlers), std::end(commandHandlers),
                     [scan](const CommandHandler& row) { return static_cast<int>(row.key) == scan; });
    if (command == std::end(commandHandlers)) {
        return true;
    }
    const int slot = MenuBarSlot(scan);
    if (slot != 0) {
        DrawKeyLabel(slot, true);
        ClearBottomRows(sheet.layout.bottomTop, MessageRow());
    }
    const AfterCommand after = command->run();
    if (slot != 0) {
        DrawKeyLabel(slot, false);
    }
    if (after == AfterCommand::EditCell) {
        EnterCell(0);
    }
    return after != AfterCommand::EndLoop;
}

// The help viewer's view of the sheet screen: its fixed window, the present frame,
// the frame colours, the message area and the printer port.
HelpViewerContext SheetHelpContext() {
    const ScreenLayout& layout = sheet.layout;
    return {.helpWindow = {layout.helpLeft, layout.helpTop, layout.helpRight, layout.helpBottom},
            .frame = {layout.frameLeft, layout.frameTop, layout.frameRight, layout.frameBottom},
            .frameForeground = colorScheme.frameForeground,
            .frameBackground = colorScheme.frameBackground,
            .messageLeft = layout.bottomLeft,
            .messageRow = MessageRow(),
            .messageRight = layout.bottomRight,
            .printerPort = printSettings.port};
}

void ShowSheetHelp() { HelpViewer(editorHelpTopic); }

}  // namespace

void ResetMainLoop() { mainLoop = MainLoopState{}; }

void SetUpLoop() {
    SetUpLayout();
    InstallSheetViewHooks();  // the sheet model asks the window for redraws from here on
    sheet.numberFormat = NumberFormat{};
    ResetSearchOptions();
    mainLoop.formulaEdit = false;
}

namespace {

bool RunLoopStep() {
    PrepareFaultRescue();
    // After a set-up the window is drawn once with the main key list taken over.
    if (sheetView.state == ViewState::Home) {
        sheetView.interactive = 0;
        Navigate(sheetView, KeyList(std::span<const int>(mainKeyList)));
        DrawStatus(StatusField::All);
        sheetView.interactive = 1;
    }
    DrawStatus(StatusField::Counters);
    // Waits in the window until a key of the main key list arrives.
    const int key = Navigate(sheetView, KeyList(emptyKeyList));
    if (sheetView.resultKind == ResultKind::ListedExtended) {
        return HandleCommandKey(key);
    }
    if (key == ctrlL) {  // continues the last search or jump
        PrepareSearch();
        RunSearch();
        return true;
    }
    LoadEntryFromCell();
    EnterCell(key == KeyChar::Enter ? 0 : key);
    return true;
}

}  // namespace

// A command that runs out of memory is dropped with the message, and the sheet, as
// the command left it, is drawn again. An abnormal end that runs out cannot be
// dropped, nor can the message itself: that reaches the entry, which rescues.
bool MainLoopStep() {
    try {
        return RunLoopStep();
    } catch (const std::bad_alloc&) {
        if (handlers.abnormalEndRunning != 0 || handlers.endWithoutAsking != 0) {
            throw;
        }
        ClearBottomRows(sheet.layout.bottomTop, MessageRow());
        ShowMessage(memoryExhaustedText, MessageMode::Acknowledge);
        RequestRedraw();
        DrawStatus(StatusField::All);
        return true;
    }
}

void RunSheet() {
    // The sheet and its window start in their start-up state.
    InitVideo(videoModeQuery);
    InstallHandlers(LeaveSheet);
    SetDefaultColours();
    toolkitProfile.helpHook = ShowSheetHelp;
    helpViewerHooks = {.context = SheetHelpContext};
    for (;;) {  // the loop restart point: LoopRestart comes back here
        try {
            SetUpLoop();
            while (MainLoopStep()) {
            }
            return;
        } catch (const LoopRestart&) {
        }
    }
}

int LeaveSheet() {
    if (sheet.modified == 0) {
        return Completion::Done;
    }
    char name[fileNameBufferSize] = {};
    std::strncpy(name, sheet.path.c_str(), maxFileNameLength);
    const int answer = ShowMessage(saveQuestionText, MessageMode::Question);
    if (answer == Answer::Cancel) {
        return Completion::NotDone;
    }
    if (answer == Answer::No) {
        return Completion::Done;
    }
    if (sheet.path == unnamedSheetName) {  // the user types the name afresh
        name[0] = '\0';
        const int saved = SetColors(colorScheme.menuForeground, colorScheme.menuBackground);
        PutString(sheet.layout.bottomLeft, MessageRow(), pathNameText);
        SetAttribute(saved);
        if (FileNamePrompt(sheet.layout.bottomLeft + 11, MessageRow(), sheet.layout.bottomRight, name) ==
            LeftWith::Esc) {
            ClearBottomRows(MessageRow(), MessageRow());
            return Completion::NotDone;
        }
    }
    // The whole used block is saved; a failed save goes back to the loop restart point.
    const int last = LastUsedIndex();
    if (FileCommand(0, last, name, 's') != Completion::Done) {
        ClearBottomRows(MessageRow(), MessageRow());
        throw LoopRestart{};
    }
    return Completion::Done;
}
