// Sheet files: the byte layout, the writer and the reader. All integers in the
// file are little-endian; a block is stored from A0 onwards without its position,
// column by column.
#include "sheet_file/sheet_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/dos_names.h"
#include "platform/results.h"
#include "sheet/sheet.h"

OwnFileRecord ownFile;

namespace {

constexpr std::string_view fileNameSpecials = "!#&%$*+-@\\:._";
constexpr int patternSize = 10;  // each number-format pattern field, zero included

// ---- Byte layout -------------------------------------------------------------

// Writes the layout into a save's fixed buffer.
struct ByteWriter {
    SaveBuffer& out;

    void Byte(std::uint8_t value) { out.Put(value); }
    void Int16(std::int16_t value) {
        const auto raw = static_cast<std::uint16_t>(value);
        const std::uint8_t bytes[] = {static_cast<std::uint8_t>(raw & 0xFF),
                                      static_cast<std::uint8_t>(raw >> 8)};
        out.Put(bytes);
    }
    void Bytes(std::string_view text) {
        out.Put(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
    // The text up to its zero, at most size - 1 characters, then zeros to size.
    void Field(const char* text, std::size_t size) {
        static constexpr std::uint8_t zeros[formulaFieldSize] = {};
        const std::size_t length = text == nullptr ? 0 : strnlen(text, size - 1);
        Bytes({text, length});
        for (std::size_t rest = size - length; rest > 0;) {
            const std::size_t count = std::min(rest, sizeof zeros);
            out.Put(std::span(zeros, count));
            rest -= count;
        }
    }
};

// A sheet file being read through a fixed buffer.
struct SheetFileInput {
    FileReader file;
    std::array<std::uint8_t, 16384> buffer{};
};

// Reads the layout from bytes at hand; with an input, more bytes come from the file
// as they are needed.
struct ByteReader {
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
    SheetFileInput* input = nullptr;

    // Whether count bytes are at hand (count is at most the input buffer's size).
    bool Have(std::size_t count) {
        if (bytes.size() - position >= count) {
            return true;
        }
        if (input == nullptr) {
            return false;
        }
        const std::size_t rest = bytes.size() - position;
        if (rest > 0) {
            std::memmove(input->buffer.data(), bytes.data() + position, rest);
        }
        std::size_t size = rest;
        for (std::size_t n = 1; size < count && n > 0; size += n) {
            n = ReadPiece(input->file, std::span(input->buffer).subspan(size));
        }
        bytes = std::span(input->buffer.data(), size);
        position = 0;
        return size >= count;
    }
    bool Byte(std::uint8_t& value) {
        if (!Have(1)) {
            return false;
        }
        value = bytes[position++];
        return true;
    }
    bool Int16(std::int16_t& value) {
        if (!Have(2)) {
            return false;
        }
        value = static_cast<std::int16_t>(bytes[position] | (bytes[position + 1] << 8));
        position += 2;
        return true;
    }
    // A fixed field of `size` bytes; its text ends at the first zero, and at
    // maxLength characters at the latest. `text` needs maxLength + 1 bytes.
    bool Field(std::size_t size, char* text, std::size_t maxLength) {
        if (!Have(size)) {
            return false;
        }
        const auto* start = reinterpret_cast<const char*>(bytes.data() + position);
        const std::size_t length = strnlen(start, std::min(size, maxLength));
        std::memcpy(text, start, length);
        text[length] = '\0';
        position += size;
        return true;
    }
};

// The block a pair of grid indices spans, clipped to the grid. A pair that spans
// nothing (the empty sheet's range) gives 0 x 0.
struct Block {
    int firstColumn = 0;
    int firstRow = 0;
    int columns = 0;
    int rows = 0;
};

Block BlockOf(int first, int last) {
    Block block;
    block.firstColumn = std::max(first / sheetRows, 0);
    block.firstRow = std::max(first % sheetRows, 0);
    const int lastColumn = std::min(last / sheetRows, sheetColumns - 1);
    const int lastRow = std::min(last % sheetRows, sheetRows - 1);
    block.columns = lastColumn - block.firstColumn + 1;
    block.rows = lastRow - block.firstRow + 1;
    if (block.columns <= 0 || block.rows <= 0) {
        block.columns = 0;
        block.rows = 0;
    }
    return block;
}

void WriteHeader(ByteWriter& out, const Block& block) {
    out.Bytes(sheetFileSignature);
    out.Byte(sheet.cellWidth);
    out.Int16(static_cast<std::int16_t>(sheet.angleMode));
    out.Int16(sheet.numberFormat.intDigits);
    out.Int16(sheet.numberFormat.fixedDecimals);
    out.Int16(sheet.numberFormat.expDecimals);
    out.Field(sheet.numberFormat.fixedPattern, patternSize);
    out.Field(sheet.numberFormat.expPattern, patternSize);
    out.Int16(static_cast<std::int16_t>(sheet.alignment));
    out.Int16(static_cast<std::int16_t>(block.columns));
    out.Int16(static_cast<std::int16_t>(block.rows));
}

// Returns the number of formula cells written.
int WriteCells(ByteWriter& out, const Block& block) {
    const std::size_t displayField = sheet.cellWidth + 1u;
    int formulas = 0;
    for (int column = block.firstColumn; column < block.firstColumn + block.columns; ++column) {
        PollSheetBreak();
        for (int row = block.firstRow; row < block.firstRow + block.rows; ++row) {
            const Cell* cell = CellAt(GridIndex(column, row));
            if (cell == nullptr) {
                out.Byte(static_cast<std::uint8_t>(CellKind::Empty));
                continue;
            }
            out.Byte(static_cast<std::uint8_t>(cell->kind));
            out.Field(cell->display, displayField);
            if (cell->kind == CellKind::Formula) {
                out.Field(cell->formula, formulaFieldSize);
                ++formulas;
            }
        }
    }
    return formulas;
}

}  // namespace

void EncodeSheetBlock(int first, int last, SaveBuffer& buffer) {
    const Block block = BlockOf(first, last);
    ByteWriter out{buffer};
    WriteHeader(out, block);
    out.Int16(static_cast<std::int16_t>(WriteCells(out, block)));
}

namespace {

// ---- Reading -----------------------------------------------------------------

struct FileHeader {
    std::uint8_t cellWidth = 0;
    std::int16_t angleMode = 0;
    NumberFormat numberFormat;
    std::int16_t alignment = 0;
    std::int16_t blockColumns = 0;
    std::int16_t blockRows = 0;
};

// The number format of a file made safe to use: counts clamped to the menu's
// ranges, a pattern the menu could not have built rebuilt from its decimals, so
// that no text of a file ever becomes an output format.
NumberFormat SafeNumberFormat(const NumberFormat& read) {
    NumberFormat safe = read;
    safe.intDigits = std::clamp<std::int16_t>(read.intDigits, 1, maxIntDigits);
    safe.fixedDecimals = std::clamp<std::int16_t>(read.fixedDecimals, 0, maxPatternDecimals);
    safe.expDecimals = std::clamp<std::int16_t>(read.expDecimals, 0, maxPatternDecimals);
    if (!IsNumberPattern(read.fixedPattern, fixedPatternType)) {
        BuildNumberPattern(safe.fixedPattern, safe.fixedDecimals, fixedPatternType);
    }
    if (!IsNumberPattern(read.expPattern, expPatternType)) {
        BuildNumberPattern(safe.expPattern, safe.expDecimals, expPatternType);
    }
    return safe;
}

bool ReadPattern(ByteReader& in, char* pattern) {
    char text[patternSize + 1] = {};
    if (!in.Field(patternSize, text, patternSize)) {
        return false;
    }
    // A field without its zero keeps a text the menu never builds; it is rebuilt.
    std::memcpy(pattern, text, patternSize);
    return true;
}

// Reads the 35 bytes after the signature. False when the file ends inside them.
bool ReadHeader(ByteReader& in, FileHeader& header) {
    return in.Byte(header.cellWidth) && in.Int16(header.angleMode) &&
           in.Int16(header.numberFormat.intDigits) && in.Int16(header.numberFormat.fixedDecimals) &&
           in.Int16(header.numberFormat.expDecimals) && ReadPattern(in, header.numberFormat.fixedPattern) &&
           ReadPattern(in, header.numberFormat.expPattern) && in.Int16(header.alignment) &&
           in.Int16(header.blockColumns) && in.Int16(header.blockRows);
}

// Values that would size a buffer or index a table are refused.
bool HeaderInRange(const FileHeader& header) {
    return header.cellWidth >= minCellWidth && header.cellWidth <= maxCellWidth && header.angleMode >= 0 &&
           header.angleMode <= static_cast<int>(AngleMode::Grad) && header.alignment >= 0 &&
           header.alignment <= static_cast<int>(Alignment::Centred);
}

void TakeSettings(const FileHeader& header) {
    sheet.cellWidth = header.cellWidth;
    sheet.angleMode = static_cast<AngleMode>(header.angleMode);
    sheet.alignment = static_cast<Alignment>(header.alignment);
    sheet.numberFormat = SafeNumberFormat(header.numberFormat);
}

// Reads one cell entry into the slot. Done, LoadError (cut short or a kind that
// does not exist) or OutOfMemory.
int ReadCell(ByteReader& in, int index) {
    std::uint8_t kind = 0;
    if (!in.Byte(kind) || kind > static_cast<std::uint8_t>(CellKind::Empty)) {
        return SheetFileResult::LoadError;
    }
    if (kind == static_cast<std::uint8_t>(CellKind::Empty)) {
        return SheetFileResult::Done;
    }
    char display[maxCellWidth + 1];
    char formula[formulaFieldSize];
    if (!in.Field(sheet.cellWidth + 1u, display, sheet.cellWidth)) {
        return SheetFileResult::LoadError;
    }
    const auto cellKind = static_cast<CellKind>(kind);
    if (cellKind == CellKind::Formula && !in.Field(formulaFieldSize, formula, formulaFieldSize - 1)) {
        return SheetFileResult::LoadError;
    }
    if (CreateCell(index, cellKind, display, cellKind == CellKind::Formula ? formula : nullptr) ==
        Completion::NotDone) {
        return SheetFileResult::OutOfMemory;
    }
    return SheetFileResult::Done;
}

// The cells of a block of columns x rows, into A0 onwards. On a stop the extents
// cover the columns read so far and all rows of the block.
int ReadCells(ByteReader& in, int columns, int rows) {
    for (int column = 0; column < columns; ++column) {
        // The extents cover what is loaded before a break may leave the load.
        sheet.usedColumns = static_cast<std::int16_t>(column);
        sheet.usedRows = static_cast<std::int16_t>(column > 0 ? rows : 0);
        PollSheetBreak();
        for (int row = 0; row < rows; ++row) {
            const int result = ReadCell(in, GridIndex(column, row));
            if (result != SheetFileResult::Done) {
                sheet.usedColumns = static_cast<std::int16_t>(column + 1);
                sheet.usedRows = static_cast<std::int16_t>(rows);
                return result;
            }
        }
    }
    // A block without rows or without columns holds no cell: no extent either.
    const bool empty = columns == 0 || rows == 0;
    sheet.usedColumns = static_cast<std::int16_t>(empty ? 0 : columns);
    sheet.usedRows = static_cast<std::int16_t>(empty ? 0 : rows);
    return SheetFileResult::Done;
}

bool IsFileNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           fileNameSpecials.find(c) != std::string_view::npos;
}

// The reader proper; the sheet is cleared only once the signature was found.
int LoadSheet(ByteReader& in) {
    if (!in.Have(sheetFileSignature.size()) ||
        !std::equal(sheetFileSignature.begin(), sheetFileSignature.end(), in.bytes.begin() + in.position)) {
        return SheetFileResult::NotSheetFile;
    }
    in.position += sheetFileSignature.size();
    ClearSheet();
    FileHeader header;
    if (!ReadHeader(in, header) || !HeaderInRange(header)) {
        return SheetFileResult::LoadError;
    }
    TakeSettings(header);
    if (header.blockColumns < 0 || header.blockColumns > sheetColumns || header.blockRows < 0 ||
        header.blockRows > sheetRows) {
        return SheetFileResult::LoadError;
    }
    const int result = ReadCells(in, header.blockColumns, header.blockRows);
    if (result != SheetFileResult::Done) {
        return result;
    }
    std::int16_t formulas = 0;
    if (!in.Int16(formulas) || formulas > cellCount) {
        return SheetFileResult::LoadError;
    }
    return SheetFileResult::Done;
}

// Loads an opened file through the input's fixed buffer, so that the file is never
// held whole in memory. A file that cannot be read from its start is not opened,
// and the sheet stays.
int LoadSheetFile(SheetFileInput& input, bool opened) {
    ByteReader in{.bytes = {}, .position = 0, .input = &input};
    in.Have(sheetFileSignature.size());
    int result = SheetFileResult::NotOpened;
    if (opened && !input.file.failed) {
        result = LoadSheet(in);
    }
    CloseFileReader(input.file);
    return result;
}

}  // namespace

void ResetSheetFile() {
    ClearDeviceErrorFlag();
    ownFile = OwnFileRecord{};
}

int WriteSheetFile(std::string_view path, int first, int last, SaveMode how) {
    const auto content = [first, last](SaveBuffer& out) { EncodeSheetBlock(first, last, out); };
    if (!SaveDosFile(path, content, how) || DeviceErrorFlag != 0) {
        return SheetFileResult::NotOpened;
    }
    return SheetFileResult::Done;
}

int ReadSheetFile(std::string_view path, FileIdentity* opened) {
    SheetFileInput input;
    const bool found = OpenDosFileReader(path, largestSheetFileSize, input.file) && DeviceErrorFlag == 0;
    if (opened != nullptr) {
        *opened = input.file.identity;
    }
    return LoadSheetFile(input, found);
}

int WriteSheetHostFile(const std::string& path, int first, int last) {
    const auto content = [first, last](SaveBuffer& out) { EncodeSheetBlock(first, last, out); };
    return SaveHostFile(path, driveC, content) ? SheetFileResult::Done : SheetFileResult::NotOpened;
}

int ReadSheetHostFile(const std::string& path) {
    SheetFileInput input;
    const bool opened = OpenHostFileReader(path, driveC, largestSheetFileSize, input.file);
    return LoadSheetFile(input, opened);
}

int LoadSheetBytes(std::span<const std::uint8_t> bytes) {
    ByteReader in{.bytes = bytes, .position = 0, .input = nullptr};
    return LoadSheet(in);
}

bool ValidFileName(std::string_view text) {
    if (text.size() > maxFileNameLength) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), IsFileNameCharacter);
}

FileNameParts SplitFileName(std::string_view name) {
    if (name.size() >= 2 && name[1] == ':') {
        name.remove_prefix(2);
    }
    const std::size_t slash = name.rfind('\\');
    if (slash != std::string_view::npos) {
        name.remove_prefix(slash + 1);
    }
    const std::size_t point = name.rfind('.');
    if (point == std::string_view::npos) {
        return {name, {}};
    }
    return {name.substr(0, point), name.substr(point)};
}

bool PromptTakesFileName(std::string_view name) {
    const FileNameParts parts = SplitFileName(name);
    const std::size_t room = parts.extension.empty() ? sheetFileExtension.size() : 0;
    return ValidFileName(name) && !parts.fileName.empty() && parts.fileName.size() <= 8 &&
           parts.extension.size() <= 4 && name.find_first_of("*?") == std::string_view::npos &&
           name.size() + room <= maxFileNameLength;
}

bool BlockHoldsWholeSheet(int first, int last) {
    if (sheet.usedColumns <= 0 || sheet.usedRows <= 0) {
        return true;
    }
    const Block block = BlockOf(first, last);
    return block.firstColumn == 0 && block.firstRow == 0 && block.columns >= sheet.usedColumns &&
           block.rows >= sheet.usedRows;
}
