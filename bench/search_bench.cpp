// Cost of one scan over a full sheet (15876 text cells of cell width 10) for a
// text that no cell holds, with and without the case rule: the longest wait a
// search or the last pass of a replace run can give. Runs on the test console.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "console.h"
#include "screen.h"
#include "search.h"
#include "sheet.h"

namespace {

void FillSheet() {
    ResetConsoleGrid();
    ResetToolkit();
    ResetSheet();
    InstallTestConsole({}, 3);
    for (int index = 0; index < cellCount; ++index) {
        char text[16];
        std::snprintf(text, sizeof text, "Zeile%05d", index);
        CreateCell(index, CellKind::Text, text, nullptr);
    }
    sheet.usedColumns = sheetColumns;
    sheet.usedRows = sheetRows;
}

void ScanWholeSheet(benchmark::State& state, bool exactCase) {
    FillSheet();
    ResetSearchState();
    ResetSearchOptions();
    searchOptions.exactCase = exactCase;
    std::strcpy(searchState.searchText, "fehlt");
    for (auto _ : state) {
        searchState.index = 0;
        searchState.start = 0;
        benchmark::DoNotOptimize(FindNext());
    }
    state.SetItemsProcessed(state.iterations() * cellCount);
    ResetSheet();
}

void BM_ScanExactCase(benchmark::State& state) { ScanWholeSheet(state, true); }
void BM_ScanAnyCase(benchmark::State& state) { ScanWholeSheet(state, false); }

BENCHMARK(BM_ScanExactCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanAnyCase)->Unit(benchmark::kMillisecond);

}  // namespace
