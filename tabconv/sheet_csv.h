// The sheet as CSV and CSV as the sheet: the conversions the command-line
// converter runs on the one sheet. CSV is UTF-8, the sheet's texts are code page
// 437. Sheet columns and rows are 0-based; the lines and fields of CSV count from 1.
#pragma once

#include <string>
#include <string_view>

// Why an import was refused (UTF-8), and the line and field of the CSV file it
// names (0: no place).
struct ImportRefusal {
    int line = 0;
    int column = 0;
    std::string reason;
};

// The used block of the sheet (A0 to the last column and row that hold a cell) as
// CSV in UTF-8, without the alignment's blanks. With `formulas`, a formula cell is
// "=" and its formula, and a text that would be read back as something else (a
// number, a formula, a leading "'", an empty text) gets a leading "'".
std::string ExportCsv(bool formulas);

// Fills the emptied sheet from CSV in UTF-8: a field with a leading "'" is a text
// without it, a leading "=" makes a formula cell, a number a value cell as typed
// entries make it, anything else a text cell; empty fields stay empty, a line break
// inside a field becomes a blank. `width` 0 takes the smallest cell width that holds
// every text (10 to 71). Each formula is evaluated as it is entered (after the texts
// and numbers, in grid order), then the sheet is recalculated once. Returns true,
// or false with the refusal; the sheet then holds nothing worth saving.
bool ImportCsv(std::string_view csv, int width, ImportRefusal& refusal);
