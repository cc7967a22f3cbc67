// What the spreadsheet's screen costs on a terminal: bytes and write() calls sent
// through a pseudo-terminal by the real terminal back end while the real main
// loop runs over a full sheet (15876 cells): the first screen, a cursor move,
// a move that scrolls by one row, PgDn, and F9 with every formula changing.
// Keys come from a script; only the presentation comes from the terminal.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/sheet_loop.h"
#include "sheet/sheet.h"
#include "sheet_view/recalc.h"

namespace {

// Column A holds the row numbers, every other cell SIN(A<row>)*<column>, so that
// F9 (a new angle mode) changes every visible number.
void FillSheet() {
    ResetSheet();
    for (int column = 0; column < sheetColumns; ++column) {
        for (int row = 0; row < sheetRows; ++row) {
            char display[numberTextCapacity];
            char formula[32];
            std::snprintf(display, sizeof display, "%d", row);
            std::snprintf(formula, sizeof formula, "SIN(A%d)*%d", row, column);
            StoreCell(GridIndex(column, row), display, formula,
                      column == 0 ? CellKind::Value : CellKind::Formula);
        }
    }
    Recalculate();
}

void MeasureKeys(benchmark::State& state, const std::vector<int>& setUp, const std::vector<int>& measured) {
    MeasureLoopKeys(state, FillSheet, setUp, measured);
}

void BM_FirstScreen(benchmark::State& state) {
    MeasureLoop(state, FillSheet,
                [] {
                    SetUpLoop();
                    InvalidateTerminalScreen();
                },
                {});
}
BENCHMARK(BM_FirstScreen);

constexpr int ext = 0;
constexpr int right = int(ScanCode::Right);
constexpr int left = int(ScanCode::Left);
constexpr int down = int(ScanCode::Down);
constexpr int pgDn = int(ScanCode::PgDn);
constexpr int ctrlPgUp = int(ScanCode::CtrlPgUp);
constexpr int f9 = int(ScanCode::F9);

// A0 -> B0, a plain move inside the window.
void BM_CursorRight(benchmark::State& state) { MeasureKeys(state, {ext, left}, {ext, right}); }
BENCHMARK(BM_CursorRight);

// From A18 on the window's bottom row: the window scrolls by one row.
void BM_DownScrollsOneRow(benchmark::State& state) {
    std::vector<int> toBottomRow = {ext, ctrlPgUp};
    for (int i = 0; i < 18; ++i) {
        toBottomRow.insert(toBottomRow.end(), {ext, down});
    }
    MeasureKeys(state, toBottomRow, {ext, down});
}
BENCHMARK(BM_DownScrollsOneRow);

void BM_PageDown(benchmark::State& state) { MeasureKeys(state, {ext, ctrlPgUp}, {ext, pgDn}); }
BENCHMARK(BM_PageDown);

// F9 recalculates all 15750 formulas in the next angle mode and redraws the window.
void BM_F9FullSheet(benchmark::State& state) { MeasureKeys(state, {}, {ext, f9}); }
BENCHMARK(BM_F9FullSheet)->Unit(benchmark::kMillisecond);

}  // namespace
