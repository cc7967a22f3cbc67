// Cost of one key in the sheet window: a plain cursor move (only the cursor cell,
// marks, headers, name and indicator are drawn) against a move that scrolls and
// redraws every visible cell. Runs on the test console, so it measures the grid
// work without a terminal.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "sheet_view/colours.h"
#include "platform/console.h"
#include "sheet_view/display.h"
#include "sheet_view/navigation.h"
#include "toolkit/screen.h"
#include "sheet/sheet.h"

namespace {

void OpenFilledSheet() {
    ResetConsoleGrid();
    ResetToolkit();
    ResetSheet();
    ResetSheetView();
    InstallTestConsole({}, 3);
    SetDefaultColours();
    for (int column = 0; column < 12; ++column) {
        for (int row = 0; row < 60; ++row) {
            char text[numberTextCapacity];
            std::snprintf(text, sizeof text, "%d", column * 1000 + row);
            StoreCell(GridIndex(column, row), text, "", CellKind::Value);
        }
    }
    SetUpLayout();
    sheetView.interactive = 0;
    Navigate(sheetView, KeyList{256, keyListEnd});
    sheetView.interactive = 1;
}

// Each iteration: one cursor key, then Esc to come back out of the navigation.
void RunKeys(benchmark::State& state, int forward, int back) {
    OpenFilledSheet();
    bool there = false;
    for (auto _ : state) {
        AppendTestKeys({0, there ? back : forward, 27});
        there = !there;
        benchmark::DoNotOptimize(Navigate(sheetView, KeyList{keyListEnd}));
    }
}

void BM_PlainCursorMove(benchmark::State& state) {
    RunKeys(state, int(ScanCode::Right), int(ScanCode::Left));
}
void BM_ScrollingMove(benchmark::State& state) { RunKeys(state, int(ScanCode::PgDn), int(ScanCode::PgUp)); }
void BM_FullRedraw(benchmark::State& state) {
    OpenFilledSheet();
    for (auto _ : state) {
        sheetView.state = ViewState::Home;
        sheetView.interactive = 0;
        benchmark::DoNotOptimize(Navigate(sheetView, KeyList{256, keyListEnd}));
    }
}

}  // namespace

BENCHMARK(BM_PlainCursorMove);
BENCHMARK(BM_ScrollingMove);
BENCHMARK(BM_FullRedraw);
