// Cost of one scan over a full sheet (15876 text cells of cell width 10) for a
// text that no cell holds, with and without the case rule: the longest wait a
// search or the last pass of a replace run can give. Runs on the test console.
// And a replace run over every cell of that sheet without confirmation, in the
// spreadsheet on a pseudo-terminal of 80 x 25, from its start to the screen drawn
// after it: the time and the bytes sent to the terminal.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "sheet_view/navigation.h"
#include "bench/pty_console.h"
#include "toolkit/screen.h"
#include "bench/sheet_loop.h"
#include "editing/search.h"
#include "sheet/sheet.h"

namespace {

void PutTexts() {
    for (int index = 0; index < cellCount; ++index) {
        char text[16];
        std::snprintf(text, sizeof text, "Zeile%05d", index);
        CreateCell(index, CellKind::Text, text, nullptr);
    }
    sheet.usedColumns = sheetColumns;
    sheet.usedRows = sheetRows;
}

void FillSheet() {
    ResetConsoleGrid();
    ResetToolkit();
    ResetSheet();
    InstallTestConsole({}, 3);
    PutTexts();
}

// The texts again, and the window drawn with them.
void RefillSheet() {
    PutTexts();
    RequestRedraw();
    LoopStep({});
}

// Whether every cell holds the replaced text.
bool AllReplaced() {
    for (Cell* cell : sheet.slots) {
        if (cell == nullptr || std::strncmp(cell->display, "Reihe", 5) != 0) {
            return false;
        }
    }
    return true;
}

void BM_ReplaceWholeSheet(benchmark::State& state) {
    Pty pty;
    Pty::TakeKeysFromScript();
    StartSheet(PutTexts);
    LoopStep({});
    long bytes = 0;
    bool replaced = true;
    for (auto _ : state) {
        state.PauseTiming();
        RefillSheet();
        ResetSearchState();
        searchOptions.confirmReplace = false;
        searchState.request = SearchRequest::Text;
        searchState.replacing = 1;
        std::strcpy(searchState.searchText, "Zeile");
        std::strcpy(searchState.replacementText, "Reihe");
        PrepareSearch();
        AppendTestKeys({'\r'});  // takes the count message
        const TerminalOutputStats before = terminalOutputStats;
        state.ResumeTiming();
        RunSearch();
        LoopStep({});
        state.PauseTiming();
        bytes += terminalOutputStats.bytes - before.bytes;
        replaced = replaced && AllReplaced();
        state.ResumeTiming();
    }
    if (!replaced) {
        state.SkipWithError("not every cell was replaced");
    }
    state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
    ResetSearchOptions();
    ResetSheet();
}
BENCHMARK(BM_ReplaceWholeSheet)->Unit(benchmark::kMillisecond);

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
