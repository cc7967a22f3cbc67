// Sorting a full column (126 cells) and a full row by each order, and deleting,
// inserting and copying a row of a full sheet. Where the classic terminal
// spreadsheet sc is on PATH, its sort of a full column and its row delete and
// insert over the same sheet are measured in the same run and shown beside ours
// with the ratio: sc's time for one command is the difference of its batch runs
// with and without the commands (the fastest of five each), divided by their
// number; ours is the median of as many passes in this process. sc sorts only the
// rows of a range by a column, so the row sort stands beside its column sort of
// as many cells.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "bench/peer_sheet.h"
#include "editing/row_column.h"
#include "sheet/sheet.h"

namespace {

// Every slot a text that is a number in scrambled order ("  4711.25 Stk"), so that
// both the numeric and the alphabetic orders have work in every pass.
int ScrambledNumber(int index) { return (index * 7919) % 10007; }

void FillScrambled() {
    ResetSheet();
    for (int index = 0; index < cellCount; ++index) {
        char text[32];
        std::snprintf(text, sizeof text, "  %d.25 Stk", ScrambledNumber(index));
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

// The scrambled sheet's first `rows` rows in sc's file language: for the numeric
// orders its numbers, for the alphabetic ones its texts as labels.
std::string ScScrambled(bool texts, int rows) {
    std::string text;
    for (int column = 0; column < sheetColumns; ++column) {
        for (int row = 0; row < rows; ++row) {
            const std::string number = std::to_string(ScrambledNumber(GridIndex(column, row))) + ".25";
            text += texts ? "leftstring " + CellName(column, row) + " = \"  " + number + " Stk\"\n"
                          : "let " + CellName(column, row) + " = " + number + "\n";
        }
    }
    return text;
}

// sc's sort of column i by the order: "+" or "-" for ascending or descending, "$"
// or "#" for texts or numbers.
std::string ScSortCommand(int column, SortOrder order) {
    const bool ascending = order == SortOrder::AlphaAscending || order == SortOrder::NumAscending;
    const bool texts = order == SortOrder::AlphaAscending || order == SortOrder::AlphaDescending;
    const std::string name = ColumnName(column);
    return "sort " + name + "0:" + name + std::to_string(sheetRows - 1) + " \"" + (ascending ? "+" : "-") +
           (texts ? "$" : "#") + name + "\"\n";
}

double PeerSortSeconds(const std::string& peer, SortOrder order) {
    const bool texts = order == SortOrder::AlphaAscending || order == SortOrder::AlphaDescending;
    return PeerCommandSeconds(
        peer, "row_column_bench", ScScrambled(texts, sheetRows),
        [order](int column) { return ScSortCommand(column, order); }, sheetColumns);
}

// Every column (or row) of the scrambled sheet sorted once, each pass one line.
void SortBesideSc(benchmark::State& state, bool rows) {
    const auto order = static_cast<SortOrder>(state.range(0));
    const std::string peer = FindPeer();
    for (auto _ : state) {
        FillScrambled();
        int line = 0;
        const double ours = MedianPassSeconds(sheetColumns, [&line, rows, order] {
            if (rows) {
                SortCells(GridIndex(0, line), GridIndex(sheetColumns - 1, line), sheetRows, order);
            } else {
                SortCells(GridIndex(line, 0), GridIndex(line, sheetRows - 1), 1, order);
            }
            ++line;
        });
        if (rows && !peer.empty()) {
            state.SetLabel("sc: its column sort");
        }
        ReportBesidePeer(state, ours, !peer.empty(), peer.empty() ? -1 : PeerSortSeconds(peer, order));
    }
    ResetSheet();
}

void BM_SortFullColumnBesideSc(benchmark::State& state) { SortBesideSc(state, false); }
BENCHMARK(BM_SortFullColumnBesideSc)
    ->DenseRange(0, 3)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_SortFullRowBesideSc(benchmark::State& state) { SortBesideSc(state, true); }
BENCHMARK(BM_SortFullRowBesideSc)
    ->DenseRange(0, 3)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

constexpr int rowPairs = 100;

// An insert and a delete of row 0 of the sheet with 125 full rows, as in
// BM_DeleteAndInsertRow; sc's "insertrow" and "deleterow" act on its cursor's row 0.
void BM_DeleteAndInsertRowBesideSc(benchmark::State& state) {
    const std::string peer = FindPeer();
    for (auto _ : state) {
        FillScrambled();
        DeleteRow(sheetRows - 1);
        const double ours = MedianPassSeconds(rowPairs, [] {
            InsertRow(0);
            DeleteRow(0);
        });
        const double theirs = peer.empty()
                                  ? -1
                                  : PeerCommandSeconds(
                                        peer, "row_column_bench", ScScrambled(false, sheetRows - 1),
                                        [](int) { return std::string("insertrow\ndeleterow\n"); }, rowPairs);
        ReportBesidePeer(state, ours, !peer.empty(), theirs);
    }
    ResetSheet();
}
BENCHMARK(BM_DeleteAndInsertRowBesideSc)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
