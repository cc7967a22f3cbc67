/*
 * Checks how the sheet is written to a file and read back, both the exact bytes and the result
 * reported for damaged input. Files go to a temporary directory mapped as drive D, while most
 * faulty images are built in memory from a Header, entries and a formula count and handed to
 * LoadBytes. An image has a 48-byte header, then the slots of the block column by column, then a
 * 16-bit count. The tests act on the global sheet, allocation control and device error flag, which
 * the fixture resets around each test. A load past the signature replaces the sheet even if it
 * fails later, so many tests check what is left.
 */
#include "sheet_file/sheet_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/allocation.h"
#include "platform/dos_names.h"
#include "sheet/sheet.h"
#include "tests/support/sheet_file_bytes.h"

namespace fs = std::filesystem;

namespace {

int LoadBytes(const Bytes& bytes) { return LoadSheetBytes(bytes); }

// The platform raises DeviceErrorFlag before it calls the handler.
void ShowNoDeviceError(int, int) {}

// Drive D is a fresh temporary directory.
class SheetFile : public ::testing::Test {
protected:
    fs::path root;

    void SetUp() override {
        ResetSheet();
        ResetAllocation();
        ResetSheetFile();
        ResetDosNames();
        // Replaces the handler with one that does nothing, so a drive that is not ready shows up
        // in the tests only through DeviceErrorFlag.
        deviceErrorHandler = ShowNoDeviceError;
        // mkdtemp writes the name it chose over the X characters, so this has to be an array that
        // can be changed and not a pointer to a literal.
        char pattern[] = "/tmp/sheet_file_XXXXXX";
        root = mkdtemp(pattern);
        setenv("MORVEL_DRIVE_D", root.c_str(), 1);
    }
    void TearDown() override {
        ResetSheet();
        ResetAllocation();
        ResetDosNames();
        // The mapping goes before the directory does, so that drive D does not point to a path
        // that no longer exists.
        unsetenv("MORVEL_DRIVE_D");
        fs::remove_all(root);
    }

    Bytes FileBytes(const std::string& name) const { return ReadBytes(root / name); }
    void WriteFile(const std::string& name, const Bytes& bytes) const { WriteBytes(root / name, bytes); }
};

}  // namespace

TEST_F(SheetFile, HalloInB3IsSixtyNineBytesAsLaidOut) {
    Store(1, 3, "Hallo");
    ASSERT_EQ(WriteSheetFile("D:\\HALLO.TAB", 0, LastUsedIndex()), SheetFileResult::Done);

    Bytes expected;
    Append(expected, std::string_view("MORVEL_RINDO\0", 13));
    // Together with the 13 signature bytes these 35 make up the 48 of the header. Numbers are
    // stored low byte first. The last four bytes are the size of the block, 2 columns and 4 rows,
    // because B3 is column 1 and row 3.
    const std::uint8_t header[] = {0x0A, 0x01, 0x00, 0x08, 0x00, 0x08, 0x00, 0x08, 0x00,  //
                                   0x25, 0x2E, 0x38, 0x6C, 0x66, 0x00, 0x00, 0x00, 0x00,
                                   0x00, 0x25, 0x2E, 0x38, 0x45, 0x00, 0x00, 0x00, 0x00,
                                   0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x04, 0x00};
    expected.insert(expected.end(), std::begin(header), std::end(header));
    // The block has 2 * 4 = 8 slots and B3 is the last. Each of the seven empty ones takes a
    // single kind byte, 3, with no text field. B3 takes its kind byte 0 and a field of 11, the
    // width and a terminator: 48 + 7 + 1 + 11 + 2 = 69.
    expected.insert(expected.end(), 7, 0x03);
    expected.push_back(0x00);
    AppendField(expected, "Hallo", 11);
    AppendInt16(expected, 0);
    EXPECT_EQ(expected.size(), 69u);
    EXPECT_EQ(FileBytes("HALLO.TAB"), expected);
}

// A host path (with "/", which no DOS name holds) gets the same bytes and loads back.
TEST_F(SheetFile, HostPathsTakeTheSameWriterAndReader) {
    Store(1, 3, "Hallo");
    ASSERT_EQ(WriteSheetFile("D:\\HALLO.TAB", 0, LastUsedIndex()), SheetFileResult::Done);
    const std::string path = (root / "host.tab").string();
    ASSERT_EQ(WriteSheetHostFile(path, 0, LastUsedIndex()), SheetFileResult::Done);
    EXPECT_EQ(FileBytes("host.tab"), FileBytes("HALLO.TAB"));
    // Emptying the sheet first makes sure that the text found below comes from the file and not
    // from the earlier store.
    ResetSheet();
    ASSERT_EQ(ReadSheetHostFile(path), SheetFileResult::Done);
    EXPECT_STREQ(CellAt(GridIndex(1, 3))->display, "Hallo");
    EXPECT_EQ(ReadSheetHostFile((root / "missing.tab").string()), SheetFileResult::NotOpened);
    // The directory "no" does not exist, and the writer does not create it.
    EXPECT_EQ(WriteSheetHostFile((root / "no" / "dir.tab").string(), 0, LastUsedIndex()),
              SheetFileResult::NotOpened);
}

TEST_F(SheetFile, EmptySheetStoresHeaderAndZeroCount) {
    // On an empty sheet LastUsedIndex() is negative, so the range ends before it starts and no
    // entry is written. The header is followed at once by the two bytes of the formula count.
    ASSERT_EQ(WriteSheetFile("D:EMPTY.TAB", 0, LastUsedIndex()), SheetFileResult::Done);
    Bytes expected = Header{}.Encode();
    AppendInt16(expected, 0);
    EXPECT_EQ(FileBytes("EMPTY.TAB"), expected);
}

TEST_F(SheetFile, WholeSheetRoundTripKeepsCellsAndFileSettings) {
    sheet.cellWidth = 12;
    sheet.alignment = Alignment::Right;
    sheet.angleMode = AngleMode::Grad;
    // The patterns have one digit where BuildNumberPattern would write "%.02lf". They have to come
    // back exactly like this, since an accepted pattern is kept and not built anew.
    sheet.numberFormat = NumberFormat{.intDigits = 5,
                                      .fixedDecimals = 2,
                                      .expDecimals = 10,
                                      .fixedPattern = "%.2lf",
                                      .expPattern = "%.10E"};
    Store(0, 0, "Text");
    Store(2, 5, "42", CellKind::Value);
    Store(125, 125, "6", CellKind::Formula, "A0 * 2 + C5");
    // Taken from the sheet and not written out, because storing has already padded the text to the
    // right edge.
    const std::string formulaDisplay = DisplayAt(125, 125);
    ASSERT_EQ(WriteSheetFile("D:ALL.TAB", 0, LastUsedIndex()), SheetFileResult::Done);

    ResetSheet();
    sheet.inputMode = InputMode::Text;  // not in the file: stays
    // The name is given in small letters and still finds the file saved as ALL.TAB.
    ASSERT_EQ(ReadSheetFile("D:all.tab"), SheetFileResult::Done);
    EXPECT_EQ(sheet.cellWidth, 12);
    EXPECT_EQ(sheet.alignment, Alignment::Right);
    EXPECT_EQ(sheet.angleMode, AngleMode::Grad);
    EXPECT_EQ(sheet.numberFormat.intDigits, 5);
    EXPECT_EQ(sheet.numberFormat.fixedDecimals, 2);
    EXPECT_EQ(sheet.numberFormat.expDecimals, 10);
    EXPECT_STREQ(sheet.numberFormat.fixedPattern, "%.2lf");
    EXPECT_STREQ(sheet.numberFormat.expPattern, "%.10E");
    EXPECT_EQ(sheet.inputMode, InputMode::Text);
    EXPECT_EQ(sheet.usedColumns, 126);
    EXPECT_EQ(sheet.usedRows, 126);
    EXPECT_EQ(sheet.formulaCount, 1);
    EXPECT_EQ(CellsInSheet(), 3);
    EXPECT_EQ(DisplayAt(0, 0), "        Text");  // stored aligned, loaded as stored
    EXPECT_EQ(KindAt(GridIndex(2, 5)), CellKind::Value);
    EXPECT_EQ(DisplayAt(125, 125), formulaDisplay);
    EXPECT_STREQ(CellAt(GridIndex(125, 125))->formula, "A0 * 2 + C5");
}

TEST_F(SheetFile, AFullSheetPassesTheFixedBuffersOfSaveAndLoad) {
    // Every slot a formula at the widest column: a file of many buffers, its fields
    // across every boundary between them.
    sheet.cellWidth = maxCellWidth;
    for (int index = 0; index < cellCount; ++index) {
        const std::string display =
            std::to_string(index) + std::string(static_cast<std::size_t>(index % 71), '5');
        const std::string formula =
            CellName(index / sheetRows, index % sheetRows) + "+" + std::to_string(index);
        // CreateCell stores the text without fitting or aligning it, so the lengths vary from slot
        // to slot as built above.
        ASSERT_EQ(
            CreateCell(index, CellKind::Formula, display.substr(0, maxCellWidth).c_str(), formula.c_str()),
            1);
    }
    // CreateCell does not grow the extents, so they are set by hand to match the full grid.
    sheet.usedColumns = sheetColumns;
    sheet.usedRows = sheetRows;
    ASSERT_EQ(WriteSheetFile("D:FULL.TAB", 0, cellCount - 1), SheetFileResult::Done);
    // Each slot takes a kind byte, 72 bytes of display and 77 of formula, 150 in all. With the
    // header and the count that is 48 + 15876 * 150 + 2 = 2381450 bytes.
    EXPECT_EQ(fs::file_size(root / "FULL.TAB"), largestSheetFileSize);
    ResetSheet();
    ASSERT_EQ(ReadSheetFile("D:FULL.TAB"), SheetFileResult::Done);
    EXPECT_EQ(sheet.formulaCount, cellCount);
    // 97 does not divide the 126 rows of a column, so the samples fall in different rows as well
    // as in different columns.
    for (int index = 0; index < cellCount; index += 97) {
        SCOPED_TRACE(index);
        const std::string display =
            std::to_string(index) + std::string(static_cast<std::size_t>(index % 71), '5');
        EXPECT_EQ(std::string(CellAt(index)->display), display.substr(0, maxCellWidth));
        EXPECT_EQ(std::string(CellAt(index)->formula),
                  CellName(index / sheetRows, index % sheetRows) + "+" + std::to_string(index));
    }
    // Cut short inside a later piece, the load keeps the cells before the cut.
    fs::resize_file(root / "FULL.TAB", largestSheetFileSize / 2);
    EXPECT_EQ(ReadSheetFile("D:FULL.TAB"), SheetFileResult::LoadError);
    // Half the file is 1190725 bytes. Less the header, that holds 7937 whole entries and 127 bytes
    // of the next one, which is dropped.
    EXPECT_EQ(CellsInSheet(),
              static_cast<int>((largestSheetFileSize / 2 - sheetFileHeaderSize) / (1 + 72 + 77)));
    ExpectInvariants();
}

TEST_F(SheetFile, RangeIsLoadedBackAtA0) {
    Store(0, 0, "outside");
    Store(1, 2, "B2");
    Store(2, 3, "C3");
    Store(3, 3, "outside");
    // The range covers B2 to C3, so A0 and D3 stay out of the file. The file keeps the size of the
    // block but not its place, hence B2 comes back at A0 and C3 at B1.
    ASSERT_EQ(WriteSheetFile("D:RANGE.TAB", GridIndex(1, 2), GridIndex(2, 3)), SheetFileResult::Done);
    ASSERT_EQ(ReadSheetFile("D:RANGE.TAB"), SheetFileResult::Done);
    EXPECT_EQ(DisplayAt(0, 0), "B2");
    EXPECT_EQ(DisplayAt(1, 1), "C3");
    EXPECT_EQ(CellsInSheet(), 2);
    EXPECT_EQ(sheet.usedColumns, 2);
    EXPECT_EQ(sheet.usedRows, 2);
}

TEST_F(SheetFile, DisplayTextsLongerThanTheWidthAreStoredCut) {
    Store(0, 0, "abcdefghij");
    sheet.cellWidth = 4;  // narrowed after the text was stored
    ASSERT_EQ(WriteSheetFile("D:NARROW.TAB", 0, LastUsedIndex()), SheetFileResult::Done);
    ASSERT_EQ(ReadSheetFile("D:NARROW.TAB"), SheetFileResult::Done);
    EXPECT_EQ(DisplayAt(0, 0), "abcd");
    // The narrowed width sets the field: header 48, kind 1, four characters with a terminator 5,
    // formula count 2, in all 56 bytes. The writer has to cut the text, since changing the width
    // alone left ten characters in the cell.
    EXPECT_EQ(FileBytes("NARROW.TAB").size(), 48u + 1 + 5 + 2);
}

// A number text a save made at a narrow width, cut or short, is loaded as it is:
// only typing, recalculating or narrowing fits numbers.
TEST_F(SheetFile, NumberTextsAreLoadedAsTheyAreInTheFile) {
    Bytes bytes = Header{.cellWidth = 5, .blockColumns = 1, .blockRows = 3}.Encode();
    AppendEntry(bytes, 1, "3E+00", {}, 5);
    AppendEntry(bytes, 1, "1.2E7", {}, 5);
    AppendEntry(bytes, 2, "*****", "A0*2", 5);
    AppendInt16(bytes, 1);
    ASSERT_EQ(LoadBytes(bytes), SheetFileResult::Done);
    EXPECT_EQ(DisplayAt(0, 0), "3E+00");
    EXPECT_EQ(DisplayAt(0, 1), "1.2E7");
    EXPECT_EQ(DisplayAt(0, 2), "*****");
}

TEST_F(SheetFile, WrongSignatureLeavesSheetUntouched) {
    Store(0, 0, "keep");
    sheet.modified = 0;
    Bytes other = Header{.blockColumns = 1, .blockRows = 1}.Encode();
    other[6] = '-';  // MORVEL-RINDO
    AppendEntry(other, 0, "new");
    AppendInt16(other, 0);
    WriteFile("OTHER.TAB", other);
    // One wrong character, a file shorter than the signature and an empty file are all refused
    // alike. The signature is checked before the old sheet is cleared, which is why "keep" is
    // still there afterwards.
    for (const Bytes& bytes : {other, Bytes{'M', 'O', 'R'}, Bytes{}}) {
        SCOPED_TRACE(bytes.size());
        EXPECT_EQ(LoadBytes(bytes), SheetFileResult::NotSheetFile);
    }
    EXPECT_EQ(ReadSheetFile("D:OTHER.TAB"), SheetFileResult::NotSheetFile);
    EXPECT_EQ(DisplayAt(0, 0), "keep");
    EXPECT_EQ(sheet.usedColumns, 1);
    EXPECT_EQ(sheet.modified, 0);
}

// Here the signature is right, so the old sheet is given up before the counts are looked at. One
// count is 127 against a limit of 126. The failure leaves an empty sheet with the width already
// read from the file.
TEST_F(SheetFile, BlockLargerThanGridClearsSheetAndFails) {
    Store(0, 0, "gone");
    for (const Header& header : {Header{.cellWidth = 8, .blockColumns = 127, .blockRows = 1},
                                 Header{.cellWidth = 8, .blockColumns = 1, .blockRows = 127}}) {
        SCOPED_TRACE(header.blockColumns);
        Bytes bytes = header.Encode();
        AppendEntry(bytes, 0, "x", {}, 8);
        EXPECT_EQ(LoadBytes(bytes), SheetFileResult::LoadError);
        EXPECT_EQ(CellsInSheet(), 0);
        EXPECT_EQ(sheet.usedColumns, 0);
        EXPECT_EQ(sheet.usedRows, 0);
        EXPECT_EQ(sheet.cellWidth, 8);  // the settings before the counts are taken
    }
}

TEST_F(SheetFile, NegativeCountsAreALoadError) {
    Store(0, 0, "gone");
    // A check against the size of the grid alone would accept these counts, since -5 is less than
    // 126.
    for (const Header& header :
         {Header{.blockColumns = -5, .blockRows = 3}, Header{.blockColumns = 3, .blockRows = -1}}) {
        SCOPED_TRACE(header.blockColumns);
        Bytes bytes = header.Encode();
        AppendInt16(bytes, 0);
        EXPECT_EQ(LoadBytes(bytes), SheetFileResult::LoadError);
        EXPECT_EQ(CellsInSheet(), 0);
        EXPECT_EQ(sheet.usedColumns, 0);
        EXPECT_EQ(sheet.usedRows, 0);
    }
}

// No row or no column in use: no extent either, as after deleting the last cell.
TEST_F(SheetFile, ABlockWithoutRowsOrWithoutColumnsLoadsAsAnEmptySheet) {
    // Without slots no entry follows, and the formula count comes straight after the header.
    // Neither extent takes over the other count: 3 columns and 0 rows load as 0 and 0.
    for (const Header& header :
         {Header{.blockColumns = 3, .blockRows = 0}, Header{.blockColumns = 0, .blockRows = 126}}) {
        SCOPED_TRACE(header.blockColumns);
        Bytes bytes = header.Encode();
        AppendInt16(bytes, 0);
        EXPECT_EQ(LoadBytes(bytes), SheetFileResult::Done);
        EXPECT_EQ(sheet.usedColumns, 0);
        EXPECT_EQ(sheet.usedRows, 0);
        EXPECT_EQ(CellsInSheet(), 0);
    }
}

TEST_F(SheetFile, FileCutShortKeepsTheCellsBeforeTheCut) {
    // The block is stored as A0, A1, B0, B1. A0 takes 1 + 11 = 12 bytes, A1 with its formula 1 +
    // 11 + 77 = 89, and the empty B1 a single byte. The cuts below are added up from these sizes.
    Bytes full = Header{.blockColumns = 2, .blockRows = 2}.Encode();
    AppendEntry(full, 0, "A0");
    AppendEntry(full, 2, "3", "1+2");
    AppendEntry(full, 1, "7");  // B0
    AppendEntry(full, 3);
    AppendInt16(full, 1);
    struct Case {
        std::size_t cutAt;
        int cells;
        int usedColumns;
    };
    const Case cases[] = {
        {30, 0, 0},                     // inside the header
        {48, 0, 1},                     // before the first entry
        {48 + 12 + 12 + 5, 1, 1},       // inside the formula field of A1
        {48 + 12 + 89 + 3, 2, 2},       // inside the display of B0
        {48 + 12 + 89 + 12 + 1, 3, 2},  // before the formula count
        {full.size() - 1, 3, 2},        // half the formula count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cutAt);
        EXPECT_EQ(LoadBytes(Bytes(full.begin(), full.begin() + static_cast<long>(c.cutAt))),
                  SheetFileResult::LoadError);
        EXPECT_EQ(CellsInSheet(), c.cells);
        // The column being read counts as used before its cell exists. With the cut at 48 there is
        // no cell, yet one column is in use.
        EXPECT_EQ(sheet.usedColumns, c.usedColumns);
        // The rows are known as soon as the header is complete, so both of them count even when no
        // cell could be read.
        EXPECT_EQ(sheet.usedRows, c.cutAt < 48 ? 0 : 2);
        ExpectInvariants();
    }
    EXPECT_EQ(LoadBytes(full), SheetFileResult::Done);
    EXPECT_EQ(sheet.formulaCount, 1);
    EXPECT_STREQ(CellAt(GridIndex(0, 1))->formula, "1+2");
}

TEST_F(SheetFile, FormulaCountAboveTheSlotsIsALoadError) {
    // 15876 = 126 * 126 is the number of slots and the highest count accepted. Neither 15876 nor
    // -1 matches the single formula in the file: the stored count is only checked against the
    // upper limit, and the sheet counts the formulas it loads.
    for (const int count : {15876, 15877, -1}) {
        SCOPED_TRACE(count);
        Bytes bytes = Header{.blockColumns = 1, .blockRows = 1}.Encode();
        AppendEntry(bytes, 2, "1", "1");
        AppendInt16(bytes, count);
        EXPECT_EQ(LoadBytes(bytes), count > 15876 ? SheetFileResult::LoadError : SheetFileResult::Done);
        EXPECT_EQ(sheet.formulaCount, 1);  // the cells actually loaded
        EXPECT_EQ(sheet.usedColumns, 1);
    }
}

TEST_F(SheetFile, OutOfRangeHeaderValuesAndKindsAreLoadErrors) {
    struct Case {
        const char* what;
        Header header;
        int kind;
    };
    const Case cases[] = {
        {"width 2", Header{.cellWidth = 2, .blockColumns = 1, .blockRows = 1}, 0},
        {"width 72", Header{.cellWidth = 72, .blockColumns = 1, .blockRows = 1}, 0},
        {"width 0", Header{.cellWidth = 0, .blockColumns = 1, .blockRows = 1}, 0},
        {"angle 3", Header{.angleMode = 3, .blockColumns = 1, .blockRows = 1}, 0},
        {"angle -1", Header{.angleMode = -1, .blockColumns = 1, .blockRows = 1}, 0},
        {"alignment 3", Header{.alignment = 3, .blockColumns = 1, .blockRows = 1}, 0},
        {"kind 4", Header{.blockColumns = 1, .blockRows = 1}, 4},
        {"kind 255", Header{.blockColumns = 1, .blockRows = 1}, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stored anew for each case, so that the count of 0 below shows that the failed load
        // cleared it.
        Store(5, 5, "old");
        Bytes bytes = c.header.Encode();
        bytes.push_back(static_cast<std::uint8_t>(c.kind));
        AppendField(bytes, "x", 11);
        AppendInt16(bytes, 0);
        EXPECT_EQ(LoadBytes(bytes), SheetFileResult::LoadError);
        EXPECT_EQ(CellsInSheet(), 0);
        // A refused width must not reach the sheet. Whatever the file held, the width stays within
        // 3 to 71.
        EXPECT_GE(sheet.cellWidth, 3);
        EXPECT_LE(sheet.cellWidth, 71);
        ExpectInvariants();
    }
    // The two ends of the range load. The text field is always one byte longer than the width, so
    // 4 and 72 bytes here.
    for (const int width : {3, 71}) {
        SCOPED_TRACE(width);
        Bytes bytes = Header{.cellWidth = width, .blockColumns = 1, .blockRows = 1}.Encode();
        AppendEntry(bytes, 0, std::string(static_cast<std::size_t>(width), 'w'), {}, width);
        AppendInt16(bytes, 0);
        EXPECT_EQ(LoadBytes(bytes), SheetFileResult::Done);
        EXPECT_EQ(DisplayAt(0, 0), std::string(static_cast<std::size_t>(width), 'w'));
    }
}

TEST_F(SheetFile, TextFieldsEndAtTheirZeroOrTheirSize) {
    Bytes bytes = Header{.blockColumns = 1, .blockRows = 2}.Encode();
    bytes.push_back(0);
    // Eleven characters fill the field of width 10 completely. Ten are kept, as the last byte is
    // the terminator's place.
    Append(bytes, std::string(11, 'z'));  // no zero: taken to the width
    bytes.push_back(2);
    // The length is passed because the literal has a zero inside. Reading stops at that zero, so
    // "junk" does not reach the cell.
    AppendField(bytes, std::string("5\0junk", 6), 11);
    Append(bytes, std::string(77, 'f'));  // no zero: taken to 76 characters
    AppendInt16(bytes, 1);
    ASSERT_EQ(LoadBytes(bytes), SheetFileResult::Done);
    EXPECT_EQ(DisplayAt(0, 0), std::string(10, 'z'));
    EXPECT_EQ(DisplayAt(0, 1), "5");
    EXPECT_EQ(std::string(CellAt(GridIndex(0, 1))->formula), std::string(76, 'f'));
}

TEST_F(SheetFile, OnlyPatternsTheFormatMenuBuildsAreUsed) {
    struct Case {
        Header header;
        const char* fixed;
        const char* exponent;
        int fixedDecimals;
    };
    // A pattern of the right shape is kept as it is. Any other is built from the decimals, which
    // are first brought into 0 to 10: 99 becomes 10 and gives "%.10E", -4 becomes 0 and gives
    // "%.00lf". Given -4 directly, BuildNumberPattern would fall back to 8. None of this makes the
    // load fail.
    const Case cases[] = {
        {Header{.fixedDecimals = 0, .fixedPattern = "%.0lf", .expPattern = "%.10E"}, "%.0lf", "%.10E", 0},
        {Header{.fixedDecimals = 3, .fixedPattern = "%s%s%n"}, "%.03lf", "%.8E", 3},
        {Header{.fixedDecimals = 3, .fixedPattern = "%.11lf"}, "%.03lf", "%.8E", 3},
        {Header{.fixedPattern = "%.08lf"}, "%.08lf", "%.8E", 8},
        {Header{.fixedPattern = "%.8E", .expPattern = "%.8lf"}, "%.08lf", "%.08E", 8},
        {Header{.fixedPattern = "%.8lfXXXXX"}, "%.08lf", "%.8E", 8},  // no zero in the field
        {Header{.fixedPattern = "%.008lf"}, "%.08lf", "%.8E", 8},
        {Header{.expDecimals = 99, .expPattern = "%99E"}, "%.8lf", "%.10E", 8},
        {Header{.fixedDecimals = -4, .fixedPattern = ""}, "%.00lf", "%.8E", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header.fixedPattern + " " + c.header.expPattern);
        Bytes bytes = c.header.Encode();
        AppendInt16(bytes, 0);
        EXPECT_EQ(LoadBytes(bytes), SheetFileResult::Done);
        EXPECT_STREQ(sheet.numberFormat.fixedPattern, c.fixed);
        EXPECT_STREQ(sheet.numberFormat.expPattern, c.exponent);
        EXPECT_EQ(sheet.numberFormat.fixedDecimals, c.fixedDecimals);
    }
    // The digits before the point start at 1, so 0 is raised. The decimals of the exponent form
    // end at 10, so 11 is lowered.
    Bytes digits = Header{.intDigits = 0, .expDecimals = 11}.Encode();
    AppendInt16(digits, 0);
    ASSERT_EQ(LoadBytes(digits), SheetFileResult::Done);
    EXPECT_EQ(sheet.numberFormat.intDigits, 1);
    EXPECT_EQ(sheet.numberFormat.expDecimals, 10);
}

TEST_F(SheetFile, OutOfMemoryStopsWithTheCellsLoadedSoFar) {
    Bytes bytes = Header{.blockColumns = 3, .blockRows = 1}.Encode();
    AppendEntry(bytes, 0, "a");
    AppendEntry(bytes, 2, "2", "1+1");
    AppendEntry(bytes, 1, "3");
    AppendInt16(bytes, 1);
    for (long failAt = 0;; ++failAt) {
        SCOPED_TRACE(failAt);
        ResetSheet();
        ResetAllocation();
        // Set after the resets and the building of the image, so that the count starts with the
        // load. The loop moves the failure on by one allocation each time, until a load gets
        // through.
        FailAllocationAt(failAt);
        const int result = LoadBytes(bytes);
        ExpectInvariants();
        if (result == SheetFileResult::Done) {
            EXPECT_EQ(CellsInSheet(), 3);
            break;
        }
        ASSERT_EQ(result, SheetFileResult::OutOfMemory);
        // The single row makes columns and cells run in step. If B0 fails, usedColumns is already
        // 2, so column is 1, and one cell, A0, has been loaded before it.
        const int column = sheet.usedColumns - 1;  // the column that failed
        EXPECT_EQ(CellsInSheet(), column);
        EXPECT_EQ(CellAt(GridIndex(column, 0)), nullptr);
        EXPECT_EQ(sheet.usedRows, 1);
        ResetSheet();
        // The cells loaded before the failure belong to the sheet. Once they are freed nothing may
        // be left, or the cell that failed has kept a block.
        EXPECT_EQ(allocationControl.live, 0);
    }
}

TEST_F(SheetFile, FailuresToOpenOrCreate) {
    Store(0, 0, "x");
    EXPECT_EQ(ReadSheetFile("D:MISSING.TAB"), SheetFileResult::NotOpened);
    EXPECT_EQ(DisplayAt(0, 0), "x");
    fs::create_directory(root / "SUB.TAB");
    // A directory already has this name, so no file can be created. The drive itself works, and
    // DeviceErrorFlag therefore stays 0.
    EXPECT_EQ(WriteSheetFile("D:SUB.TAB", 0, 0), SheetFileResult::NotOpened);
    EXPECT_EQ(DeviceErrorFlag, 0);

    // An unmapped drive reports not ready through the hook, which raises the flag.
    unsetenv("MORVEL_DRIVE_E");
    EXPECT_EQ(WriteSheetFile("E:X.TAB", 0, 0), SheetFileResult::NotOpened);
    EXPECT_EQ(DeviceErrorFlag, 1);
    // The flag stays up until it is cleared. Without this line the check after the read would see
    // the flag of the write.
    ClearDeviceErrorFlag();
    EXPECT_EQ(ReadSheetFile("E:X.TAB"), SheetFileResult::NotOpened);
    EXPECT_EQ(DeviceErrorFlag, 1);
    EXPECT_EQ(DisplayAt(0, 0), "x");
}

TEST_F(SheetFile, FileNameValidity) {
    struct Case {
        std::string name;
        bool valid;
    };
    // The longest name accepted has 126 characters. The empty name passes this check, and so does
    // a star, while a question mark, a slash, a comma, a tilde and a blank do not.
    const Case cases[] = {
        {"TEST.TAB", true},
        {"c:\\Daten\\x-1_2.tab", true},
        {"!#&%$*+-@\\:._", true},
        {"", true},
        {std::string(126, 'A'), true},
        {std::string(127, 'A'), false},
        {"A B.TAB", false},
        {"?.TAB", false},
        {"A/B.TAB", false},
        {"\x84.TAB", false},  // a umlaut
        {"A,B", false},
        {"A~1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ValidFileName(c.name), c.valid);
    }
}
