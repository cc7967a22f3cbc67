// Comma-separated values as RFC 4180 writes them: fields separated by commas (or
// another separator of the dialect), records ended by CR LF, a field holding the
// separator, a quote or a line break put in double quotes with each quote inside
// doubled. Lines and fields count from 1.
#pragma once

#include <climits>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct CsvField {
    std::string_view text;  // the field's bytes, its quotes taken away
    int line = 1;           // the line of the file the field starts on
    int column = 1;         // the field's place in its record
};

using CsvRecord = std::vector<CsvField>;

// The records of a text. A field's text lies in the text read, which must outlive
// the records, or, for a field whose doubled quotes were made single, in `unquoted`
// (so a table is moved, never copied: a copy's fields would point into the original).
struct CsvTable {
    std::vector<CsvRecord> records;
    std::deque<std::string> unquoted;
};

// Why a text is no CSV, and where.
enum class CsvProblem { None, QuoteInField, TextAfterQuote, OpenQuote };

struct CsvFault {
    CsvProblem problem = CsvProblem::None;
    int line = 0;
    int column = 0;
};

// How a text is read: the separator, how many records and fields of a record are
// kept (what lies beyond is read, checked and counted, never stored), and where the
// reading stops.
struct CsvReading {
    char separator = ',';
    int keptRecords = INT_MAX;
    int keptFields = INT_MAX;
    int lastRecord = INT_MAX;                 // records read at most
    std::vector<int>* fieldCounts = nullptr;  // when given: each record's number of fields
};

// What stood beyond the kept records and fields: the first field there that holds
// more than blanks (line 0: none), the number of records up to the last one holding
// such a field, and the most fields up to such a field in one record.
struct CsvBeyond {
    int line = 0;
    int column = 0;
    int records = 0;
    int fields = 0;
};

// Reads a whole text into records. A line end is CR LF, LF or CR; a line end at
// the very end closes the last record and opens none, and an empty line is a
// record of one empty field. Inside quotes the line ends stay in the field as
// they are. Returns true, or false with the fault (the records then are partial).
bool ReadCsv(std::string_view text, const CsvReading& reading, CsvTable& table, CsvFault& fault,
             CsvBeyond& beyond);
bool ReadCsv(std::string_view text, CsvTable& table, CsvFault& fault);

// The separator of a text when none was named, judged from its first lines: the one
// of ';' and tab that splits every line into the same number of fields where ','
// does not; ',' when no other one splits a line. With `decimalComma` a comma is
// the separator only when no other candidate splits a line. `unsure` is set with
// the two candidates when the lines do not decide.
struct CsvSeparatorGuess {
    char separator = ',';
    bool unsure = false;
    char first = 0;  // the candidates when unsure
    char second = 0;
};
CsvSeparatorGuess GuessSeparator(std::string_view text, bool decimalComma);

// Appends one record: the fields joined by the separator, each quoted where
// needed, and CR LF.
void AppendCsvRecord(std::string& out, std::span<const std::string> fields, char separator = ',');
