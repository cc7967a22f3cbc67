// What the terminal back end sends on a pseudo-terminal: bytes and write() calls
// for a whole first screen, a one-cell change and a cursor move; and over the
// chain sheet in the real main loop, a Down that scrolls the window by one row,
// the full repaint after a resize and a burst of typed keys. Where the classic
// terminal spreadsheet sc is on PATH, the same scroll and repaint are measured
// through it on a pseudo-terminal of the same size and shown beside ours.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/chain_sheet.h"
#include "bench/peer_sheet.h"
#include "bench/pty_console.h"
#include "bench/pty_program.h"
#include "bench/sheet_loop.h"
#include "platform/console.h"
#include "platform/signals.h"
#include "platform/terminal_console.h"

namespace {

// A screen like the spreadsheet's: a frame, rows of cells in two colours.
void FillSheetLikeScreen() {
    for (int row = 0; row < screenRows; ++row) {
        for (int column = 0; column < screenColumns; ++column) {
            const bool frame = row == 0 || row == screenRows - 1 || column < 4;
            const std::uint8_t attr = frame ? 0x70 : ((column / 10) % 2 == 0 ? 0x1F : 0x1E);
            const char ch =
                frame ? static_cast<char>('0' + row % 10) : static_cast<char>('A' + (row + column) % 26);
            PutGridCell(column, row, static_cast<std::uint8_t>(ch), attr);
        }
    }
}

void Report(benchmark::State& state, const TerminalOutputStats& start) {
    const long presentations = terminalOutputStats.presentations - start.presentations;
    state.counters["bytes"] = static_cast<double>(terminalOutputStats.lastBytes);
    state.counters["writes_per_presentation"] =
        presentations > 0 ? static_cast<double>(terminalOutputStats.writes - start.writes) /
                                static_cast<double>(presentations)
                          : 0;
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

// sc's figures for the chain sheet, measured once: bytes for a Down that scrolls
// its window by one row and for the full repaint after a resize.
struct PeerFigures {
    bool found = false;
    long scrollBytes = 0;
    long repaintBytes = 0;
};

// Reads what the program sends until it has been quiet for quietMs; the byte count.
long ReadUntilQuiet(int master, int quietMs) {
    std::string output;
    LastOutput(master, std::chrono::steady_clock::now(), quietMs, &output);
    return static_cast<long>(output.size());
}

void SetPtySize(int fd, unsigned short rows, unsigned short columns) {
    winsize size{.ws_row = rows, .ws_col = columns, .ws_xpixel = 0, .ws_ypixel = 0};
    ioctl(fd, TIOCSWINSZ, &size);
}

// Runs sc over the chain sheet on an 80 x 25 pseudo-terminal: 21 Downs take the
// cursor from row 0 to the window's last row (its 22 rows lie below three lines
// of its own), the 22nd scrolls; then a resize away and back.
PeerFigures MeasurePeer() {
    PeerFigures figures;
    const std::string peer = FindPeer();
    if (peer.empty()) {
        return figures;
    }
    const std::string file = BenchFolder("terminal_bytes_bench") + "/chain.sc";
    WriteTextFile(file, ScChainSheet(sheetColumns));
    int master = -1;
    winsize size{.ws_row = 25, .ws_col = 80, .ws_xpixel = 0, .ws_ypixel = 0};
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) {
        return figures;
    }
    if (child == 0) {
        setenv("TERM", "xterm-256color", 1);
        execl(peer.c_str(), "sc", file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ReadUntilQuiet(master, 500);
    for (int i = 0; i < 21; ++i) {
        [[maybe_unused]] const ssize_t n = write(master, "j", 1);
        ReadUntilQuiet(master, 100);
    }
    [[maybe_unused]] const ssize_t n = write(master, "j", 1);
    figures.scrollBytes = ReadUntilQuiet(master, 300);
    SetPtySize(master, 25, 81);
    ReadUntilQuiet(master, 300);
    SetPtySize(master, 25, 80);
    figures.repaintBytes = ReadUntilQuiet(master, 300);
    figures.found = figures.scrollBytes > 0;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(master);
    std::remove(file.c_str());
    rmdir(file.substr(0, file.rfind('/')).c_str());
    return figures;
}

const PeerFigures& Peer() {
    static const PeerFigures figures = MeasurePeer();
    return figures;
}

// sc's bytes and our ratio to them beside our own figure, or a note without sc.
void ReportPeer(benchmark::State& state, double ours, long peerBytes) {
    if (!Peer().found) {
        state.SetLabel("sc not on PATH: no comparison");
        return;
    }
    state.counters["sc_bytes"] = static_cast<double>(peerBytes);
    state.counters["ratio_to_sc"] = ours / static_cast<double>(peerBytes);
}

constexpr int ext = 0;
constexpr int down = int(ScanCode::Down);
constexpr int up = int(ScanCode::Up);
constexpr int ctrlPgUp = int(ScanCode::CtrlPgUp);

// From A18 on the window's bottom row: the window scrolls by one row.
void BM_ChainSheetDownScrollsOneRow(benchmark::State& state) {
    std::vector<int> toBottomRow = {ext, ctrlPgUp};
    for (int i = 0; i < 18; ++i) {
        toBottomRow.insert(toBottomRow.end(), {ext, down});
    }
    const LoopTotals totals = MeasureLoopKeys(state, FillChainSheet, toBottomRow, {ext, down});
    ReportPeer(state, totals.BytesPerStep(), Peer().scrollBytes);
}
BENCHMARK(BM_ChainSheetDownScrollsOneRow);

// From A1 on the top row of a window that shows A1-A19: the window scrolls back.
void BM_ChainSheetUpScrollsOneRow(benchmark::State& state) {
    std::vector<int> toTopRow = {ext, ctrlPgUp};
    for (int i = 0; i < 19; ++i) {
        toTopRow.insert(toTopRow.end(), {ext, down});
    }
    for (int i = 0; i < 18; ++i) {
        toTopRow.insert(toTopRow.end(), {ext, up});
    }
    MeasureLoopKeys(state, FillChainSheet, toTopRow, {ext, up});
}
BENCHMARK(BM_ChainSheetUpScrollsOneRow);

// The loaded screen drawn anew after the terminal reported a new size.
void BM_ChainSheetRepaintAfterResize(benchmark::State& state) {
    const LoopTotals totals = MeasureLoop(state, FillChainSheet, [] { resizePending = 1; }, {});
    ReportPeer(state, totals.BytesPerStep(), Peer().repaintBytes);
}
BENCHMARK(BM_ChainSheetRepaintAfterResize);

// "CHAIN.TAB" typed into the cursor cell's input line in one burst (Esc leaves it
// between the measured passes): the keys already waiting are handled first, so
// the nine keys give one presentation.
void BM_ChainSheetTypedBurst(benchmark::State& state) {
    const std::string burst = "CHAIN.TAB";
    MeasureLoop(
        state, FillChainSheet, [] { LoopStep({KeyChar::Esc}); },
        std::vector<int>(burst.begin(), burst.end()));
}
BENCHMARK(BM_ChainSheetTypedBurst);

}  // namespace
