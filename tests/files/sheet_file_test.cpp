/*
 * Checks the sheet file format from both ends: bytes built by hand go through the loader, and
 * saved sheets are compared byte by byte or loaded back. Header::Encode, AppendEntry and a final
 * AppendInt16 for the formula count build a file in the order the loader reads it. The SheetFile
 * tests call reader and writer directly and look at result codes. The FileCommandTest tests run
 * the whole command with scripted keys and look at questions, messages, the sheet's name and its
 * modified flag. Both fixtures reset the shared global sheet and work in a fresh temporary
 * directory.
 */
#include "files/sheet_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/allocation.h"
#include "platform/ascii.h"
#include "platform/dos_names.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/sheet_state.h"
#include "sheet/sheet.h"
#include "tests/support/key_script.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

void Append(Bytes& bytes, std::string_view text) { bytes.insert(bytes.end(), text.begin(), text.end()); }
// Low byte first, as in the file: 15876 gives 04 3E. Negative values come out in two's complement,
// so -1 gives FF FF.
void AppendInt16(Bytes& bytes, int value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}
// A text field: the text, then zeros up to size.
void AppendField(Bytes& bytes, std::string_view text, std::size_t size) {
    // The text must not be longer than size, because the difference below is unsigned. A text of
    // exactly size bytes gets no closing zero, which the pattern test uses for an unterminated
    // field.
    Append(bytes, text);
    bytes.insert(bytes.end(), size - text.size(), 0);
}

// The header of a sheet file, start-up settings unless a test says otherwise.
struct Header {
    int cellWidth = 10;
    int angleMode = 1;
    int intDigits = 8;
    int fixedDecimals = 8;
    int expDecimals = 8;
    std::string fixedPattern{"%.8lf"};
    std::string expPattern{"%.8E"};
    int alignment = 0;
    int blockColumns = 0;
    int blockRows = 0;

    // Writes 48 bytes: 13 of signature, 1 of cell width, four 2-byte numbers, two 10-byte patterns
    // and three more 2-byte numbers. The values go out unchecked, so a test can ask for a width of
    // 72 or a block of -5 columns.
    Bytes Encode() const {
        Bytes bytes;
        // The length is given because the signature includes its closing zero, where a string_view
        // made from the literal alone would stop.
        Append(bytes, std::string_view("MORVEL_RINDO\0", 13));
        bytes.push_back(static_cast<std::uint8_t>(cellWidth));
        AppendInt16(bytes, angleMode);
        AppendInt16(bytes, intDigits);
        AppendInt16(bytes, fixedDecimals);
        AppendInt16(bytes, expDecimals);
        AppendField(bytes, fixedPattern, 10);
        AppendField(bytes, expPattern, 10);
        AppendInt16(bytes, alignment);
        AppendInt16(bytes, blockColumns);
        AppendInt16(bytes, blockRows);
        return bytes;
    }
};

// Adds one slot of the block. Slots follow column by column, so the order of the calls sets the
// positions, and cellWidth must match the header. At width 10 an empty slot (kind 3) takes 1 byte,
// a text or value 1 + 11 = 12, a formula 12 + 77 = 89.
void AppendEntry(Bytes& bytes, int kind, std::string_view display = {}, std::string_view formula = {},
                 int cellWidth = 10) {
    bytes.push_back(static_cast<std::uint8_t>(kind));
    if (kind != 3) {
        AppendField(bytes, display, static_cast<std::size_t>(cellWidth) + 1);
    }
    if (kind == 2) {
        AppendField(bytes, formula, 77);
    }
}

// StoreCell works on a writable, zero-filled copy of the text. The call also extends the used area
// and marks the sheet as modified; tests that need an unmodified sheet clear the flag afterwards.
void Store(int column, int row, std::string_view display, CellKind kind = CellKind::Text, const char* formula = nullptr) {
    char buffer[numberTextCapacity] = {};
    std::memcpy(buffer, display.data(), display.size());
    ASSERT_EQ(StoreCell(GridIndex(column, row), buffer, formula, kind), 1);
}

std::string DisplayAt(int column, int row) {
    const Cell* cell = CellAt(GridIndex(column, row));
    // The marker keeps a missing cell apart from one whose text is blank.
    return cell == nullptr ? std::string("<empty>") : std::string(cell->display);
}

int CellsInSheet() {
    int cells = 0;
    for (int index = 0; index < cellCount; ++index) {
        cells += CellAt(index) != nullptr ? 1 : 0;
    }
    return cells;
}

// The extents cover every cell and formulaCount counts the formula cells.
void ExpectInvariants() {
    int formulas = 0;
    for (int index = 0; index < cellCount; ++index) {
        const Cell* cell = CellAt(index);
        if (cell == nullptr) {
            continue;
        }
        SCOPED_TRACE(index);
        EXPECT_LT(index / sheetRows, sheet.usedColumns);
        EXPECT_LT(index % sheetRows, sheet.usedRows);
        formulas += cell->kind == CellKind::Formula ? 1 : 0;
    }
    EXPECT_EQ(formulas, sheet.formulaCount);
}

// Loads from memory without a file. The result is 1 for a full load, -1 for a wrong signature, -2
// when memory ran out and -3 for a load error; ReadSheetFile adds 0 for a file it cannot open.
int LoadBytes(const Bytes& bytes) { return LoadSheetBytes(bytes); }

// The platform raises DeviceErrorFlag before it calls the handler.
void ShowNoDeviceError(int, int) {}

// Drive D is a fresh temporary directory.
class SheetFile : public ::testing::Test {
protected:
    fs::path root;

    // Sheet, allocation control and drive names are global, so one test could leak into the next
    // without these resets. The variable set at the end maps D: to the new directory.
    void SetUp() override {
        ResetSheetState();
        ResetAllocation();
        ResetSheetFile();
        ResetDosNames();
        deviceErrorHandler = ShowNoDeviceError;
        char pattern[] = "/tmp/sheet_file_XXXXXX";
        root = mkdtemp(pattern);
        setenv("MORVEL_DRIVE_D", root.c_str(), 1);
    }
    void TearDown() override {
        ResetSheetState();
        ResetAllocation();
        ResetDosNames();
        unsetenv("MORVEL_DRIVE_D");
        fs::remove_all(root);
    }

    Bytes FileBytes(const std::string& name) const {
        std::ifstream in(root / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void WriteFile(const std::string& name, const Bytes& bytes) const {
        std::ofstream out(root / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

}  // namespace

// B3 is column 1, row 3, and the save starts at A0, so the block has 2 columns and 4 rows. In
// column order that makes four empty slots for A, three for B0 to B2 and then the text: 48 + 7 +
// 12 + 2 = 69 bytes.
TEST_F(SheetFile, HalloInB3IsSixtyNineBytesAsLaidOut) {
    Store(1, 3, "Hallo");
    ASSERT_EQ(WriteSheetFile("D:\\HALLO.TAB", 0, LastUsedIndex()), 1);

    Bytes expected;
    Append(expected, std::string_view("MORVEL_RINDO\0", 13));
    // Spelled out instead of taken from Header, so a mistake in Encode cannot hide one in the
    // writer. In order: width 10, angle mode 1, three times 8, the two patterns, alignment 0, 2
    // columns, 4 rows.
    const std::uint8_t header[] = {0x0A, 0x01, 0x00, 0x08, 0x00, 0x08, 0x00, 0x08, 0x00,  //
                                   0x25, 0x2E, 0x38, 0x6C, 0x66, 0x00, 0x00, 0x00, 0x00, 0x00,
                                   0x25, 0x2E, 0x38, 0x45, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                   0x00, 0x00, 0x02, 0x00, 0x04, 0x00};
    expected.insert(expected.end(), std::begin(header), std::end(header));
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
    ASSERT_EQ(WriteSheetFile("D:\\HALLO.TAB", 0, LastUsedIndex()), 1);
    const std::string path = (root / "host.tab").string();
    ASSERT_EQ(WriteSheetHostFile(path, 0, LastUsedIndex()), SheetFileResult::Done);
    EXPECT_EQ(FileBytes("host.tab"), FileBytes("HALLO.TAB"));
    ResetSheet();
    ASSERT_EQ(ReadSheetHostFile(path), SheetFileResult::Done);
    EXPECT_STREQ(CellAt(GridIndex(1, 3))->display, "Hallo");
    EXPECT_EQ(ReadSheetHostFile((root / "missing.tab").string()), SheetFileResult::NotOpened);
    EXPECT_EQ(WriteSheetHostFile((root / "no" / "dir.tab").string(), 0, LastUsedIndex()),
              SheetFileResult::NotOpened);
}

// With no cell in use the block is 0 by 0 and no slot follows the header, so the file has 48 + 2 =
// 50 bytes.
TEST_F(SheetFile, EmptySheetStoresHeaderAndZeroCount) {
    ASSERT_EQ(WriteSheetFile("D:EMPTY.TAB", 0, LastUsedIndex()), 1);
    Bytes expected = Header{}.Encode();
    AppendInt16(expected, 0);
    EXPECT_EQ(FileBytes("EMPTY.TAB"), expected);
}

TEST_F(SheetFile, WholeSheetRoundTripKeepsCellsAndFileSettings) {
    sheet.cellWidth = 12;
    sheet.alignment = Alignment::Right;
    sheet.angleMode = AngleMode::Grad;
    sheet.numberFormat = NumberFormat{.intDigits = 5, .fixedDecimals = 2, .expDecimals = 10,
                                      .fixedPattern = "%.2lf", .expPattern = "%.10E"};
    Store(0, 0, "Text");
    Store(2, 5, "42", CellKind::Value);
    Store(125, 125, "6", CellKind::Formula, "A0 * 2 + C5");
    // Aligning can change a text on its way into the cell, so the expected display is taken from
    // the cell and not from the argument above.
    const std::string formulaDisplay = DisplayAt(125, 125);
    ASSERT_EQ(WriteSheetFile("D:ALL.TAB", 0, LastUsedIndex()), 1);

    ResetSheet();
    sheet.inputMode = InputMode::Text;  // not in the file: stays
    // The file was saved as ALL.TAB; the name in small letters has to reach it too.
    ASSERT_EQ(ReadSheetFile("D:all.tab"), 1);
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
        // Lengths vary with the index: up to 70 fives follow the number, and substr cuts what
        // passes the width of 71. Index 70 gives 2 + 70 = 72 characters, so one is cut.
        const std::string display = std::to_string(index) + std::string(static_cast<std::size_t>(index % 71), '5');
        const std::string formula = CellName(index / sheetRows, index % sheetRows) + "+" + std::to_string(index);
        ASSERT_EQ(CreateCell(index, CellKind::Formula, display.substr(0, maxCellWidth).c_str(), formula.c_str()), 1);
    }
    // CreateCell was called directly, without StoreCell, so the extents are set by hand here for
    // the full grid.
    sheet.usedColumns = sheetColumns;
    sheet.usedRows = sheetRows;
    ASSERT_EQ(WriteSheetFile("D:FULL.TAB", 0, cellCount - 1), 1);
    // A slot takes 1 + 72 + 77 = 150 bytes at this width, so the file has 48 + 15876 * 150 + 2 =
    // 2381450 bytes.
    EXPECT_EQ(fs::file_size(root / "FULL.TAB"), largestSheetFileSize);
    ResetSheet();
    ASSERT_EQ(ReadSheetFile("D:FULL.TAB"), 1);
    EXPECT_EQ(sheet.formulaCount, cellCount);
    for (int index = 0; index < cellCount; index += 97) {
        SCOPED_TRACE(index);
        const std::string display = std::to_string(index) + std::string(static_cast<std::size_t>(index % 71), '5');
        EXPECT_EQ(std::string(CellAt(index)->display), display.substr(0, maxCellWidth));
        EXPECT_EQ(std::string(CellAt(index)->formula),
                  CellName(index / sheetRows, index % sheetRows) + "+" + std::to_string(index));
    }
    // Cut short inside a later piece, the load keeps the cells before the cut.
    fs::resize_file(root / "FULL.TAB", largestSheetFileSize / 2);
    EXPECT_EQ(ReadSheetFile("D:FULL.TAB"), -3);
    // Half the file is 1190725 bytes. Without the header, 1190677 / 150 gives 7937 whole slots;
    // the remaining 127 bytes end inside the next formula field, and that cell is dropped.
    EXPECT_EQ(CellsInSheet(), static_cast<int>((largestSheetFileSize / 2 - sheetFileHeaderSize) / (1 + 72 + 77)));
    ExpectInvariants();
}

// The block from B2 to C3 is written without its position, so B2 comes back at A0 and C3 at B1.
// The load replaces the whole sheet, which is why neither outside cell is left.
TEST_F(SheetFile, RangeIsLoadedBackAtA0) {
    Store(0, 0, "outside");
    Store(1, 2, "B2");
    Store(2, 3, "C3");
    Store(3, 3, "outside");
    ASSERT_EQ(WriteSheetFile("D:RANGE.TAB", GridIndex(1, 2), GridIndex(2, 3)), 1);
    ASSERT_EQ(ReadSheetFile("D:RANGE.TAB"), 1);
    EXPECT_EQ(DisplayAt(0, 0), "B2");
    EXPECT_EQ(DisplayAt(1, 1), "C3");
    EXPECT_EQ(CellsInSheet(), 2);
    EXPECT_EQ(sheet.usedColumns, 2);
    EXPECT_EQ(sheet.usedRows, 2);
}

TEST_F(SheetFile, DisplayTextsLongerThanTheWidthAreStoredCut) {
    Store(0, 0, "abcdefghij");
    sheet.cellWidth = 4;  // narrowed after the text was stored
    ASSERT_EQ(WriteSheetFile("D:NARROW.TAB", 0, LastUsedIndex()), 1);
    ASSERT_EQ(ReadSheetFile("D:NARROW.TAB"), 1);
    EXPECT_EQ(DisplayAt(0, 0), "abcd");
    // The sheet's width at the time of saving decides, not the length of the stored text: at width
    // 4 the display field has 5 bytes, and the file 48 + 6 + 2 = 56.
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
    ASSERT_EQ(LoadBytes(bytes), 1);
    EXPECT_EQ(DisplayAt(0, 0), "3E+00");
    EXPECT_EQ(DisplayAt(0, 1), "1.2E7");
    EXPECT_EQ(DisplayAt(0, 2), "*****");
}

// The signature is checked before the sheet is cleared, so a foreign file, one of 3 bytes and an
// empty one leave the cells, the extents and even the modified flag as they were.
TEST_F(SheetFile, WrongSignatureLeavesSheetUntouched) {
    Store(0, 0, "keep");
    sheet.modified = 0;
    Bytes other = Header{.blockColumns = 1, .blockRows = 1}.Encode();
    other[6] = '-';  // MORVEL-RINDO
    AppendEntry(other, 0, "new");
    AppendInt16(other, 0);
    WriteFile("OTHER.TAB", other);
    for (const Bytes& bytes : {other, Bytes{'M', 'O', 'R'}, Bytes{}}) {
        SCOPED_TRACE(bytes.size());
        EXPECT_EQ(LoadBytes(bytes), -1);
    }
    EXPECT_EQ(ReadSheetFile("D:OTHER.TAB"), -1);
    EXPECT_EQ(DisplayAt(0, 0), "keep");
    EXPECT_EQ(sheet.usedColumns, 1);
    EXPECT_EQ(sheet.modified, 0);
}

// The grid has 126 columns and 126 rows, so 127 is the smallest count that fails. Unlike a wrong
// signature, this error comes after the old sheet has been cleared.
TEST_F(SheetFile, BlockLargerThanGridClearsSheetAndFails) {
    Store(0, 0, "gone");
    for (const Header& header : {Header{.cellWidth = 8, .blockColumns = 127, .blockRows = 1},
                                 Header{.cellWidth = 8, .blockColumns = 1, .blockRows = 127}}) {
        SCOPED_TRACE(header.blockColumns);
        Bytes bytes = header.Encode();
        AppendEntry(bytes, 0, "x", {}, 8);
        EXPECT_EQ(LoadBytes(bytes), -3);
        EXPECT_EQ(CellsInSheet(), 0);
        EXPECT_EQ(sheet.usedColumns, 0);
        EXPECT_EQ(sheet.usedRows, 0);
        EXPECT_EQ(sheet.cellWidth, 8);  // the settings before the counts are taken
    }
}

// The counts are signed 16-bit numbers: -5 stands in the file as FB FF and must be read as -5, not
// as 65531. The old cell is gone after the error.
TEST_F(SheetFile, NegativeCountsAreALoadError) {
    Store(0, 0, "gone");
    for (const Header& header : {Header{.blockColumns = -5, .blockRows = 3},
                                 Header{.blockColumns = 3, .blockRows = -1}}) {
        SCOPED_TRACE(header.blockColumns);
        Bytes bytes = header.Encode();
        AppendInt16(bytes, 0);
        EXPECT_EQ(LoadBytes(bytes), -3);
        EXPECT_EQ(CellsInSheet(), 0);
        EXPECT_EQ(sheet.usedColumns, 0);
        EXPECT_EQ(sheet.usedRows, 0);
    }
}

// No row or no column in use: no extent either, as after deleting the last cell.
TEST_F(SheetFile, ABlockWithoutRowsOrWithoutColumnsLoadsAsAnEmptySheet) {
    for (const Header& header : {Header{.blockColumns = 3, .blockRows = 0},
                                 Header{.blockColumns = 0, .blockRows = 126}}) {
        SCOPED_TRACE(header.blockColumns);
        Bytes bytes = header.Encode();
        AppendInt16(bytes, 0);
        EXPECT_EQ(LoadBytes(bytes), 1);
        EXPECT_EQ(sheet.usedColumns, 0);
        EXPECT_EQ(sheet.usedRows, 0);
        EXPECT_EQ(CellsInSheet(), 0);
    }
}

// The slots of A0, A1, B0 and B1 take 12, 89, 12 and 1 bytes, so with 48 before and 2 after them
// the full file has 164. A slot cut anywhere inside is dropped whole, also when its display is
// complete and the formula is not.
TEST_F(SheetFile, FileCutShortKeepsTheCellsBeforeTheCut) {
    Bytes full = Header{.blockColumns = 2, .blockRows = 2}.Encode();
    AppendEntry(full, 0, "A0");
    AppendEntry(full, 2, "3", "1+2");
    AppendEntry(full, 1, "7");  // B0
    AppendEntry(full, 3);
    AppendInt16(full, 1);
    struct Case {
        std::size_t cutAt;
        int cells;
        // The column extent grows as the load enters a column, so a cut right after the header
        // already gives 1 with no cell read, and a cut inside B0 gives 2.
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
        EXPECT_EQ(LoadBytes(Bytes(full.begin(), full.begin() + static_cast<long>(c.cutAt))), -3);
        EXPECT_EQ(CellsInSheet(), c.cells);
        EXPECT_EQ(sheet.usedColumns, c.usedColumns);
        // The row extent is taken from the header's block at once, not from the rows read, so it
        // is 2 as soon as the 48 header bytes are there.
        EXPECT_EQ(sheet.usedRows, c.cutAt < 48 ? 0 : 2);
        ExpectInvariants();
    }
    EXPECT_EQ(LoadBytes(full), 1);
    EXPECT_EQ(sheet.formulaCount, 1);
    EXPECT_STREQ(CellAt(GridIndex(0, 1))->formula, "1+2");
}

// The count at the end is checked against the 126 * 126 = 15876 slots but not used: 15876 and -1
// both load, and formulaCount is 1 for the one formula in the file. At 15877 the load fails, yet
// the cell read before the count stays.
TEST_F(SheetFile, FormulaCountAboveTheSlotsIsALoadError) {
    for (const int count : {15876, 15877, -1}) {
        SCOPED_TRACE(count);
        Bytes bytes = Header{.blockColumns = 1, .blockRows = 1}.Encode();
        AppendEntry(bytes, 2, "1", "1");
        AppendInt16(bytes, count);
        EXPECT_EQ(LoadBytes(bytes), count > 15876 ? -3 : 1);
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
        // Gives the sheet a cell to lose, so the check for 0 cells shows that the failed load
        // cleared it and not that it was empty anyway.
        Store(5, 5, "old");
        Bytes bytes = c.header.Encode();
        bytes.push_back(static_cast<std::uint8_t>(c.kind));
        AppendField(bytes, "x", 11);
        AppendInt16(bytes, 0);
        EXPECT_EQ(LoadBytes(bytes), -3);
        EXPECT_EQ(CellsInSheet(), 0);
        // A refused width must not reach the sheet: whatever value is in force after the error
        // still lies within 3 to 71.
        EXPECT_GE(sheet.cellWidth, 3);
        EXPECT_LE(sheet.cellWidth, 71);
        ExpectInvariants();
    }
    // The limits themselves are accepted, with a text that fills the whole width.
    for (const int width : {3, 71}) {
        SCOPED_TRACE(width);
        Bytes bytes = Header{.cellWidth = width, .blockColumns = 1, .blockRows = 1}.Encode();
        AppendEntry(bytes, 0, std::string(static_cast<std::size_t>(width), 'w'), {}, width);
        AppendInt16(bytes, 0);
        EXPECT_EQ(LoadBytes(bytes), 1);
        EXPECT_EQ(DisplayAt(0, 0), std::string(static_cast<std::size_t>(width), 'w'));
    }
}

// The last byte of a field is meant for the zero: 11 bytes of display hold 10 characters and 77 of
// formula hold 76. Fields filled to the end are cut to that, and in "5", zero, "junk" the zero
// ends the text and the bytes after it are ignored.
TEST_F(SheetFile, TextFieldsEndAtTheirZeroOrTheirSize) {
    Bytes bytes = Header{.blockColumns = 1, .blockRows = 2}.Encode();
    bytes.push_back(0);
    Append(bytes, std::string(11, 'z'));  // no zero: taken to the width
    bytes.push_back(2);
    AppendField(bytes, std::string("5\0junk", 6), 11);
    Append(bytes, std::string(77, 'f'));  // no zero: taken to 76 characters
    AppendInt16(bytes, 1);
    ASSERT_EQ(LoadBytes(bytes), 1);
    EXPECT_EQ(DisplayAt(0, 0), std::string(10, 'z'));
    EXPECT_EQ(DisplayAt(0, 1), "5");
    EXPECT_EQ(std::string(CellAt(GridIndex(0, 1))->formula), std::string(76, 'f'));
}

// A pattern the format menu could not have built is replaced by one made from the decimals, and
// the load still returns 1. A rebuilt pattern has a 0 before a single digit, so 3 decimals give
// "%.03lf". Decimals out of range are first moved to the nearest limit: 99 for the exponent
// becomes 10 and gives "%.10E", and -4 becomes 0 and gives "%.00lf".
TEST_F(SheetFile, OnlyPatternsTheFormatMenuBuildsAreUsed) {
    struct Case {
        Header header;
        const char* fixed;
        const char* exponent;
        int fixedDecimals;
    };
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
        EXPECT_EQ(LoadBytes(bytes), 1);
        EXPECT_STREQ(sheet.numberFormat.fixedPattern, c.fixed);
        EXPECT_STREQ(sheet.numberFormat.expPattern, c.exponent);
        EXPECT_EQ(sheet.numberFormat.fixedDecimals, c.fixedDecimals);
    }
    // The numbers are limited as well: 0 integer digits become 1, and 11 exponent decimals become
    // 10.
    Bytes digits = Header{.intDigits = 0, .expDecimals = 11}.Encode();
    AppendInt16(digits, 0);
    ASSERT_EQ(LoadBytes(digits), 1);
    EXPECT_EQ(sheet.numberFormat.intDigits, 1);
    EXPECT_EQ(sheet.numberFormat.expDecimals, 10);
}

TEST_F(SheetFile, OutOfMemoryStopsWithTheCellsLoadedSoFar) {
    Bytes bytes = Header{.blockColumns = 3, .blockRows = 1}.Encode();
    AppendEntry(bytes, 0, "a");
    AppendEntry(bytes, 2, "2", "1+1");
    AppendEntry(bytes, 1, "3");
    AppendInt16(bytes, 1);
    // Fails the first allocation, then the second and so on, until the load gets through without
    // reaching the failing one. That way each allocation the load makes is tried as the point
    // where memory runs out.
    for (long failAt = 0;; ++failAt) {
        SCOPED_TRACE(failAt);
        ResetSheet();
        ResetAllocation();
        FailAllocationAt(failAt);
        const int result = LoadBytes(bytes);
        ExpectInvariants();
        if (result == 1) {
            EXPECT_EQ(CellsInSheet(), 3);
            break;
        }
        ASSERT_EQ(result, -2);
        // The extent already includes the column in which the load stopped, hence the - 1. As the
        // block has one row, that column number equals the number of cells loaded before it.
        const int column = sheet.usedColumns - 1;  // the column that failed
        EXPECT_EQ(CellsInSheet(), column);
        EXPECT_EQ(CellAt(GridIndex(column, 0)), nullptr);
        EXPECT_EQ(sheet.usedRows, 1);
        ResetSheet();
        // After the reset nothing may be left allocated, neither from the cells that were kept nor
        // from the one that failed partway.
        EXPECT_EQ(allocationControl.live, 0);
    }
}

// A missing file or a name taken by a directory gives 0 without a device error. A drive that is
// not there gives 0 as well but raises DeviceErrorFlag, and that flag is how a caller tells the
// two apart.
TEST_F(SheetFile, FailuresToOpenOrCreate) {
    Store(0, 0, "x");
    EXPECT_EQ(ReadSheetFile("D:MISSING.TAB"), 0);
    EXPECT_EQ(DisplayAt(0, 0), "x");
    fs::create_directory(root / "SUB.TAB");
    EXPECT_EQ(WriteSheetFile("D:SUB.TAB", 0, 0), 0);
    EXPECT_EQ(DeviceErrorFlag, 0);

    // An unmapped drive reports not ready through the hook, which raises the flag.
    unsetenv("MORVEL_DRIVE_E");
    EXPECT_EQ(WriteSheetFile("E:X.TAB", 0, 0), 0);
    EXPECT_EQ(DeviceErrorFlag, 1);
    // The flag is lowered between the two calls, or the check after the read would pass because of
    // the write.
    ClearDeviceErrorFlag();
    EXPECT_EQ(ReadSheetFile("E:X.TAB"), 0);
    EXPECT_EQ(DeviceErrorFlag, 1);
    EXPECT_EQ(DisplayAt(0, 0), "x");
}

// The rule covers characters and length, with 126 as the longest name. An empty name passes here;
// refusing it is left to the prompt.
TEST_F(SheetFile, FileNameValidity) {
    struct Case {
        std::string name;
        bool valid;
    };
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


// ---- File command and file-name prompt on the test console -------------------

namespace {


// Counts the hook's calls. As the replacement hook shows nothing and reads no key, any wait for a
// key in these tests comes from the command itself.
int deviceErrorCalls = 0;
// Stands in for the program's device-error hook (which also shows its message).
void CountDeviceError(int, int) { ++deviceErrorCalls; }

// The current directory (drive C) is a fresh temporary directory.
class FileCommandTest : public ScreenFixture {
protected:
    fs::path root;
    fs::path before;

    // Names without a drive resolve in the current directory, so the fixture moves there, and
    // TearDown moves back before it removes the directory. Drive E stays unmapped for the tests
    // that need a drive that is not ready.
    void SetUp() override {
        ScreenFixture::SetUp();
        ResetSheetState();
        ResetAllocation();
        ResetSheetFile();
        ResetDosNames();
        deviceErrorHandler = CountDeviceError;
        deviceErrorCalls = 0;
        unsetenv("MORVEL_DRIVE_E");
        char pattern[] = "/tmp/file_command_XXXXXX";
        root = mkdtemp(pattern);
        before = fs::current_path();
        fs::current_path(root);
    }
    void TearDown() override {
        fs::current_path(before);
        fs::remove_all(root);
        ResetSheetState();
        ResetDosNames();
    }

    // Saves the whole used area, from A0 to the last used index. Save and Load are static so that
    // they can be handed to MessageShownBy as plain function pointers.
    static int Save(std::string_view path) { return FileCommand(0, LastUsedIndex(), path, 's'); }
    static int Load(std::string_view path) { return FileCommand(0, 0, path, 'l'); }

    // Runs a command whose key script ends while a message waits for its key, and
    // returns the message row as it stands then.
    std::string MessageShownBy(int (*command)(std::string_view), std::string_view path) {
        try {
            // The key script must have run out by the time the message waits. The exception leaves
            // the command in the middle, so a caller that wants its outcome has to run it again
            // with keys.
            command(path);
        } catch (const KeyScriptExhausted&) {
            return Trimmed(Row(24));
        }
        ADD_FAILURE() << "no message waited for a key";
        return {};
    }

    Bytes FileBytes(const std::string& name) const {
        std::ifstream in(root / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void WriteFile(const std::string& name, const Bytes& bytes) const {
        std::ofstream out(root / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // A sheet file holding one text cell at A0.
    static Bytes OneCellFile(std::string_view text) {
        Bytes bytes = Header{.blockColumns = 1, .blockRows = 1}.Encode();
        AppendEntry(bytes, 0, text);
        AppendInt16(bytes, 0);
        return bytes;
    }
};

}  // namespace

// The name is compared without regard to case: cur.tab is the sheet's own CUR.TAB, so the
// overwrite question does not come.
TEST_F(FileCommandTest, SavingUnderTheCurrentNameAsksNothing) {
    WriteFile("CUR.TAB", OneCellFile("old"));
    sheet.path = "CUR.TAB";
    Store(0, 0, "new");
    EXPECT_EQ(Save("cur.tab"), 1);  // no keys in the script: any question would throw
    EXPECT_EQ(FileBytes("CUR.TAB"), OneCellFile("new"));
    EXPECT_EQ(sheet.modified, 0);
    EXPECT_EQ(Trimmed(Row(24)), "");  // the notice is gone
}

// A block that leaves used cells out is an extract, not the sheet: saving it must
// not make the sheet count as saved, or leaving would drop the rest unasked.
TEST_F(FileCommandTest, SavingABlockKeepsTheSheetsNameAndChangedState) {
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            Store(column, row, CellName(column, row).c_str());
        }
    }
    // The command puts the name in upper case but adds no extension, so the file is called GANZ.
    // Appending .tab is the work of FileNamePrompt.
    ASSERT_EQ(Save("ganz"), 1);
    Store(0, 0, "neu");  // changed again since
    const int b1 = GridIndex(1, 1);
    const int c2 = GridIndex(2, 2);

    ASSERT_EQ(FileCommand(b1, c2, "TEIL.TAB", 's'), 1);
    EXPECT_EQ(FileBytes("TEIL.TAB").size(), 48u + 4 * 12 + 2);  // the 2 x 2 block
    EXPECT_EQ(sheet.path, "GANZ");
    EXPECT_EQ(sheet.name, "GANZ");
    EXPECT_EQ(sheet.modified, 1);

    // Saved, then a block written over its own file: the file no longer holds the sheet.
    ASSERT_EQ(Save("GANZ"), 1);
    ASSERT_EQ(sheet.modified, 0);
    ASSERT_EQ(FileCommand(b1, c2, "GANZ", 's'), 1);
    EXPECT_EQ(sheet.modified, 1);

    // A block that holds every used cell is the whole sheet.
    ASSERT_EQ(FileCommand(0, GridIndex(5, 5), "MEHR.TAB", 's'), 1);
    EXPECT_EQ(sheet.path, "MEHR.TAB");
    EXPECT_EQ(sheet.modified, 0);
}

TEST_F(FileCommandTest, SavingOverAnotherExistingFileAsks) {
    WriteFile("OTHER.TAB", OneCellFile("old"));
    Store(0, 0, "new");
    EXPECT_EQ(MessageShownBy(Save, "OTHER.TAB"), "Datei existiert, überschreiben? [ESC:ABBROCH] (J/N)");

    // Esc counts as a no. After each of the three answers the file, the sheet's name and the
    // modified flag are as before, so the save can be tried again.
    for (const int answer : {int{'n'}, int{'N'}, Key::Esc}) {
        SCOPED_TRACE(answer);
        Keys({answer});
        EXPECT_EQ(Save("OTHER.TAB"), 0);
        EXPECT_EQ(FileBytes("OTHER.TAB"), OneCellFile("old"));
        EXPECT_EQ(sheet.path, "KEINNAME.TAB");
        EXPECT_EQ(sheet.modified, 1);
    }
    // The x is no answer and is passed over; the question keeps waiting until J comes.
    Keys({'x', 'J'});
    EXPECT_EQ(Save("other.tab"), 1);
    EXPECT_EQ(FileBytes("OTHER.TAB"), OneCellFile("new"));
    EXPECT_EQ(sheet.path, "OTHER.TAB");
    EXPECT_EQ(sheet.name, "OTHER.TAB");
    EXPECT_EQ(sheet.modified, 0);
}

// The prompt raises the typed part and appends the extension in small letters; the save then
// raises the whole name. The text at C1 makes a block of 3 columns by 2 rows with 5 empty slots
// before it: 48 + 5 + 12 + 2 = 67 bytes.
TEST_F(FileCommandTest, PromptedNameIsSavedInUpperCase) {
    char buffer[fileNameBufferSize] = {};
    Keys(Typed("test\r"));
    ASSERT_EQ(FileNamePrompt(6, 23, 77, buffer), 1);
    EXPECT_STREQ(buffer, "TEST.tab");
    Store(2, 1, "x");
    EXPECT_EQ(Save(buffer), 1);
    EXPECT_EQ(sheet.path, "TEST.TAB");
    EXPECT_EQ(sheet.name, "TEST.TAB");
    EXPECT_TRUE(fs::exists(root / "TEST.TAB"));
    EXPECT_EQ(FileBytes("TEST.TAB").size(), 48u + 5 + 12 + 2);
}

// The directory on disk is called Daten, and the path typed as daten must still find it. The path
// keeps drive and directory, while the name is the part after the last backslash.
TEST_F(FileCommandTest, NewNameWithDirectoryTakesOnlyTheFileNameAsName) {
    fs::create_directory(root / "Daten");
    setenv("MORVEL_DRIVE_E", root.c_str(), 1);
    EXPECT_EQ(Save("e:\\daten\\Blatt1.tab"), 1);
    EXPECT_EQ(sheet.path, "E:\\DATEN\\BLATT1.TAB");
    EXPECT_EQ(sheet.name, "BLATT1.TAB");
    EXPECT_TRUE(fs::exists(root / "Daten" / "BLATT1.TAB"));
    unsetenv("MORVEL_DRIVE_E");
}

// CUT.TAB lacks its last byte, half of the formula count, so its one cell is read before the
// error. Such a load returns 1 and takes the name, but sets modified. The three other failures
// return 0 and leave the old sheet in place.
TEST_F(FileCommandTest, LoadOutcomes) {
    WriteFile("GOOD.TAB", OneCellFile("loaded"));
    Bytes foreign = OneCellFile("x");
    foreign[0] = 'X';
    WriteFile("FOREIGN.TAB", foreign);
    const Bytes good = OneCellFile("loaded");
    WriteFile("CUT.TAB", Bytes(good.begin(), good.end() - 1));
    struct Case {
        const char* path;
        const char* message;  // "" when none waits for a key
        int result;
        bool nameTaken;
        int modified;  // a load cut short leaves the sheet changed
    };
    const Case cases[] = {
        {"good.tab", "", 1, true, 0},
        {"MISSING.TAB", "Datei existiert nicht! (OK?)", 0, false, 0},
        {"A B.TAB", "Falsche Datei-Angabe!! (OK?)", 0, false, 0},
        {"FOREIGN.TAB", "Es ist keine Datei von RINDO! (OK?)", 0, false, 0},
        {"CUT.TAB", "Laden untergebrochen wegen Ladenfehler! (OK?)", 1, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto prepare = [] {
            ResetSheet();
            Store(3, 3, "mine");
            sheet.modified = 0;
        };
        // A case with a message runs twice, first without keys to read the text, then with a key
        // to answer it. The sheet is set up again in between, because the first run may already
        // have replaced it.
        prepare();
        if (*c.message != '\0') {
            Keys({});
            EXPECT_EQ(MessageShownBy(Load, c.path), c.message);
            prepare();
            Keys({' '});
        }
        EXPECT_EQ(Load(c.path), c.result);
        EXPECT_EQ(KeysLeft(), 0);
        EXPECT_EQ(sheet.path, c.nameTaken ? UpperAsciiText(c.path) : "KEINNAME.TAB");
        EXPECT_EQ(DisplayAt(0, 0), c.nameTaken ? "loaded" : "<empty>");
        EXPECT_EQ(DisplayAt(3, 3), c.nameTaken ? "<empty>" : "mine");
        EXPECT_EQ(sheet.modified, c.modified);
        ExpectInvariants();
    }
}

// Even when the first allocation fails and no cell is loaded, the command returns 1 and the sheet
// takes the file's name, as after other loads that stop partway.
TEST_F(FileCommandTest, LoadStoppedByLackOfMemoryTakesTheName) {
    WriteFile("BIG.TAB", OneCellFile("cell"));
    FailAllocationAt(0);
    Keys({' '});
    EXPECT_EQ(Load("BIG.TAB"), 1);
    EXPECT_EQ(sheet.path, "BIG.TAB");
    EXPECT_EQ(CellsInSheet(), 0);
    ResetSheet();
    Keys({});
    // Set again for this run, since the failure planned above was spent on the first load.
    FailAllocationAt(0);
    EXPECT_EQ(MessageShownBy(Load, "BIG.TAB"), "Laden untergebrochen wegen Speichermangel! (OK?)");
}

// A load that stops before the end of the file keeps the cells read so far under
// the file's name; no way of saving may then replace the file unasked, or the
// cells not read would be lost.
TEST_F(FileCommandTest, PartialLoadNeverReplacesTheFileUnasked) {
    // Fifty text cells down column A; `damaged` gets a kind byte no cell has.
    const auto fiftyCells = [](int damaged, int blockRows) {
        // Fifty entries are written whatever blockRows says. With sheetRows + 1 rows the loader
        // stops at the header, so that case ends with no cells at all, while a damaged row 15
        // leaves rows 0 to 14.
        Bytes bytes = Header{.blockColumns = 1, .blockRows = blockRows}.Encode();
        for (int row = 0; row < 50; ++row) {
            AppendEntry(bytes, row == damaged ? 7 : 0, "Z" + std::to_string(row));
        }
        AppendInt16(bytes, 0);
        return bytes;
    };
    struct Case {
        const char* what;
        Bytes file;
        long failingAllocation;  // -1: none
        const char* message;
    };
    const Case cases[] = {
        {"load error", fiftyCells(15, 50), -1, "Laden untergebrochen wegen Ladenfehler! (OK?)"},
        {"block too large", fiftyCells(-1, sheetRows + 1), -1,
         "Laden untergebrochen wegen Ladenfehler! (OK?)"},
        {"out of memory", fiftyCells(-1, 50), 20, "Laden untergebrochen wegen Speichermangel! (OK?)"},
    };
    const std::string overwrite = "Datei existiert, überschreiben? [ESC:ABBROCH] (J/N)";
    WriteFile("OTHER.TAB", OneCellFile("other"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the changes of the case before; with a modified sheet the load would first ask
        // whether to save it.
        ResetSheet();
        WriteFile("DAMAGED.TAB", c.file);
        if (c.failingAllocation >= 0) {
            FailAllocationAt(c.failingAllocation);
        }
        Keys({});
        EXPECT_EQ(MessageShownBy(Load, "DAMAGED.TAB"), c.message);
        ResetSheet();
        if (c.failingAllocation >= 0) {
            FailAllocationAt(c.failingAllocation);
        }
        Keys({' '});
        ASSERT_EQ(Load("DAMAGED.TAB"), 1);
        // Takes back the planned failure, which could otherwise hit the Store and the saves below.
        ResetAllocation();
        EXPECT_EQ(sheet.path, "DAMAGED.TAB");
        EXPECT_EQ(sheet.modified, 1);
        Store(1, 0, "neu");

        // Saved under the name shown: the overwrite question comes; N keeps the file.
        Keys({});
        EXPECT_EQ(MessageShownBy(Save, "DAMAGED.TAB"), overwrite);
        Keys({'N'});
        EXPECT_EQ(Save("DAMAGED.TAB"), 0);
        // Another load offers to save first, and that save asks as well.
        Keys({'J', 'N'});
        EXPECT_EQ(Load("OTHER.TAB"), 0);
        EXPECT_EQ(FileBytes("DAMAGED.TAB"), c.file);
        EXPECT_EQ(sheet.modified, 1);
        EXPECT_EQ(KeysLeft(), 0);

        // J replaces it, as the user said; the sheet then is that file.
        Keys({'J'});
        EXPECT_EQ(Save("DAMAGED.TAB"), 1);
        EXPECT_NE(FileBytes("DAMAGED.TAB"), c.file);
        EXPECT_EQ(sheet.modified, 0);
        Store(1, 1, "mehr");
        EXPECT_EQ(Save("DAMAGED.TAB"), 1);  // no keys: nothing is asked any more
    }
}

TEST_F(FileCommandTest, LoadingAFileWhoseNameOnDiskIsLowerCase) {
    WriteFile("lower.tab", OneCellFile("found"));
    // The file is found on disk without regard to case, while the sheet takes the name in upper
    // case.
    EXPECT_EQ(Load("LOWER.TAB"), 1);
    EXPECT_EQ(DisplayAt(0, 0), "found");
    EXPECT_EQ(sheet.path, "LOWER.TAB");
    // Saving under the current name writes the same file, not a second one.
    Store(1, 0, "more");
    EXPECT_EQ(Save("LOWER.TAB"), 1);
    EXPECT_FALSE(fs::exists(root / "LOWER.TAB"));
    EXPECT_EQ(FileBytes("lower.tab").size(), 48u + 12 + 12 + 2);
}

// Goes through the three answers to the question about unsaved changes: Esc gives up the load, N
// drops the changes, and J saves under the sheet's current path before the load replaces name and
// cells.
TEST_F(FileCommandTest, ModifiedSheetBeforeLoadOrNew) {
    WriteFile("GOOD.TAB", OneCellFile("loaded"));
    Store(4, 4, "changed");
    EXPECT_EQ(MessageShownBy(Load, "GOOD.TAB"), "Datei geändert, abspeichern? [ESC:ABBROCH] (J/N)");

    Keys({Key::Esc});
    EXPECT_EQ(Load("GOOD.TAB"), 0);
    EXPECT_EQ(DisplayAt(4, 4), "changed");
    EXPECT_EQ(sheet.modified, 1);

    Keys({'N'});
    EXPECT_EQ(Load("GOOD.TAB"), 1);
    EXPECT_EQ(DisplayAt(0, 0), "loaded");
    EXPECT_FALSE(fs::exists(root / "KEINNAME.TAB"));

    ResetSheet();
    Store(4, 4, "changed");
    Keys({'J'});
    EXPECT_EQ(Load("GOOD.TAB"), 1);
    EXPECT_TRUE(fs::exists(root / "KEINNAME.TAB"));  // never saved: written under its start name
    // The cell in column 4, row 4 makes a block of 5 by 5 with 24 empty slots before it: 48 + 24 +
    // 12 + 2 = 86 bytes.
    EXPECT_EQ(FileBytes("KEINNAME.TAB").size(), 48u + 24 + 12 + 2);
    EXPECT_EQ(sheet.path, "GOOD.TAB");

    Store(4, 4, "changed");
    Keys({'n'});
    EXPECT_EQ(FileCommand(0, 0, "KEINNAME.TAB", 'n'), 1);
    EXPECT_EQ(CellsInSheet(), 0);
    EXPECT_EQ(sheet.usedColumns, 0);
    EXPECT_EQ(sheet.path, "KEINNAME.TAB");
    EXPECT_EQ(sheet.name, "KEINNAME.TAB");
    EXPECT_EQ(sheet.modified, 0);
    EXPECT_EQ(KeysLeft(), 0);
}

// saveFault makes one step of a save fail with the given error number. New contents go to a
// temporary file first, so after a failure in creating or writing it KEEP.TAB still has its old
// bytes, and the sheet stays modified under its name.
TEST_F(FileCommandTest, SaveFailuresKeepTheOldFileAndTheSheetModified) {
    WriteFile("KEEP.TAB", OneCellFile("old"));
    sheet.path = "KEEP.TAB";
    Store(0, 0, "new");

    saveFault = {.step = SaveStep::CreateTemporary, .error = EACCES};  // a directory we may not write
    Keys({});
    EXPECT_EQ(MessageShownBy(Save, "KEEP.TAB"), "Fehler bei Dateiöffnen! (OK?)");
    Keys({' '});
    EXPECT_EQ(Save("KEEP.TAB"), 0);

    saveFault = {.step = SaveStep::Write, .error = ENOSPC};  // the hook's own message only
    // With no keys in the script a message from the command would throw here, so a full disk is
    // reported by the device-error hook alone. The command lowers the flag again before it
    // returns.
    Keys({});
    EXPECT_EQ(Save("KEEP.TAB"), 0);
    EXPECT_EQ(deviceErrorCalls, 1);
    EXPECT_EQ(DeviceErrorFlag, 0);

    EXPECT_EQ(FileBytes("KEEP.TAB"), OneCellFile("old"));
    EXPECT_EQ(sheet.modified, 1);
    EXPECT_EQ(sheet.path, "KEEP.TAB");
}

// Each attempt on the unmapped drive calls the hook once, and the command itself adds no message:
// the one scripted key answers the question about changes, and nothing else asks for input.
TEST_F(FileCommandTest, DeviceErrorsEndTheCommandQuietly) {
    Store(0, 0, "x");
    // Drive E is not mapped: not ready, reported by the hook; nothing else is shown.
    EXPECT_EQ(Save("E:\\X.TAB"), 0);
    Keys({'n'});  // not saving the changes first
    EXPECT_EQ(Load("E:\\X.TAB"), 0);
    EXPECT_EQ(deviceErrorCalls, 2);
    EXPECT_EQ(DeviceErrorFlag, 0);
    EXPECT_EQ(sheet.modified, 1);

    // While saving a modified sheet before a load.
    sheet.path = "E:\\X.TAB";
    deviceErrorCalls = 0;
    Keys({'j'});
    WriteFile("GOOD.TAB", OneCellFile("loaded"));
    EXPECT_EQ(Load("GOOD.TAB"), 0);
    EXPECT_EQ(deviceErrorCalls, 1);
    EXPECT_EQ(DisplayAt(0, 0), "x");
    EXPECT_EQ(KeysLeft(), 0);
}

// Eight characters before the dot pass and nine do not; three after it pass and four do not. A
// blank is left out, .tab is added to a name without an extension, and the text is raised to upper
// case even when the name is refused.
TEST_F(FileCommandTest, PromptAcceptsOnlyValidShortNames) {
    struct Case {
        const char* typed;
        const char* buffer;  // after the first Enter
        bool accepted;
    };
    const Case cases[] = {
        {"test", "TEST.tab", true},
        {"a b.tab", "AB.TAB", true},
        {"c:\\daten\\x.t", "C:\\DATEN\\X.T", true},
        {"..\\x.a.b", "..\\X.A.B", true},
        {"ABCDEFGH.TAB", "ABCDEFGH.TAB", true},
        {"X.TAB", "X.TAB", true},
        {"*.tab", "*.TAB", false},
        {"?.tab", "?.TAB", false},
        {".tab", ".TAB", false},
        {"ABCDEFGHI.TAB", "ABCDEFGHI.TAB", false},
        {"X.TABS", "X.TABS", false},
        {"\x84.tab", "\x84.TAB", false},  // a umlaut stays as it is
        {"dir\\", "DIR\\", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        char buffer[fileNameBufferSize] = {};
        std::vector<int> keys = Typed(c.typed);
        keys.push_back(Key::Enter);
        if (!c.accepted) {
            keys.push_back(Key::Esc);  // back in the editor, with the text as it now is
        }
        Keys(keys);
        // Beeps counts on across the cases, so the difference is taken: one beep for a refused
        // Enter, none for an accepted one.
        const int beepsBefore = Beeps();
        EXPECT_EQ(FileNamePrompt(6, 23, 77, buffer), c.accepted ? 1 : 0);
        EXPECT_STREQ(buffer, c.buffer);
        EXPECT_EQ(Beeps() - beepsBefore, c.accepted ? 0 : 1);
        EXPECT_EQ(KeysLeft(), 0);
    }
}

TEST_F(FileCommandTest, PromptRetriesEditsInPlaceAndRestoresTheAttribute) {
    SetColors(3, 1);
    EditStartColumn = 2;
    const int attribute = GetAttribute();
    char buffer[fileNameBufferSize] = "X.TABS";
    // End, Backspace, Tab: X.TAB is accepted with Tab after one refusal.
    Keys({Key::Enter, 0, int(ScanCode::End), 8, Key::Tab});
    EXPECT_EQ(FileNamePrompt(6, 23, 77, buffer), 2);
    EXPECT_STREQ(buffer, "X.TAB");
    EXPECT_EQ(Beeps(), 1);
    EXPECT_EQ(Attr(6, 23), 0x0F);  // the field in white on black
    EXPECT_EQ(GetAttribute(), attribute);
    EXPECT_EQ(EditStartColumn, 1);
}

TEST_F(FileCommandTest, PromptLeavesRoomForTheExtension) {
    // A name of 122 characters without extension gets ".tab" (126); one of 123
    // would outgrow the longest name and is refused.
    std::string name;
    // Thirteen parts of 9 characters make 117, and the five letters below bring the name to 122.
    for (int i = 0; i < 13; ++i) {
        name += "ABCDEFGH\\";
    }
    name += "NNNNN";
    ASSERT_EQ(name.size(), 122u);
    char buffer[fileNameBufferSize] = {};
    std::snprintf(buffer, sizeof buffer, "%s", name.c_str());
    Keys({Key::Enter});
    EXPECT_EQ(FileNamePrompt(6, 23, 77, buffer), 1);
    EXPECT_EQ(std::string(buffer), name + ".tab");

    std::snprintf(buffer, sizeof buffer, "%sN", name.c_str());
    Keys({Key::Enter, Key::Esc});
    EXPECT_EQ(FileNamePrompt(6, 23, 77, buffer), 0);
    EXPECT_EQ(Beeps(), 1);
}

// Two programs on one file: a save under the shown name never drops unasked what
// another one wrote since this one loaded or saved the file.
TEST_F(FileCommandTest, SavingOverAFileChangedMeanwhileAsks) {
    const std::string question = "Datei wurde inzwischen geändert, trotzdem überschreiben? [ESC:ABBROCH] (J/N)";
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "written over");
        ResetSheet();
        WriteFile("X.TAB", OneCellFile("loaded"));
        ASSERT_EQ(Load("X.TAB"), 1);
        Store(1, 0, "mine");
        if (replaced) {
            // The other file has the same size as the loaded one, 48 + 12 + 2 = 62 bytes, so the
            // size alone cannot show that it was replaced.
            WriteFile("NEW.TMP", OneCellFile("theirs"));
            fs::rename(root / "NEW.TMP", root / "X.TAB");
        } else {
            // In place, as a shell's ">" does; one byte longer, as a time stamp may
            // not have moved on within the same clock tick.
            Bytes longer = OneCellFile("theirs");
            longer.push_back(0);
            WriteFile("X.TAB", longer);
        }
        // Read back from disk because the two branches leave different bytes; the refused saves
        // below must not change them.
        const Bytes theirs = FileBytes("X.TAB");
        Keys({});
        EXPECT_EQ(MessageShownBy(Save, "X.TAB"), question);
        for (const int answer : {int{'n'}, Key::Esc}) {
            Keys({answer});
            EXPECT_EQ(Save("X.TAB"), 0);
            EXPECT_EQ(FileBytes("X.TAB"), theirs);
            EXPECT_EQ(sheet.modified, 1);
        }
        // Saving before another load asks the same.
        WriteFile("OTHER.TAB", OneCellFile("other"));
        // The j accepts saving the changes and the n refuses to overwrite, so the load is given up
        // and X.TAB keeps the other program's contents.
        Keys({'j', 'n'});
        EXPECT_EQ(Load("OTHER.TAB"), 0);
        EXPECT_EQ(FileBytes("X.TAB"), theirs);
        Keys({'j'});
        EXPECT_EQ(Save("X.TAB"), 1);
        EXPECT_NE(FileBytes("X.TAB"), theirs);
        Store(2, 0, "again");
        EXPECT_EQ(Save("X.TAB"), 1);  // the file is ours again: nothing is asked
        EXPECT_EQ(KeysLeft(), 0);
    }
    // A file removed meanwhile is simply written again; a new sheet's name that
    // another program takes afterwards is asked for.
    fs::remove(root / "X.TAB");
    Store(3, 0, "gone");
    EXPECT_EQ(Save("X.TAB"), 1);
    // The save just made leaves the sheet unmodified, so starting a new one asks nothing. No file
    // has the start name yet; the next line creates one, as another program would.
    ASSERT_EQ(FileCommand(0, 0, "KEINNAME.TAB", 'n'), 1);
    WriteFile("KEINNAME.TAB", OneCellFile("theirs"));
    Store(0, 0, "mine");
    Keys({'n'});
    EXPECT_EQ(Save("KEINNAME.TAB"), 0);
    EXPECT_EQ(FileBytes("KEINNAME.TAB"), OneCellFile("theirs"));
}
