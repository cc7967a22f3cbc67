// Cells put and read by name (columns A ... Z) for the tests of the
// recalculation pass and of the sheet window's recalculation.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "sheet/sheet.h"

struct RecalcCells {
    // Puts a cell as a typed entry would have left it.
    static void Put(const char* name, CellKind kind, const char* display, const char* formula = nullptr) {
        char buffer[numberTextCapacity] = {};
        std::strcpy(buffer, display);
        ASSERT_EQ(StoreCell(Index(name), buffer, formula, kind), 1) << name;
    }
    static int Index(const char* name) {
        const int column = name[0] - 'A';
        return GridIndex(column, std::atoi(name + 1));
    }
    static std::string Display(const char* name) {
        const Cell* cell = CellAt(Index(name));
        return cell == nullptr ? "<empty>" : cell->display;
    }
};
