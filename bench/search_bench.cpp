// Cost of one scan over a full sheet (15876 text cells of cell width 10) for a
// text that no cell holds, with and without the case rule: the longest wait a
// search or the last pass of a replace run can give. Runs on the test console.
// And a replace run over every cell of that sheet without confirmation, in the
// spreadsheet on a pseudo-terminal of 80 x 25, from its start to the screen drawn
// after it: the time and the bytes sent to the terminal.
// Where the classic terminal spreadsheet sc is on PATH, the scan stands beside sc's
// search of the same sheet ("goto" with a quoted pattern, in batch mode) with the
// ratio: sc's time for one search is the difference of its batch runs with and
// without the searches (the fastest of five each), divided by their number; ours is
// the median of as many scans in this process. sc's patterns are regular
// expressions that tell case apart; for the search in any case it gets one that
// takes both cases of every letter.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "bench/peer_sheet.h"
#include "bench/pty_console.h"
#include "bench/sheet_loop.h"
#include "editing/search.h"
#include "platform/console.h"
#include "sheet/sheet.h"
#include "sheet_view/navigation.h"
#include "toolkit/screen.h"

namespace {

std::string RowText(int index) {
    char text[16];
    std::snprintf(text, sizeof text, "Zeile%05d", index);
    return text;
}

void PutTexts() {
    for (int index = 0; index < cellCount; ++index) {
        CreateCell(index, CellKind::Text, RowText(index).c_str(), nullptr);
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

void PrepareScan(bool exactCase) {
    FillSheet();
    ResetSearchState();
    ResetSearchOptions();
    searchOptions.exactCase = exactCase;
    std::strcpy(searchState.searchText, "fehlt");
}

void ScanFromStart() {
    searchState.index = 0;
    searchState.start = 0;
    benchmark::DoNotOptimize(FindNext());
}

void ScanWholeSheet(benchmark::State& state, bool exactCase) {
    PrepareScan(exactCase);
    for (auto _ : state) {
        ScanFromStart();
    }
    state.SetItemsProcessed(state.iterations() * cellCount);
    ResetSheet();
}

void BM_ScanExactCase(benchmark::State& state) { ScanWholeSheet(state, true); }
void BM_ScanAnyCase(benchmark::State& state) { ScanWholeSheet(state, false); }

BENCHMARK(BM_ScanExactCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanAnyCase)->Unit(benchmark::kMillisecond);

constexpr int peerSearches = 20;

// The sheet of texts in sc's file language, as left-aligned labels.
std::string ScTexts() {
    std::string text;
    for (int index = 0; index < cellCount; ++index) {
        text += "leftstring " + CellName(index / sheetRows, index % sheetRows) + " = \"" + RowText(index) +
                "\"\n";
    }
    return text;
}

void ScanBesideSc(benchmark::State& state, bool exactCase) {
    const std::string peer = FindPeer();
    const std::string command = exactCase ? "goto \"fehlt\"\n" : "goto \"[fF][eE][hH][lL][tT]\"\n";
    for (auto _ : state) {
        PrepareScan(exactCase);
        const double ours = MedianPassSeconds(peerSearches, ScanFromStart);
        const double theirs = peer.empty() ? -1
                                           : PeerCommandSeconds(
                                                 peer, "search_bench", ScTexts(),
                                                 [&command](int) { return command; }, peerSearches);
        ReportBesidePeer(state, ours, !peer.empty(), theirs);
    }
    ResetSearchOptions();
    ResetSheet();
}

void BM_ScanExactCaseBesideSc(benchmark::State& state) { ScanBesideSc(state, true); }
void BM_ScanAnyCaseBesideSc(benchmark::State& state) { ScanBesideSc(state, false); }

BENCHMARK(BM_ScanExactCaseBesideSc)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanAnyCaseBesideSc)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
