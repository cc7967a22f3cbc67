// The CSV reader and writer: fields, quotes, line ends and the places of faults.
#include "tabconv/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/csv_fields.h"

namespace {

TEST(CsvReader, FieldsQuotesAndLineEnds) {
    struct Case {
        const char* text;
        CsvTexts records;
    };
    // Outside quotes CR, LF and CR LF each end a record; inside them they belong to the field. A
    // line end at the end of the text opens no further record, so "a\rb\r" gives two, while an
    // empty line is a record of one empty field and an empty text gives no record. In a quoted
    // field two quotes stand for one, so four quotes in a row read as a single quote.
    const Case cases[] = {
        {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"a,b\nc", {{"a", "b"}, {"c"}}},
        {"a\rb\r", {{"a"}, {"b"}}},
        {"\"x, y\",\"say \"\"hi\"\"\"\r\n", {{"x, y", "say \"hi\""}}},
        {"\"\"\"\",\"a\"\"\"\"b\"\"\",\"\"\"\r\n\"\"\"\n", {{"\"", "a\"\"b\"", "\"\r\n\""}}},
        {"\"one\r\ntwo\",\"3\n4\"\r\n", {{"one\r\ntwo", "3\n4"}}},
        {",,\r\n\"\",x", {{"", "", ""}, {"", "x"}}},
        {"\r\n\r\n", {{""}, {""}}},
        {" a , b ", {{" a ", " b "}}},  // blanks belong to the field
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CsvTable table;
        CsvFault fault;
        ASSERT_TRUE(ReadCsv(c.text, table, fault));
        EXPECT_EQ(FieldTexts(table), c.records);
    }
}

TEST(CsvReader, FieldsKnowTheLineTheyStartOnAndTheirPlace) {
    CsvTable table;
    CsvFault fault;
    ASSERT_TRUE(ReadCsv("a,\"b\r\nb\"\r\nc,d,e\n", table, fault));
    ASSERT_EQ(table.records.size(), 2u);
    EXPECT_EQ(table.records[0][1].line, 1);
    EXPECT_EQ(table.records[0][1].column, 2);
    EXPECT_EQ(table.records[1][2].line, 3);
    EXPECT_EQ(table.records[1][2].column, 3);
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
        CsvTable table;
        CsvFault fault;
        EXPECT_FALSE(ReadCsv(c.text, table, fault));
        EXPECT_EQ(fault.problem, c.problem);
        EXPECT_EQ(fault.line, c.line);
        EXPECT_EQ(fault.column, c.column);
    }
}

TEST(CsvWriter, QuotesOnlyWhereNeededAndEndsWithCrLf) {
    const std::vector<std::string> fields = {"a", "b,c", "say \"hi\"", "", "x\ny", " blank "};
    // The text starts with a record so that appending is told apart from replacing. Blanks at the
    // edges need no quotes, because the reader keeps them.
    std::string out = "head\r\n";
    AppendCsvRecord(out, fields);
    EXPECT_EQ(out, "head\r\na,\"b,c\",\"say \"\"hi\"\"\",,\"x\ny\", blank \r\n");
    CsvTable table;
    CsvFault fault;
    ASSERT_TRUE(ReadCsv(out, table, fault));
    EXPECT_EQ(FieldTexts(table), (CsvTexts{{"head"}, fields}));
}

}  // namespace

namespace {

TEST(CsvReader, OtherSeparatorsSplitOnlyThere) {
    CsvTable table;
    CsvFault fault;
    CsvBeyond beyond;
    ASSERT_TRUE(ReadCsv("a;\"b;c\";1,5\r\nx\ty", CsvReading{.separator = ';'}, table, fault, beyond));
    EXPECT_EQ(FieldTexts(table), (CsvTexts{{"a", "b;c", "1,5"}, {"x\ty"}}));
    ASSERT_TRUE(ReadCsv("a\t\"b\tc\"\t1,5\r\n", CsvReading{.separator = '\t'}, table, fault, beyond));
    EXPECT_EQ(FieldTexts(table), (CsvTexts{{"a", "b\tc", "1,5"}}));
    std::string out;
    AppendCsvRecord(out, std::vector<std::string>{"a;b", "1,5", "c"}, ';');
    EXPECT_EQ(out, "\"a;b\";1,5;c\r\n");
}

// Beyond the kept records and fields nothing is stored; the first field there
// that holds more than blanks and the extent of such fields are reported.
TEST(CsvReader, WhatLiesBeyondTheLimitsIsCountedNotStored) {
    std::string text = "a,b,c, ,\t\r\n";
    text += std::string(100000, ',') + "\r\n";
    text += "1,2\r\n\r\n,, x ,\"y\"\r\n\r\n";
    CsvTable table;
    CsvFault fault;
    CsvBeyond beyond;
    const CsvReading reading{.keptRecords = 3, .keptFields = 2};
    ASSERT_TRUE(ReadCsv(text, reading, table, fault, beyond));
    EXPECT_EQ(FieldTexts(table), (CsvTexts{{"a", "b"}, {"", ""}, {"1", "2"}}));
    EXPECT_EQ(beyond.line, 1);
    EXPECT_EQ(beyond.column, 3);
    EXPECT_EQ(beyond.records, 5);
    EXPECT_EQ(beyond.fields, 4);

    ASSERT_TRUE(ReadCsv("a,b\r\n,,  \r\n\r\n", reading, table, fault, beyond));
    EXPECT_EQ(beyond.line, 0);  // blanks beyond the limits are nothing
    // A fault beyond the limits is still one.
    EXPECT_FALSE(ReadCsv("a\r\nb\r\nc\r\nd,\"e", reading, table, fault, beyond));
    EXPECT_EQ(fault.problem, CsvProblem::OpenQuote);
    EXPECT_EQ(fault.line, 4);
}

TEST(CsvSeparator, GuessedFromTheFirstLinesOrNamedAsUnsure) {
    struct Case {
        const char* text;
        bool decimalComma;
        char separator;
        bool unsure;
    };
    // A separator is sure when it alone splits the lines evenly. In the Miete, Strom, Gas text the
    // semicolon gives two fields on each line, while the comma is absent from the Strom line; with
    // the Miete line alone both give two fields, and the guess is unsure.
    const Case cases[] = {
        {"a,b\r\nc,d\r\n", false, ',', false},
        {"Miete;1250,5\r\nStrom;80\r\nGas;1,25\r\n", false, ';', false},
        {"a\tb\tc\r\n1\t2,5\t3\r\n", false, '\t', false},
        {"Text\r\nnoch einer\r\n", false, ',', false},
        {"a,b;c\r\nd,e;f\r\n", false, ',', true},  // both split every line evenly
        {"Miete;1250,5\r\n", false, ';', true},
        {"Miete;1250,5\r\n", true, ';', false},         // with the decimal comma the comma is no separator
        {"a;b\r\nc;d;e\r\n1,2\r\n", false, ';', true},  // ragged, and the comma splits too
        {"\"x;y\",z\r\n\"1;2\",3\r\n", false, ',', false},  // quotes hide the semicolon
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CsvSeparatorGuess guess = GuessSeparator(c.text, c.decimalComma);
        EXPECT_EQ(guess.unsure, c.unsure);
        // An unsure guess is checked only for naming two different candidates; its separator is
        // not compared.
        if (!c.unsure) {
            EXPECT_EQ(guess.separator, c.separator);
        } else {
            EXPECT_NE(guess.first, guess.second);
        }
    }
}

}  // namespace
