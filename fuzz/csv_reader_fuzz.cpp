// Feeds arbitrary bytes to the CSV reader and checks that what it read is written
// back and read again unchanged; then imports the bytes into the sheet and checks
// that every cell keeps within the grid, its width and the formula limits.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "csv.h"
#include "sheet.h"
#include "sheet_invariants.h"
#include "sheet_csv.h"

namespace {

void CheckRewrite(const std::vector<CsvRecord>& records) {
    std::string written;
    for (const CsvRecord& record : records) {
        std::vector<std::string> fields;
        for (const CsvField& field : record) {
            fields.push_back(field.text);
        }
        AppendCsvRecord(written, fields);
    }
    std::vector<CsvRecord> again;
    CsvFault fault;
    Require(ReadCsv(written, again, fault));
    Require(again.size() == records.size());
    for (std::size_t r = 0; r < records.size(); ++r) {
        Require(again[r].size() == records[r].size());
        for (std::size_t f = 0; f < records[r].size(); ++f) {
            Require(again[r][f].text == records[r][f].text);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<CsvRecord> records;
    CsvFault fault;
    if (ReadCsv(text, records, fault)) {
        Require(fault.problem == CsvProblem::None);
        CheckRewrite(records);
    } else {
        Require(fault.problem != CsvProblem::None && fault.line >= 1 && fault.column >= 1);
    }
    ImportRefusal refusal;
    if (ImportCsv(text, 0, refusal)) {
        CheckSheetCells();
    } else {
        Require(!refusal.reason.empty());
    }
    ResetSheet();
    return 0;
}
