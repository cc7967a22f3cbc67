// Full recalculation of the chain sheet at three sizes (the time per formula shows
// that it stays linear), beside sc on the whole sheet, of the function sheet beside
// sc, and of a sheet of numbers with one formula.
//
// sc's time for one full recalculation: sc reads its file in batch mode (-q, quit
// after loading) once with the chain sheet alone and once with the chain sheet
// followed by 300 "recalc" commands; the difference of the two run times (the
// fastest of five runs each), divided by 300, is one recalculation of the loaded
// sheet, without its start, loading and end. Ours is the median of 300 passes of
// Recalculate over the loaded sheet, in this process.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/function_sheet.h"
#include "bench/peer_sheet.h"
#include "formula/compiled_formula.h"
#include "sheet/sheet.h"
#include "sheet_view/recalc.h"

namespace {

constexpr int peerRecalcs = 300;

// The last column's last cell: 126 down column A, one more per column.
std::string ChainEnd(int columns) { return std::to_string(sheetRows + columns - 1); }

void BM_RecalculateChainSheet(benchmark::State& state) {
    const int columns = static_cast<int>(state.range(0));
    FillChainSheet(columns);
    if (std::string(CellAt(GridIndex(columns - 1, sheetRows - 1))->display) != ChainEnd(columns)) {
        state.SkipWithError("the formulas were not all computed");
    }
    for (auto _ : state) {
        Recalculate();
    }
    const double formulas = columns * sheetRows - 1;
    state.counters["formulas"] = formulas;
    state.counters["per_formula"] = benchmark::Counter(
        formulas, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    ResetSheet();
}
BENCHMARK(BM_RecalculateChainSheet)->Arg(42)->Arg(84)->Arg(126)->Unit(benchmark::kMicrosecond);

double OurRecalcSeconds() {
    return MedianPassSeconds(peerRecalcs, [] { Recalculate(); });
}

// One iteration over the loaded sheet: the Time column is our median pass; the
// counters give both figures in milliseconds and the ratio.
void CompareWithPeer(benchmark::State& state, const std::string& peerSheet) {
    const std::string peer = FindPeer();
    for (auto _ : state) {
        const double ours = OurRecalcSeconds();
        const double theirs = peer.empty() ? -1
                                           : PeerCommandSeconds(
                                                 peer, "recalc_bench", peerSheet,
                                                 [](int) { return std::string("recalc\n"); }, peerRecalcs);
        ReportBesidePeer(state, ours, !peer.empty(), theirs);
    }
    ResetSheet();
}

void BM_ChainSheetBesideSc(benchmark::State& state) {
    FillChainSheet(sheetColumns);
    CompareWithPeer(state, ScChainSheet(sheetColumns));
}
BENCHMARK(BM_ChainSheetBesideSc)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// How many of the sheet's formulas the compiled path decides.
int CompiledDecisions() {
    int decided = 0;
    for (Cell* cell : sheet.slots) {
        double value = 0;
        decided += cell != nullptr && RunCompiledFormula(CompiledFormulaOf(*cell), value) ? 1 : 0;
    }
    return decided;
}

void BM_RecalculateFunctionSheet(benchmark::State& state) {
    FillFunctionSheet();
    for (auto _ : state) {
        Recalculate();
    }
    const double formulas = cellCount - 1;
    state.counters["compiled"] = CompiledDecisions();
    state.counters["per_formula"] = benchmark::Counter(
        formulas, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    ResetSheet();
}
BENCHMARK(BM_RecalculateFunctionSheet)->Unit(benchmark::kMicrosecond);

void BM_FunctionSheetBesideSc(benchmark::State& state) {
    FillFunctionSheet();
    CompareWithPeer(state, ScFunctionSheet());
}
BENCHMARK(BM_FunctionSheetBesideSc)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void FillWithNumbers() {
    ResetSheet();
    for (int index = 0; index < cellCount - 1; ++index) {
        CreateCell(index, CellKind::Value, std::to_string(index).c_str(), nullptr);
    }
    CreateCell(cellCount - 1, CellKind::Formula, "0", "DV124+1");
    sheet.usedColumns = sheetColumns;
    sheet.usedRows = sheetRows;
}

void BM_RecalculateNumbersAndOneFormula(benchmark::State& state) {
    FillWithNumbers();
    Recalculate();
    if (std::string(CellAt(cellCount - 1)->display) != "15875") {
        state.SkipWithError("the formula was not computed");
    }
    for (auto _ : state) {
        Recalculate();
    }
    ResetSheet();
}
BENCHMARK(BM_RecalculateNumbersAndOneFormula)->Unit(benchmark::kMicrosecond);

}  // namespace
