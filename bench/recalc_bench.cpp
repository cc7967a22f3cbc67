// Full recalculation of a sheet of formulas, and of a sheet of numbers with one formula.
#include <benchmark/benchmark.h>

#include <string>

#include "recalc.h"
#include "sheet.h"

namespace {

// Every slot a formula naming the slot before it in grid order (A0 names itself, so
// that its value stays 1 and every pass computes the same texts).
void FillWithFormulas() {
    ResetSheet();
    CreateCell(0, CellKind::Formula, "1", "A0*0+1");
    for (int index = 1; index < cellCount; ++index) {
        const CellRef before = RefOfIndex(index - 1);
        const std::string formula = CellName(before.column, before.row) + "+1";
        CreateCell(index, CellKind::Formula, "0", formula.c_str());
    }
    sheet.usedColumns = sheetColumns;
    sheet.usedRows = sheetRows;
}

void FillWithNumbers() {
    ResetSheet();
    for (int index = 0; index < cellCount - 1; ++index) {
        CreateCell(index, CellKind::Value, std::to_string(index).c_str(), nullptr);
    }
    CreateCell(cellCount - 1, CellKind::Formula, "0", "DV124+1");
    sheet.usedColumns = sheetColumns;
    sheet.usedRows = sheetRows;
}

void BM_RecalculateAllFormulas(benchmark::State& state) {
    FillWithFormulas();
    Recalculate();
    if (std::string(CellAt(cellCount - 1)->display) != "15876") {
        state.SkipWithError("the formulas were not all computed");
    }
    for (auto _ : state) {
        Recalculate();
    }
    state.SetItemsProcessed(state.iterations() * cellCount);
    ResetSheet();
}
BENCHMARK(BM_RecalculateAllFormulas)->Unit(benchmark::kMillisecond);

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
