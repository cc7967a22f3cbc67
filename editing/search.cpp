// Search and replace: the F3 dialog on the two rows above the menu bar, the jumps,
// and the scan of the cells' display texts in grid order (A0 ... A125, B0 ...).
// Screen positions are 1-based; sheet columns and rows 0-based; text positions
// 0-based.
#include "editing/search.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <span>
#include <string>
#include <string_view>

#include "formula/formula_check.h"
#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/results.h"
#include "sheet/sheet.h"
#include "sheet_view/bottom_area.h"
#include "sheet_view/colours.h"
#include "sheet_view/display.h"
#include "sheet_view/navigation.h"
#include "toolkit/line_editor.h"
#include "toolkit/message_line.h"
#include "toolkit/popup_menu.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_profile.h"

SearchState searchState;
SearchOptions searchOptions;

namespace {

constexpr auto kItemSearch = " Suchen "_cp437;
constexpr auto kItemReplace = "Wechseln"_cp437;
constexpr auto kItemOptions = "Optionen"_cp437;
constexpr auto kLabelSearchFor = "Suchen nach:  "_cp437;
constexpr auto kLabelContinue = "Weiter suchen:  "_cp437;
constexpr auto kHintContinue = "CTRL+L"_cp437;
constexpr auto kItemColumn = "Spalt"_cp437;
constexpr auto kItemRow = "Reihe"_cp437;
constexpr auto kItemCell = "Zelle"_cp437;
constexpr auto kItemTerm = "Begriff"_cp437;
constexpr auto kPromptColumn = "Spalt-Nr: "_cp437;
constexpr auto kPromptRow = "Reihe-Nr: "_cp437;
constexpr auto kPromptCell = "Spalt und Reihe-Nr (z.B. A1): "_cp437;
constexpr auto kPromptTerm = "Begriff: "_cp437;
constexpr auto kItemFind = "Suche nach "_cp437;
constexpr auto kItemChangeTo = "Ändern in: "_cp437;
constexpr auto kItemScope = "Bereiche"_cp437;
constexpr auto kItemWholeWord = "GanzWort"_cp437;
constexpr auto kItemExactCase = "Buchstäbl."_cp437;
constexpr auto kItemConfirm = "WechselAbfrag"_cp437;
constexpr auto kValueGlobal = "Global"_cp437;
constexpr auto kValueOnward = "Fortl."_cp437;
constexpr auto kValueYes = "Ja  "_cp437;
constexpr auto kValueNo = "Nein"_cp437;
constexpr auto kSearchingNotice = "Suchen..."_cp437;
// Shortest time between two presentations of the searching notice: a replace run
// without confirmation finds one text after the other far faster than anyone reads.
constexpr std::int64_t kNoticeIntervalMs = 40;
constexpr auto kReplaceQuestion = "Ersetzen? "_cp437;
constexpr auto kTooLong = "Nicht gewechselt wegen unzureichender Wirtstring-Länge"_cp437;
constexpr auto kNotFound = "Suchbegriff Nicht gefunden!"_cp437;
constexpr auto kReplacedCount = " Male gewechselt."_cp437;

constexpr std::array<std::string_view, 3> kMainItems = {kItemSearch, kItemReplace, kItemOptions};
constexpr std::array<std::string_view, 4> kSearchItems = {kItemColumn, kItemRow, kItemCell, kItemTerm};
constexpr std::array<std::string_view, 2> kReplaceItems = {kItemFind, kItemChangeTo};
constexpr std::array<std::string_view, 4> kOptionItems = {kItemScope, kItemWholeWord, kItemExactCase,
                                                          kItemConfirm};

constexpr int kMainStep = 10;
constexpr int kSearchMenuOffset = 14;  // the "Suchen nach:" menu stands right of its label
constexpr int kSearchStep = 8;
constexpr int kReplaceStep = 12;
constexpr int kReplaceFieldOffset = 13;  // the two text fields start behind the menu
constexpr int kOptionStep = 23;
constexpr int kOptionValueOffset = 15;  // each value stands right of its label
constexpr int kHintForeground = 1;
constexpr int kFieldForeground = 0;
constexpr int kFieldBackground = 15;
constexpr int kTermFieldRight = 75;
constexpr int kNumberFieldLength = 3;
constexpr int kCellFieldLength = 7;
constexpr int kCtrlL = 12;

enum class MainItem : int { Search = 0, Replace = 1, Options = 2 };
enum class SearchItem : int { Column = 0, Row = 1, Cell = 2, Term = 3 };
enum class OptionItem : int { Scope = 0, WholeWord = 1, ExactCase = 2, Confirm = 3 };

// Where the dialog goes next.
enum class DialogStep : std::uint8_t { MainMenu, Search, Replace, Options, Finish, Escaped };

struct DialogPlace {
    int left;    // bottom-area left + 3
    int top;     // bottom row - 2
    int bottom;  // bottom row - 1, the message row
    int right;   // bottom-area right
};

DialogPlace CurrentDialogPlace() {
    const ScreenLayout& layout = sheet.layout;
    return {
        .left = SheetMenuLeft(), .top = UpperMenuRow(), .bottom = MessageRow(), .right = layout.bottomRight};
}

constexpr std::int64_t kNoticeNeverShown = INT64_MIN / 2;
std::int64_t noticeShownAt = kNoticeNeverShown;

// Whether a scan shows the searching notice: when the last one was shown at least
// kNoticeIntervalMs ago.
bool NoticeDue() {
    const std::int64_t now = MonotonicMs();
    if (now - noticeShownAt < kNoticeIntervalMs) {
        return false;
    }
    noticeShownAt = now;
    return true;
}

void ClearDialog(const DialogPlace& place) { ClearRect(place.left, place.top, place.right, place.bottom); }
void ClearDialogRow(const DialogPlace& place, int row) { ClearRect(place.left, row, place.right, row); }

// A menu of the dialog accepting Enter only; true when an item was chosen.
bool ChooseSearchItem(int left, int top, std::span<const std::string_view> items) {
    return PopupMenu(left, top, items, {KeyChar::Enter, keyListEnd}) != KeyChar::Esc;
}

// Edits a text field in black on white; the attribute before is put back.
template <std::size_t N>
int EditSearchField(int left, int row, int right, char (&buffer)[N], int maxLength) {
    const int attribute = SetColors(kFieldForeground, kFieldBackground);
    const int result = LineEditor(left, row, right, std::span<char>(buffer, N), maxLength);
    SetAttribute(attribute);
    return result;
}

// ---- Drawing ----------------------------------------------------------------

void DrawSearchMenuLabels(const DialogPlace& place) {
    ClearDialog(place);
    PutString(place.left, place.top, kLabelSearchFor);
    const int hint = place.left + PutString(place.left, place.bottom, kLabelContinue);
    PutColoredString(hint, place.bottom, kHintForeground, colorScheme.menuBackground, kHintContinue);
}

std::string_view YesNoValue(bool value) { return value ? kValueYes : kValueNo; }

void DrawOptionValues(const DialogPlace& place) {
    const int fg = colorScheme.keyLabelColour;
    const int bg = colorScheme.menuBackground;
    const int leftValue = place.left + kOptionValueOffset;
    const int rightValue = leftValue + kOptionStep;
    PutColoredString(leftValue, place.top, fg, bg, searchOptions.global ? kValueGlobal : kValueOnward);
    PutColoredString(rightValue, place.top, fg, bg, YesNoValue(searchOptions.wholeWord));
    PutColoredString(leftValue, place.bottom, fg, bg, YesNoValue(searchOptions.exactCase));
    PutColoredString(rightValue, place.bottom, fg, bg, YesNoValue(searchOptions.confirmReplace));
}

// Blanks a replace field and writes its text there in the menu colours. A text
// longer than the field is cut at its end: beyond it lie columns that blanking the
// dialog does not reach.
void ShowReplaceField(const DialogPlace& place, int row, const char* text) {
    const int left = place.left + kReplaceFieldOffset;
    const int right = place.right - 1;
    ClearRect(left, row, right, row);
    PutString(left, row, std::string_view(text).substr(0, static_cast<std::size_t>(right - left + 1)));
}

// ---- Prompts ----------------------------------------------------------------

// The initial text of a number field: what the dialog last read.
std::string NumberFieldText(CellRefForm form) {
    switch (form) {
        case CellRefForm::Column:
            return ColumnName(searchState.column);
        case CellRefForm::Row:
            return std::to_string(searchState.row);
        case CellRefForm::Cell:
            return CellName(searchState.column, searchState.row);
    }
    return {};
}

// Asks for a column, row or cell until it reads as one or the user leaves with Esc.
// True with column and row set, false on Esc.
bool AskReference(const DialogPlace& place, std::string_view prompt, CellRefForm form) {
    const int length = form == CellRefForm::Cell ? kCellFieldLength : kNumberFieldLength;
    for (;;) {
        ClearDialogRow(place, place.bottom);
        const int left = place.left + PutString(place.left, place.bottom, prompt);
        char buffer[kCellFieldLength + 1] = {};
        NumberFieldText(form).copy(buffer, static_cast<std::size_t>(length));
        if (EditSearchField(left, place.bottom, left + length - 1, buffer, length) == LeftWith::Esc) {
            return false;
        }
        CellRef ref{};
        if (ParseCellRef(buffer, form, ref) != cellRefInvalid) {
            if (form != CellRefForm::Row) {
                searchState.column = ref.column;
            }
            if (form != CellRefForm::Column) {
                searchState.row = ref.row;
            }
            return true;
        }
        if (form != CellRefForm::Cell) {
            Beep();
        }
    }
}

// The "Begriff: " prompt: Enter with a text finishes, with no text goes back to the
// main menu; Esc and Tab go back to the "Suchen nach:" menu.
DialogStep AskSearchTerm(const DialogPlace& place) {
    ClearDialogRow(place, place.bottom);
    const int left = place.left + PutString(place.left, place.bottom, kPromptTerm);
    if (EditSearchField(left, place.bottom, kTermFieldRight, searchState.searchText, searchTextLength) !=
        LeftWith::Enter) {
        return DialogStep::Search;
    }
    if (searchState.searchText[0] == '\0') {
        return DialogStep::MainMenu;
    }
    searchState.request = SearchRequest::Text;
    return DialogStep::Finish;
}

// ---- Parts of the dialog ----------------------------------------------------

DialogStep RunMainSearchMenu(const DialogPlace& place) {
    ClearDialog(place);
    SetMenuShape({.columns = static_cast<int>(kMainItems.size()), .step = kMainStep});
    if (!ChooseSearchItem(place.left, place.top, kMainItems)) {
        ClearDialog(place);
        return DialogStep::Escaped;
    }
    switch (static_cast<MainItem>(menuSettings.choice)) {
        case MainItem::Search:
            menuSettings.choice = 0;
            return DialogStep::Search;
        case MainItem::Replace:
            return DialogStep::Replace;
        case MainItem::Options:
            return DialogStep::Options;
    }
    return DialogStep::MainMenu;
}

// " Suchen ": the jump prompts and the search term; a left prompt shows the menu
// again on the item last chosen.
DialogStep RunSearchPart(const DialogPlace& place) {
    for (;;) {
        DrawSearchMenuLabels(place);
        SetMenuShape({.columns = static_cast<int>(kSearchItems.size()), .step = kSearchStep});
        const bool chosen = ChooseSearchItem(place.left + kSearchMenuOffset, place.top, kSearchItems);
        ClearDialogRow(place, place.bottom);
        if (!chosen) {
            return DialogStep::MainMenu;
        }
        switch (static_cast<SearchItem>(menuSettings.choice)) {
            case SearchItem::Column:
                if (AskReference(place, kPromptColumn, CellRefForm::Column)) {
                    searchState.request = SearchRequest::Column;
                    return DialogStep::Finish;
                }
                break;
            case SearchItem::Row:
                if (AskReference(place, kPromptRow, CellRefForm::Row)) {
                    searchState.request = SearchRequest::Row;
                    return DialogStep::Finish;
                }
                break;
            case SearchItem::Cell:
                if (AskReference(place, kPromptCell, CellRefForm::Cell)) {
                    searchState.request = SearchRequest::Cell;
                    return DialogStep::Finish;
                }
                break;
            case SearchItem::Term: {
                const DialogStep next = AskSearchTerm(place);
                if (next != DialogStep::Search) {
                    return next;
                }
                break;
            }
        }
    }
}

// "Wechseln": the search text on the upper row, the replacement on the lower one;
// leaving the replacement field with a search text starts the replace run.
DialogStep RunReplacePart(const DialogPlace& place) {
    ClearDialog(place);
    const int left = place.left + kReplaceFieldOffset;
    const int right = place.right - 1;
    for (;;) {
        SetMenuShape({.columns = 1, .rows = static_cast<int>(kReplaceItems.size()), .step = kReplaceStep});
        if (!ChooseSearchItem(place.left, place.top, kReplaceItems)) {
            return DialogStep::MainMenu;
        }
        if (menuSettings.choice == 0) {
            EditSearchField(left, place.top, right, searchState.searchText, searchTextLength);
            ShowReplaceField(place, place.top, searchState.searchText);
            continue;
        }
        EditSearchField(left, place.bottom, right, searchState.replacementText, searchTextLength);
        ShowReplaceField(place, place.bottom, searchState.replacementText);
        if (searchState.searchText[0] != '\0') {
            searchState.replacing = 1;
            searchState.request = SearchRequest::Text;
            return DialogStep::Finish;
        }
    }
}

void FlipOption(OptionItem item) {
    switch (item) {
        case OptionItem::Scope:
            searchOptions.global = !searchOptions.global;
            break;
        case OptionItem::WholeWord:
            searchOptions.wholeWord = !searchOptions.wholeWord;
            if (searchOptions.wholeWord) {
                searchOptions.exactCase = true;  // whole words are compared exactly
            }
            break;
        case OptionItem::ExactCase:
            searchOptions.exactCase = !searchOptions.exactCase;
            break;
        case OptionItem::Confirm:
            searchOptions.confirmReplace = !searchOptions.confirmReplace;
            break;
    }
}

DialogStep RunOptionsPart(const DialogPlace& place) {
    ClearDialog(place);
    for (;;) {
        DrawOptionValues(place);
        SetMenuShape({.columns = 2, .rows = 2, .step = kOptionStep});
        if (!ChooseSearchItem(place.left, place.top, kOptionItems)) {
            return DialogStep::MainMenu;
        }
        FlipOption(static_cast<OptionItem>(menuSettings.choice));
    }
}

// ---- The scan ---------------------------------------------------------------

const char* DisplayAt(int index) {
    const Cell* cell = CellAt(index);
    return cell != nullptr && cell->display != nullptr ? cell->display : nullptr;
}

int DisplayLength(int index) {
    const char* text = DisplayAt(index);
    return text == nullptr ? 0 : static_cast<int>(std::strlen(text));
}

// Position of the first occurrence of the search text at or after `from`, or -1.
int FindInText(const char* text, int from) {
    const bool blind = !searchOptions.exactCase;
    const std::string haystack = blind ? UpperAsciiText(text) : std::string(text);
    const std::string needle = blind ? UpperAsciiText(searchState.searchText) : searchState.searchText;
    const std::size_t at = haystack.find(needle, static_cast<std::size_t>(from));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

bool IsWholeWordMatch() {
    const char* text = DisplayAt(searchState.index);
    const int length = DisplayLength(searchState.index);
    const bool before = searchState.start == 0 || IsWordSeparator(text[searchState.start - 1]);
    const bool after = searchState.end + 1 >= length || IsWordSeparator(text[searchState.end + 1]);
    return before && after;
}

// One pass over the grid from index/start to the last cell.
int ScanForText() {
    int index = searchState.index;
    int start = searchState.start;
    if (index < cellCount && DisplayLength(index) <= start) {
        ++index;
        start = 0;
    }
    const int needle = static_cast<int>(std::strlen(searchState.searchText));
    for (; index < cellCount; ++index, start = 0) {
        PollBreak();
        const char* text = DisplayAt(index);
        if (text == nullptr || text[0] == '\0') {
            continue;
        }
        const int at = FindInText(text, start);
        if (at >= 0) {
            searchState.index = static_cast<std::int16_t>(index);
            searchState.start = static_cast<std::int16_t>(at);
            searchState.end = static_cast<std::int16_t>(at + needle - 1);
            searchState.found = 1;
            return 1;
        }
    }
    searchState.found = 0;
    return 0;
}

// Moves the scan start behind the found text, to the next cell when that is past
// the text.
void SkipFoundText() {
    searchState.start = static_cast<std::int16_t>(searchState.end + 1);
    if (searchState.start >= DisplayLength(searchState.index)) {
        searchState.start = 0;
        ++searchState.index;
    }
}

// ---- The run ----------------------------------------------------------------

int ClampedIndex(int index) { return index < 0 ? 0 : index >= cellCount ? cellCount - 1 : index; }

// The part of the found text that lies inside the cursor cell, or an empty text.
std::string_view VisibleMatch() {
    const char* text = DisplayAt(searchState.index);
    const int width = sheet.cellWidth;
    if (text == nullptr || searchState.start >= width) {
        return {};
    }
    const int last = searchState.end < width ? searchState.end : width - 1;
    return std::string_view(text + searchState.start, static_cast<std::size_t>(last - searchState.start + 1));
}

// Puts the cursor on the found cell and shows the found characters highlighted.
void ShowMatch() {
    ShowCell(sheetView, searchState.index);
    // The draw-only pass leaves the cursor cell and its name to the caller.
    DrawCursorCell(sheetView, colorScheme.cursorBackground);
    DrawCellName(sheetView);
    PutColoredString(sheetView.cursorX + searchState.start, sheetView.cursorY, colorScheme.matchForeground,
                     colorScheme.cursorBackground, VisibleMatch());
}

// Draws the cursor cell again in its own colours, without the highlight.
void HideMatch() { DrawCursorCell(sheetView, colorScheme.cursorBackground); }

// Waits at a found text; true for Ctrl+L. Any other key is used up whole.
bool WaitAtMatch() {
    const int key = ReadKey();
    if (key == 0) {
        ReadKey();
    }
    return key == kCtrlL;
}

void ReplaceFound() {
    if (ReplaceMatch() == Completion::NotDone) {
        if (!searchOptions.confirmReplace) {
            ShowMatch();  // the run did not show it: the message is about this cell
        }
        ShowMessage(kTooLong, MessageMode::Acknowledge);
        searchState.start = 0;
        ++searchState.index;  // the rest of that cell is skipped
        return;
    }
    searchState.start =
        static_cast<std::int16_t>(searchState.start + std::strlen(searchState.replacementText));
    ++searchState.count;
    sheet.modified = 1;
}

// Ends a replace run: the count is reported; when nothing more was found the cursor
// and the window go back to where the run began.
void EndReplaceRun(bool exhausted) {
    ShowCell(sheetView, ClampedIndex(searchState.index));
    const std::string message = std::to_string(searchState.count) + std::string(kReplacedCount);
    ShowMessage(message, MessageMode::Acknowledge);
    searchState.replacing = 0;
    searchState.count = 0;
    searchState.active = 0;
    if (exhausted) {
        sheetView.topLeft = searchState.savedTopLeft;
        ShowCell(sheetView, searchState.savedIndex);
    }
    RequestRedraw();
}

void RunJump(int column, int row) {
    ShowCell(sheetView, GridIndex(column, row));
    searchState.active = 0;  // a jump leaves no search in progress
}

// What the user did at a found text during a replace run.
enum class MatchAnswer : std::uint8_t { Replace, Skip, Stop };

MatchAnswer AskAtMatch() {
    if (!searchOptions.confirmReplace) {
        return MatchAnswer::Replace;
    }
    const int answer = ShowMessage(kReplaceQuestion, MessageMode::Question);
    HideMatch();
    return answer == Answer::Yes  ? MatchAnswer::Replace
           : answer == Answer::No ? MatchAnswer::Skip
                                  : MatchAnswer::Stop;
}

// A break that leaves the loop in the middle of a run ends the run, so that a
// later Ctrl+L does not go on replacing unasked.
struct SearchRunGuard {
    int exceptionsAtStart = std::uncaught_exceptions();
    SearchRunGuard() = default;
    SearchRunGuard(const SearchRunGuard&) = delete;
    SearchRunGuard& operator=(const SearchRunGuard&) = delete;
    ~SearchRunGuard() {
        if (std::uncaught_exceptions() > exceptionsAtStart) {
            searchState.replacing = 0;
            searchState.count = 0;
            searchState.active = 0;
        }
    }
};

void RunTextSearch() {
    SearchRunGuard guard;
    for (;;) {
        if (FindNext() == Completion::NotDone) {
            if (searchOptions.global && searchState.wrapped == 0) {
                searchState.start = 0;
                searchState.index = 0;
                searchState.wrapped = 1;
                continue;
            }
            Beep();
            if (searchState.replacing == 0) {
                ShowMessage(kNotFound, MessageMode::Acknowledge);
                return;
            }
            EndReplaceRun(true);
            return;
        }
        // A replace run without confirmation shows only where it ends.
        if (searchState.replacing == 0 || searchOptions.confirmReplace) {
            ShowMatch();
        }
        if (searchState.replacing == 0) {
            if (WaitAtMatch()) {
                PrepareSearch();
                continue;
            }
            HideMatch();
            RequestRedraw();
            searchState.active = 0;
            return;
        }
        switch (AskAtMatch()) {
            case MatchAnswer::Replace:
                ReplaceFound();
                break;
            case MatchAnswer::Skip:
                searchState.start = static_cast<std::int16_t>(searchState.end + 1);
                break;
            case MatchAnswer::Stop:
                EndReplaceRun(false);
                return;
        }
    }
}

}  // namespace

void ResetSearchState() {
    searchState = SearchState{};
    noticeShownAt = kNoticeNeverShown;
}
void ResetSearchOptions() { searchOptions = SearchOptions{}; }

int SearchDialog() {
    ScreenStateGuard guard;
    SetColors(colorScheme.menuForeground, colorScheme.menuBackground);
    const DialogPlace place = CurrentDialogPlace();
    DialogStep step = DialogStep::MainMenu;
    for (;;) {
        switch (step) {
            case DialogStep::MainMenu:
                step = RunMainSearchMenu(place);
                break;
            case DialogStep::Search:
                step = RunSearchPart(place);
                break;
            case DialogStep::Replace:
                step = RunReplacePart(place);
                break;
            case DialogStep::Options:
                step = RunOptionsPart(place);
                break;
            case DialogStep::Finish:
                ClearDialog(place);
                searchState.count = 0;
                // A new request starts afresh, also after a search that found nothing.
                searchState.active = 0;
                return Completion::Done;
            case DialogStep::Escaped:
                return Completion::NotDone;
        }
    }
}

void PrepareSearch() {
    if (!searchOptions.exactCase) {
        for (char& c : searchState.searchText) {
            c = UpperAscii(c);
        }
    }
    if (searchOptions.global) {
        searchState.wrapped = 0;
    }
    if (searchState.replacing != 0) {
        searchState.savedColumn = sheetView.column;
        searchState.savedRow = sheetView.row;
        searchState.savedIndex = sheetView.index;
        searchState.savedTopLeft = sheetView.topLeft;
    }
    searchState.index = sheetView.index;
    if (searchState.active == 0) {
        searchState.active = 1;
        searchState.start = 0;
        return;
    }
    searchState.start = static_cast<std::int16_t>(searchState.end + 1);
    // On the last cell the start stays behind the text, so the scan finds nothing more.
    if (searchState.start >= DisplayLength(searchState.index) && searchState.index < cellCount - 1) {
        searchState.start = 0;
        ++searchState.index;
    }
}

void RunSearch() {
    switch (searchState.request) {
        case SearchRequest::None:
            searchState.active = 0;
            return;
        case SearchRequest::Column:
            RunJump(searchState.column, sheetView.row);
            return;
        case SearchRequest::Row:
            RunJump(sheetView.column, searchState.row);
            return;
        case SearchRequest::Cell:
            RunJump(searchState.column, searchState.row);
            return;
        case SearchRequest::Text:
            RunTextSearch();
            return;
    }
}

int FindNext() {
    if (searchState.searchText[0] == '\0') {
        searchState.found = 0;
        return Completion::NotDone;
    }
    for (;;) {
        const bool notice = NoticeDue();
        if (notice) {
            ShowMessage(kSearchingNotice, MessageMode::Notice);
        }
        const int found = ScanForText();
        if (notice) {
            ShowMessage({}, MessageMode::RemoveNotice);
        }
        if (found == Completion::NotDone) {
            return Completion::NotDone;
        }
        if (!searchOptions.wholeWord || IsWholeWordMatch()) {
            return Completion::Done;
        }
        SkipFoundText();
    }
}

int ReplaceMatch() {
    Cell* cell = CellAt(searchState.index);
    if (cell == nullptr || cell->display == nullptr) {
        return Completion::NotDone;
    }
    std::string text(cell->display);
    const auto start = static_cast<std::size_t>(searchState.start);
    const auto end = static_cast<std::size_t>(searchState.end);
    if (start > end || end >= text.size()) {
        return Completion::NotDone;
    }
    const std::size_t replacementLength = std::strlen(searchState.replacementText);
    text.replace(start, end - start + 1, searchState.replacementText);
    // Blanks that only align the text give way to a longer replacement: first those
    // in front of the text, then those behind it.
    std::size_t excess = text.size() > sheet.cellWidth ? text.size() - sheet.cellWidth : 0;
    const std::size_t leading = std::min(excess, text.find_first_not_of(' '));
    const std::size_t droppedInFront = std::min(leading, start);
    text.erase(0, droppedInFront);
    excess -= droppedInFront;
    const std::size_t replacedEnd = start - droppedInFront + replacementLength;
    const std::size_t lastText = text.find_last_not_of(' ');
    const std::size_t trailing = lastText == std::string::npos ? 0 : text.size() - 1 - lastText;
    const std::size_t droppedBehind = std::min({excess, trailing, text.size() - replacedEnd});
    text.erase(text.size() - droppedBehind);
    // A text longer than the cell would be cut when the sheet is saved.
    if (text.size() > sheet.cellWidth) {
        return Completion::NotDone;
    }
    std::memcpy(cell->display, text.c_str(), text.size() + 1);
    DisplayChanged(*cell);
    searchState.start = static_cast<std::int16_t>(searchState.start - droppedInFront);
    return Completion::Done;
}
