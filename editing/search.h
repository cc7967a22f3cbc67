// Search and replace (F3, Ctrl+L): the dialog on the two rows above the menu bar,
// jumps to a column, row or cell, and the search of the cells' display texts with
// optional replacement. Sheet columns and rows are 0-based; grid index = column x
// rows + row; text positions are 0-based; screen positions 1-based.
#pragma once

#include <cstdint>

inline constexpr int searchTextLength = 71;  // longest search or replacement text

// What RunSearch carries out.
enum class SearchRequest : std::uint8_t {
    None = 0,
    Text = 1,    // search (and replace) a text
    Column = 2,  // go to a column
    Row = 3,     // go to a row
    Cell = 4,    // go to a cell
};

struct SearchState {
    SearchRequest request = SearchRequest::None;
    std::int16_t column = 0;  // last typed in the dialog; the number fields start with them
    std::int16_t row = 0;
    char searchText[searchTextLength + 1] = {};
    char replacementText[searchTextLength + 1] = {};
    std::int16_t index = 0;    // grid index of the cell the search stands in
    std::int16_t start = 0;    // first character of the found text; the next scan begins here
    std::int16_t end = 0;      // last character of the found text
    std::int16_t found = 0;    // 1 when the last scan found the text
    std::uint8_t active = 0;   // 1 while a search is in progress
    std::uint8_t wrapped = 0;  // 1 once a Global search started again at A0
    std::int16_t replacing = 0;
    std::int16_t count = 0;  // replacements of the current run
    // The cursor and window when a replace run began.
    std::int16_t savedColumn = 0;
    std::int16_t savedRow = 0;
    std::int16_t savedIndex = 0;
    std::int16_t savedTopLeft = 0;
};
extern SearchState searchState;
// Everything zero, as at start-up.
void ResetSearchState();

struct SearchOptions {
    bool global = true;          // "Global": wrap once to A0; false "Fortl.": stop at the last cell
    bool wholeWord = false;      // only matches between word separators
    bool exactCase = true;       // false: a-z match A-Z
    bool confirmReplace = true;  // ask "Ersetzen? " before every replacement
};
extern SearchOptions searchOptions;
// The start values, set again whenever the main loop sets itself up.
void ResetSearchOptions();

// The F3 dialog. 1 when a request was made (request, texts and numbers set; no
// search is in progress then, so a search starts at the cursor cell's first
// character), 0 when it was left with Esc. The two rows are blank afterwards.
int SearchDialog();

// Sets where RunSearch starts: the cursor's cell, from position 0 for a new search
// or behind the last found text for one in progress.
void PrepareSearch();

// Carries out the request: a jump, or the search with its replacements.
void RunSearch();

// Scans from index/start for the search text. 1 found (index, start, end set), 0 not.
int FindNext();

// Puts the replacement in place of the found text in the cell at index.
// Completion::Done replaced, Completion::NotDone the text would grow beyond the
// cell width (the cell is unchanged).
int ReplaceMatch();
