// Comma-separated values as RFC 4180 writes them: fields separated by commas,
// records ended by CR LF, a field holding a comma, a quote or a line break put in
// double quotes with each quote inside doubled. Lines and fields count from 1.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct CsvField {
    std::string text;  // the field's bytes, its quotes taken away
    int line = 1;      // the line of the file the field starts on
    int column = 1;    // the field's place in its record
};

using CsvRecord = std::vector<CsvField>;

// Why a text is no CSV, and where.
enum class CsvProblem { None, QuoteInField, TextAfterQuote, OpenQuote };

struct CsvFault {
    CsvProblem problem = CsvProblem::None;
    int line = 0;
    int column = 0;
};

// Reads a whole text into records. A line end is CR LF, LF or CR; a line end at
// the very end closes the last record and opens none, and an empty line is a
// record of one empty field. Inside quotes the line ends stay in the field as
// they are. Returns true, or false with the fault (the records then are partial).
bool ReadCsv(std::string_view text, std::vector<CsvRecord>& records, CsvFault& fault);

// Appends one record: the fields joined by commas, each quoted where needed, and
// CR LF.
void AppendCsvRecord(std::string& out, std::span<const std::string> fields);
