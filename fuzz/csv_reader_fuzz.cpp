// Feeds arbitrary bytes to the CSV reader and checks that what it read is written
// back and read again unchanged, under each separator and the decimal comma; then
// imports the bytes into the sheet and checks that every cell keeps within the
// grid, its width and the formula limits.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/sheet_invariants.h"
#include "sheet/sheet.h"
#include "tabconv/csv.h"
#include "tabconv/sheet_csv.h"

namespace {

void CheckRewrite(const std::vector<CsvRecord>& records, char separator) {
    std::string written;
    for (const CsvRecord& record : records) {
        std::vector<std::string> fields;
        for (const CsvField& field : record) {
            fields.emplace_back(field.text);
        }
        AppendCsvRecord(written, fields, separator);
    }
    CsvTable again;
    CsvFault fault;
    CsvBeyond beyond;
    Require(ReadCsv(written, CsvReading{.separator = separator}, again, fault, beyond));
    Require(again.records.size() == records.size());
    for (std::size_t r = 0; r < records.size(); ++r) {
        Require(again.records[r].size() == records[r].size());
        for (std::size_t f = 0; f < records[r].size(); ++f) {
            Require(again.records[r][f].text == records[r][f].text);
        }
    }
}

}  // namespace

// The first byte picks the dialect: the separator (guessed, ",", ";" or tab), the
// decimal comma and the thousands mark; the rest is the CSV text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    constexpr char separators[] = {0, ',', ';', '\t'};
    CsvDialect dialect;
    dialect.separator = separators[data[0] & 3];
    dialect.decimalComma = (data[0] & 4) != 0;
    dialect.thousands = (data[0] & 8) == 0 ? 0 : dialect.decimalComma ? '.' : ',';
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const char separator =
        dialect.separator != 0 ? dialect.separator : GuessSeparator(text, dialect.decimalComma).separator;
    CsvTable table;
    CsvFault fault;
    CsvBeyond beyond;
    if (ReadCsv(text, CsvReading{.separator = separator}, table, fault, beyond)) {
        Require(fault.problem == CsvProblem::None && beyond.line == 0);
        CheckRewrite(table.records, separator);
    } else {
        Require(fault.problem != CsvProblem::None && fault.line >= 1 && fault.column >= 1);
    }
    ImportRefusal refusal;
    std::vector<std::string> notices;
    if (ImportCsv(text, ImportOptions{.dialect = dialect, .keepErrors = (data[0] & 16) != 0}, refusal,
                  notices)) {
        CheckSheetCells();
    } else {
        Require(!refusal.reason.empty());
    }
    ResetSheet();
    return 0;
}
