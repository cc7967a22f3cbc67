// What the terminal back end sends on a pseudo-terminal: bytes and write() calls
// for a whole first screen, a one-cell change and a cursor move.
#include <benchmark/benchmark.h>

#include "console.h"
#include "pty_console.h"
#include "terminal_console.h"

namespace {

// A screen like the spreadsheet's: a frame, rows of cells in two colours.
void FillSheetLikeScreen() {
    for (int row = 0; row < screenRows; ++row) {
        for (int column = 0; column < screenColumns; ++column) {
            const bool frame = row == 0 || row == screenRows - 1 || column < 4;
            const std::uint8_t attr = frame ? 0x70 : ((column / 10) % 2 == 0 ? 0x1F : 0x1E);
            const char ch = frame ? static_cast<char>('0' + row % 10) : static_cast<char>('A' + (row + column) % 26);
            PutGridCell(column, row, static_cast<std::uint8_t>(ch), attr);
        }
    }
}

void Report(benchmark::State& state, const TerminalOutputStats& start) {
    const long presentations = terminalOutputStats.presentations - start.presentations;
    state.counters["bytes"] = static_cast<double>(terminalOutputStats.lastBytes);
    state.counters["writes_per_presentation"] =
        presentations > 0 ? static_cast<double>(terminalOutputStats.writes - start.writes) / static_cast<double>(presentations) : 0;
}

void BM_FirstScreen(benchmark::State& state) {
    Pty pty;
    FillSheetLikeScreen();
    const TerminalOutputStats start = terminalOutputStats;
    for (auto _ : state) {
        InvalidateTerminalScreen();
        PresentConsole();
    }
    Report(state, start);
}
BENCHMARK(BM_FirstScreen);

void BM_OneCellChange(benchmark::State& state) {
    Pty pty;
    FillSheetLikeScreen();
    PresentConsole();
    const TerminalOutputStats start = terminalOutputStats;
    std::uint8_t ch = 'a';
    for (auto _ : state) {
        ch = ch == 'a' ? 'b' : 'a';
        PutGridCell(40, 12, ch, 0x4F);
        PresentConsole();
    }
    Report(state, start);
}
BENCHMARK(BM_OneCellChange);

void BM_CursorMove(benchmark::State& state) {
    Pty pty;
    FillSheetLikeScreen();
    PresentConsole();
    const TerminalOutputStats start = terminalOutputStats;
    int column = 0;
    for (auto _ : state) {
        column = (column + 1) % screenColumns;
        consoleGrid.cursorColumn = column;
        consoleGrid.cursorRow = 10;
        PresentConsole();
    }
    Report(state, start);
}
BENCHMARK(BM_CursorMove);

void BM_NothingChanged(benchmark::State& state) {
    Pty pty;
    FillSheetLikeScreen();
    PresentConsole();
    const TerminalOutputStats start = terminalOutputStats;
    for (auto _ : state) {
        PresentConsole();
    }
    state.counters["writes"] = static_cast<double>(terminalOutputStats.writes - start.writes);
}
BENCHMARK(BM_NothingChanged);

}  // namespace
