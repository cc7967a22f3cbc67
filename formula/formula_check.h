// Formula check and preparation: cell references in formulas and prompts, the
// replacement of references by cell texts, and the entry of a calculation, which
// normalises and checks the text, resolves function calls from the innermost
// outwards and evaluates the rest. Sheet columns and rows are 0-based (A0).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "formula/functions.h"
#include "sheet/sheet.h"

// What ParseCellRef reads: column letters, a row number, or both (a cell).
enum class CellRefForm : int { Column = 0, Row = 1, Cell = 2 };

// Results of ParseCellRef.
inline constexpr int cellRefValid = 1;
inline constexpr int cellRefInvalid = 0;
inline constexpr int cellRefBeyondUsed = -1;  // valid, but at or past usedColumns / usedRows

// Reads a column ("A" … "DV"), a row ("0" … "125") or a cell ("A1", "DV125") and
// removes the blanks from the text. Returns cellRefValid, cellRefInvalid or
// cellRefBeyondUsed; ref receives what was read (the column of form Row and the row
// of form Column stay 0).
int ParseCellRef(std::string& text, CellRefForm form, CellRef& ref);
// The same for a zero-terminated buffer, edited in place.
int ParseCellRef(char* text, CellRefForm form, CellRef& ref);

// True for every character except A-Z, a-z, the digits and the code-page-437
// letters 128-154 and 224-239. The end of a text ('\0') is a separator.
bool IsWordSeparator(char c);

// The characters that end a word of a formula; a word that reads as a cell is a
// reference.
inline constexpr std::string_view referenceSeparators = "+-*/%\\^&|!().";

// Removes the blanks and upper-cases the letters: the first step of the replacement.
void UpperCaseFormula(std::string& text);

// Replaces each reference to a Value or Formula cell by that cell's display text,
// after removing blanks and upper-casing. Returns the number of references replaced,
// or -1 when a reference names a Text cell or a cell whose display text is no
// number. References to empty cells stay as typed.
int SubstituteReferences(std::string& text);

// Offers each token of the text that names a cell of the grid to `replace`, as
// SubstituteReferences does (blanks removed, upper case first): it sets the
// replacement (left empty, the token stays) and returns false to stop. Returns the
// number of tokens replaced, or -1 when `replace` stopped.
int ReplaceNamedCells(std::string& text, const std::function<bool(CellRef, std::string_view&)>& replace);

// Normalises and checks a calculation as EvaluateFormula does before it resolves the
// function calls: letters upper case, blanks gone, PI as (3.14159265), each function
// name its code letter with its argument in parentheses, signs settled. Returns 0
// with that text, or the error number of the check.
int NormaliseCalculation(std::string_view text, std::string& normalised);

// Checks a formula as text, whatever the cells it names hold now: each reference
// stands for the number 1, and the text is normalised, checked and evaluated.
// Returns 0, or the error number of a fault of the text itself (7-13, 33); errors
// that come from the values (2-6, 18, 32, 34) pass, as a recalculation meets them
// silently.
int CheckFormulaText(std::string_view formula);

// Longest calculation text that can be evaluated.
inline constexpr std::size_t workTextCapacity = 349;
inline constexpr int maxGroups = 20;

// One innermost function call: positions of its "(" and ")" in the work text.
struct FormulaGroup {
    std::int16_t open = 0;
    std::int16_t close = 0;
    NumberText argument;  // the evaluated argument, then the function's result
};

// Work data of the evaluation in progress; every evaluation overwrites it.
struct FormulaWork {
    std::array<char, workTextCapacity + 1> text{};  // zero-terminated
    std::size_t length = 0;
    std::array<FormulaGroup, maxGroups> groups{};
    int groupCount = 0;
};
extern FormulaWork formulaWork;
void ResetFormulaWork();
