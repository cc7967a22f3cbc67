// The CSV reader and writer: fields, quotes, line ends and the places of faults.
#include "csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::vector<std::string>>;

// Only the texts are kept, without line and column, so a test can compare whole files with a
// nested list in one step.
Texts FieldTexts(const std::vector<CsvRecord>& records) {
    Texts texts;
    for (const CsvRecord& record : records) {
        auto& row = texts.emplace_back();
        for (const CsvField& field : record) {
            row.push_back(field.text);
        }
    }
    return texts;
}

TEST(CsvReader, FieldsQuotesAndLineEnds) {
    struct Case {
        const char* text;
        Texts records;
    };
    // A line end closes a record but does not open another, so "a\rb\r" gives two records and an
    // empty text gives none. An empty line is still a record with one empty field.
    const Case cases[] = {
        {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"a,b\nc", {{"a", "b"}, {"c"}}},
        {"a\rb\r", {{"a"}, {"b"}}},
        {"\"x, y\",\"say \"\"hi\"\"\"\r\n", {{"x, y", "say \"hi\""}}},
        {"\"one\r\ntwo\",\"3\n4\"\r\n", {{"one\r\ntwo", "3\n4"}}},
        {",,\r\n\"\",x", {{"", "", ""}, {"", "x"}}},
        {"\r\n\r\n", {{""}, {""}}},
        {" a , b ", {{" a ", " b "}}},  // blanks belong to the field
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<CsvRecord> records;
        CsvFault fault;
        ASSERT_TRUE(ReadCsv(c.text, records, fault));
        EXPECT_EQ(FieldTexts(records), c.records);
    }
}

TEST(CsvReader, FieldsKnowTheLineTheyStartOnAndTheirPlace) {
    std::vector<CsvRecord> records;
    CsvFault fault;
    ASSERT_TRUE(ReadCsv("a,\"b\r\nb\"\r\nc,d,e\n", records, fault));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0][1].line, 1);
    EXPECT_EQ(records[0][1].column, 2);
    EXPECT_EQ(records[1][2].line, 3);
    EXPECT_EQ(records[1][2].column, 3);
}

TEST(CsvReader, FaultsNameTheirLineAndField) {
    struct Case {
        const char* text;
        CsvProblem problem;
        int line;
        int column;
    };
    const Case cases[] = {
        {"ab\"c\r\n", CsvProblem::QuoteInField, 1, 1},
        {"x,\"ab\"c", CsvProblem::TextAfterQuote, 1, 2},
        {"x\r\ny,\"ab\r\ncd", CsvProblem::OpenQuote, 2, 2},
        {"x\n\n\"", CsvProblem::OpenQuote, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<CsvRecord> records;
        CsvFault fault;
        EXPECT_FALSE(ReadCsv(c.text, records, fault));
        EXPECT_EQ(fault.problem, c.problem);
        EXPECT_EQ(fault.line, c.line);
        EXPECT_EQ(fault.column, c.column);
    }
}

TEST(CsvWriter, QuotesOnlyWhereNeededAndEndsWithCrLf) {
    const std::vector<std::string> fields = {"a", "b,c", "say \"hi\"", "", "x\ny", " blank "};
    // Text already in the string shows that the record is appended and replaces nothing.
    std::string out = "head\r\n";
    AppendCsvRecord(out, fields);
    EXPECT_EQ(out, "head\r\na,\"b,c\",\"say \"\"hi\"\"\",,\"x\ny\", blank \r\n");
    std::vector<CsvRecord> records;
    CsvFault fault;
    ASSERT_TRUE(ReadCsv(out, records, fault));
    // Reading the output back proves that the unquoted field " blank " keeps its blanks.
    EXPECT_EQ(FieldTexts(records), (Texts{{"head"}, fields}));
}

}  // namespace
