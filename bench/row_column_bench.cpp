// Sorting a full column (126 cells) and a full row by each order, and deleting,
// inserting and copying a row of a full sheet.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "editing/row_column.h"
#include "sheet/sheet.h"

namespace {

// Every slot a text that is a number in scrambled order ("  4711.25 Stk"), so that
// both the numeric and the alphabetic orders have work in every pass.
void FillScrambled() {
    ResetSheet();
    for (int index = 0; index < cellCount; ++index) {
        char text[32];
        std::snprintf(text, sizeof text, "  %d.25 Stk", (index * 7919) % 10007);
        CreateCell(index, CellKind::Value, text, nullptr);
    }
    sheet.usedColumns = sheetColumns;
    sheet.usedRows = sheetRows;
}

bool IsSorted(int first, int last, int step, SortOrder order) {
    for (int index = first; index + step <= last; index += step) {
        const char* a = CellAt(index)->display;
        const char* b = CellAt(index + step)->display;
        const double x = LeadingValue(a);
        const double y = LeadingValue(b);
        const bool ok = order == SortOrder::NumAscending ? x <= y : x >= y;
        if (!ok) {
            return false;
        }
    }
    return true;
}

void SortLine(benchmark::State& state, int first, int last, int step) {
    const auto order = static_cast<SortOrder>(state.range(0));
    FillScrambled();
    std::array<Cell*, sheetColumns> saved{};
    for (int k = 0, index = first; index <= last; index += step, ++k) {
        saved[static_cast<std::size_t>(k)] = sheet.slots[index];
    }
    for (auto _ : state) {
        for (int k = 0, index = first; index <= last; index += step, ++k) {
            sheet.slots[index] = saved[static_cast<std::size_t>(k)];
        }
        SortCells(first, last, step, order);
        benchmark::DoNotOptimize(sheet.slots[last]);
    }
    if ((order == SortOrder::NumAscending || order == SortOrder::NumDescending) &&
        !IsSorted(first, last, step, order)) {
        state.SkipWithError("not sorted");
    }
    ResetSheet();
}

// Orders 0-3: alphabetic descending, ascending, numeric descending, ascending.
void BM_SortFullColumn(benchmark::State& state) {
    SortLine(state, GridIndex(5, 0), GridIndex(5, sheetRows - 1), 1);
}
BENCHMARK(BM_SortFullColumn)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_SortFullRow(benchmark::State& state) {
    SortLine(state, GridIndex(0, 5), GridIndex(sheetColumns - 1, 5), sheetRows);
}
BENCHMARK(BM_SortFullRow)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// A delete and an insert of row 0 of a sheet with 125 full rows: every cell moves twice.
void BM_DeleteAndInsertRow(benchmark::State& state) {
    FillScrambled();
    DeleteRow(sheetRows - 1);
    for (auto _ : state) {
        InsertRow(0);
        DeleteRow(0);
    }
    ResetSheet();
}
BENCHMARK(BM_DeleteAndInsertRow)->Unit(benchmark::kMicrosecond);

// Copying a row of 126 cells in front of row 0, and taking it out again.
void BM_CopyRow(benchmark::State& state) {
    FillScrambled();
    DeleteRow(sheetRows - 1);
    for (auto _ : state) {
        CopyRow(60, 0);
        DeleteRow(0);
    }
    ResetSheet();
}
BENCHMARK(BM_CopyRow)->Unit(benchmark::kMicrosecond);

}  // namespace
