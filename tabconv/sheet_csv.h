// The sheet as CSV and CSV as the sheet: the conversions the command-line
// converter runs on the one sheet. CSV is UTF-8, the sheet's texts are code page
// 437. Sheet columns and rows are 0-based; the lines and fields of CSV count from 1.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// How the CSV writes its fields and numbers: the separator (0 on import: guessed
// from the first lines), the decimal comma, and the thousands mark a number may
// carry on import (0: none).
struct CsvDialect {
    char separator = 0;
    bool decimalComma = false;
    char thousands = 0;
};

struct ImportOptions {
    int width = 0;  // 0: the smallest that holds every text
    CsvDialect dialect;
    bool keepErrors = false;  // a formula without a value is stored blank, not refused
};

// Why an import was refused (UTF-8), and the line and field of the CSV file it
// names (0: no place).
struct ImportRefusal {
    int line = 0;
    int column = 0;
    std::string reason;
};

// The used block of the sheet (A0 to the last column and row that hold a cell) as
// CSV in UTF-8, without the alignment's blanks. A text that another program would
// run or take for a number (one beginning with "=", "+", "-" or "@" that is no
// number) gets a leading "'". With `formulas`, a formula cell is "=" and its
// formula, and a text that would be read back as something else (a number, a
// leading "=" or "'", an empty text) is marked the same way. Numbers are written
// with the dialect's decimal mark.
std::string ExportCsv(bool formulas, const CsvDialect& dialect = {});

// Whether a field (blanks around it aside) is one number literal under the dialect:
// an optional sign, digits (grouped by the thousands mark where one is given), at
// most one decimal mark, an optional exponent. Then `number` is the literal with
// "." as its decimal mark, without thousands marks and a leading "+".
bool ReadNumberLiteral(std::string_view field, const CsvDialect& dialect, std::string& number);

// Fills the emptied sheet from CSV in UTF-8: a field with a leading "'" is a text
// without it, a leading "=" makes a formula cell, a number literal a value cell
// (stored as written where it fits the width), anything else a text cell kept
// whole; empty fields stay empty, a line break inside a field becomes a blank.
// Every formula gets the value it has once the cells it names have theirs; one that
// has none is refused, or with keepErrors stored blank. What the import changed or
// kept without a value is appended to `notices`, one line each. Returns true, or
// false with the refusal; the sheet then holds nothing worth saving.
bool ImportCsv(std::string_view csv, const ImportOptions& options, ImportRefusal& refusal,
               std::vector<std::string>& notices);
