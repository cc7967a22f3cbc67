// A formula of the sheet in the standard spreadsheet formula language, as other
// spreadsheets read it: rows counted from 1, the precedence and whole-number rules
// of this language made explicit, the functions under their standard names in the
// sheet's angle mode. Each translation is checked by computing it the way those
// programs do over the values the sheet shows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Cell;

struct TranslatedFormula {
    std::string text;        // "=..." in the standard language; empty: no translation
    std::string notice;      // where the other programs will show another value (UTF-8)
    std::vector<int> named;  // grid indices of the cells the formula names, in its order
};

// A display text without the blanks around it.
std::string TrimmedText(std::string_view text);

// Translates the formula of the formula cell at grid index `index` with the sheet's
// angle mode, and compares what the translation computes over the shown values of
// the cells it names with what the cell shows.
TranslatedFormula TranslateFormula(int index);
