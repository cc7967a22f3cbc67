// The texts of the fields the CSV reader read, record by record, as strings that
// outlive the text read.
#pragma once

#include <string>
#include <vector>

#include "tabconv/csv.h"

using CsvTexts = std::vector<std::vector<std::string>>;

inline CsvTexts FieldTexts(const CsvTable& table) {
    CsvTexts texts;
    for (const CsvRecord& record : table.records) {
        auto& row = texts.emplace_back();
        for (const CsvField& field : record) {
            row.emplace_back(field.text);
        }
    }
    return texts;
}
