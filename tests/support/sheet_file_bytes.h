// Sheet-file bytes built by hand for the tests of the reader and the file
// command, and the checks of a loaded sheet.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/sheet.h"
#include "tests/support/sheet_cells.h"

using Bytes = std::vector<std::uint8_t>;

inline void Append(Bytes& bytes, std::string_view text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
}
inline void AppendInt16(Bytes& bytes, int value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}
// A text field: the text, then zeros up to size.
inline void AppendField(Bytes& bytes, std::string_view text, std::size_t size) {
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

    Bytes Encode() const {
        Bytes bytes;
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

inline void AppendEntry(Bytes& bytes, int kind, std::string_view display = {}, std::string_view formula = {},
                        int cellWidth = 10) {
    bytes.push_back(static_cast<std::uint8_t>(kind));
    if (kind != 3) {
        AppendField(bytes, display, static_cast<std::size_t>(cellWidth) + 1);
    }
    if (kind == 2) {
        AppendField(bytes, formula, 77);
    }
}

// PutEntry by column and row, a text unless a kind is given.
inline void Store(int column, int row, std::string_view display, CellKind kind = CellKind::Text,
                  const char* formula = nullptr) {
    PutEntry(GridIndex(column, row), kind, display, formula);
}

// Display by column and row.
inline std::string DisplayAt(int column, int row) { return Display(GridIndex(column, row)); }

inline int CellsInSheet() {
    int cells = 0;
    for (int index = 0; index < cellCount; ++index) {
        cells += CellAt(index) != nullptr ? 1 : 0;
    }
    return cells;
}

// The extents cover every cell and formulaCount counts the formula cells.
inline void ExpectInvariants() {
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

// A file's bytes, and a file written with the bytes given.
inline Bytes ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline void WriteBytes(const std::filesystem::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
