// Cost of one key in the sheet window: a plain cursor move (only the cursor cell,
// marks, headers, name and indicator are drawn) against a move that scrolls and
// redraws every visible cell. Runs on the test console, so it measures the grid
// work without a terminal.
// And the latency of a cursor key beside the classic terminal spreadsheet sc's
// where sc is on PATH: each program in fresh sessions on its own pseudo-terminal
// of 80 x 25 over the chain sheet (rindo loads it through its file menu, sc gets it
// on its command line), the time from a cursor key (Right and Left in turn) to the
// last byte of the answer before the terminal rests for keyQuietMs. The two take
// turns, each going first every other pair; the figures are the medians of the
// sessions' medians, the ratio the median of the pairs' ratios. Beside them the
// processor time each program spent per key (the scheduler's count for the child):
// the rest of the latency is the pseudo-terminal's passing of the bytes both ways.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/chain_sheet.h"
#include "bench/peer_sheet.h"
#include "bench/pty_program.h"
#include "platform/console.h"
#include "sheet/sheet.h"
#include "sheet_file/sheet_file.h"
#include "sheet_view/colours.h"
#include "sheet_view/display.h"
#include "sheet_view/navigation.h"
#include "toolkit/screen.h"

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

constexpr int sessionPairs = 9;
constexpr int keysPerSession = 25;
constexpr int startQuietMs = 150;
constexpr std::size_t screenBytes = 500;  // less than either program's first screen
constexpr auto startLimit = std::chrono::seconds(10);
constexpr int keyQuietMs = 30;

// Sends keys and waits until the answer has rested; what came back is added.
void SendKeys(TerminalChild& child, const std::string& keys, std::string& output,
              int quietMs = startQuietMs) {
    (void)!write(child.master, keys.data(), keys.size());
    LastOutput(child.master, std::chrono::steady_clock::now(), quietMs, &output);
}

// Reads the start-up output until a first screen's worth has come and the terminal
// has rested (sc writes a line before it reads its file, and its screen after).
void WaitForScreen(TerminalChild& child, std::string& output) {
    const auto limit = std::chrono::steady_clock::now() + startLimit;
    do {
        LastOutput(child.master, std::chrono::steady_clock::now(), startQuietMs, &output);
    } while (output.size() < screenBytes && std::chrono::steady_clock::now() < limit);
}

// One session's figures in seconds: the median latency of its cursor keys (negative
// when a key got no answer or the session did not come up) and the processor time
// per key.
struct KeySession {
    double latency = -1;
    double cpuPerKey = 0;
};

// The cursor keys of one session. A program that switched the terminal to
// application cursor keys gets them as such a terminal sends them.
KeySession MeasureCursorKeys(TerminalChild& child, const std::string& startOutput) {
    const bool application = startOutput.find("\x1b[?1h") != std::string::npos;
    const std::string right = application ? "\x1bOC" : "\x1b[C";
    const std::string left = application ? "\x1bOD" : "\x1b[D";
    std::vector<double> latencies;
    const long long cpuBefore = ChildCpuNanoseconds(child);
    for (int i = 0; i < keysPerSession; ++i) {
        const std::string& key = i % 2 == 0 ? right : left;
        std::string answer;
        const auto sent = std::chrono::steady_clock::now();
        (void)!write(child.master, key.data(), key.size());
        const auto last = LastOutput(child.master, sent, keyQuietMs, &answer);
        if (answer.empty()) {
            return {};
        }
        latencies.push_back(std::chrono::duration<double>(last - sent).count());
    }
    return {.latency = Median(latencies),
            .cpuPerKey = static_cast<double>(ChildCpuNanoseconds(child) - cpuBefore) * 1e-9 / keysPerSession};
}

// One session of ours: start, the chain sheet loaded from the file menu, the keys.
KeySession OurSession(const std::string& folder) {
    TerminalChild child = StartOnTerminal({ProgramFolder() + "/rindo", "/c"}, folder);
    if (child.pid < 0) {
        return {};
    }
    std::string output;
    WaitForScreen(child, output);
    SendKeys(child, "\x1bOP", output);          // F1: the file menu
    SendKeys(child, "\x1b[H\x1b[C\r", output);  // its second entry, "laden"
    std::string loaded;
    SendKeys(child, "CHAIN.TAB\r", loaded);
    const KeySession session =
        loaded.find("CHAIN.TAB") == std::string::npos ? KeySession{} : MeasureCursorKeys(child, output);
    EndChild(child, "\x1b[19~");  // F8
    return session;
}

KeySession PeerSession(const std::string& peer, const std::string& folder) {
    TerminalChild child = StartOnTerminal({peer, "chain.sc"}, folder);
    if (child.pid < 0) {
        return {};
    }
    std::string output;
    WaitForScreen(child, output);
    const KeySession session = MeasureCursorKeys(child, output);
    EndChild(child, "q");
    return session;
}

// The chain sheet as our sheet file and as sc's, in a fresh folder.
std::string ChainSheetFolder() {
    const std::string folder = BenchFolder("navigation_bench");
    FillChainSheet();
    const int written = WriteSheetHostFile(folder + "/CHAIN.TAB", 0, cellCount - 1);
    ResetSheet();
    WriteTextFile(folder + "/chain.sc", ScChainSheet(sheetColumns));
    return written == 1 ? folder : std::string();
}

void BM_CursorKeyLatencyBesideSc(benchmark::State& state) {
    const std::string folder = ChainSheetFolder();
    if (folder.empty()) {
        state.SkipWithError("cannot write the chain sheet");
        return;
    }
    const std::string peer = FindPeer();
    for (auto _ : state) {
        std::vector<double> ours, theirs, ratios, ourCpu, peerCpu;
        for (int pair = 0; pair < sessionPairs; ++pair) {
            KeySession mine;
            KeySession peers;
            if (pair % 2 == 0 || peer.empty()) {
                mine = OurSession(folder);
                peers = peer.empty() ? KeySession{} : PeerSession(peer, folder);
            } else {
                peers = PeerSession(peer, folder);
                mine = OurSession(folder);
            }
            if (mine.latency <= 0) {
                break;
            }
            ours.push_back(mine.latency);
            ourCpu.push_back(mine.cpuPerKey);
            if (peers.latency > 0) {
                theirs.push_back(peers.latency);
                peerCpu.push_back(peers.cpuPerKey);
                ratios.push_back(mine.latency / peers.latency);
            }
        }
        if (ours.size() < static_cast<std::size_t>(sessionPairs)) {
            state.SkipWithError("rindo did not load the sheet or answer a cursor key");
            break;
        }
        ReportBesidePeer(state, Median(ours), !peer.empty(), theirs.empty() ? -1 : Median(theirs));
        state.counters["ours_cpu_us"] = Median(ourCpu) * 1e6;
        if (!ratios.empty()) {
            state.counters["ratio"] = Median(ratios);
            state.counters["sc_cpu_us"] = Median(peerCpu) * 1e6;
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CursorKeyLatencyBesideSc)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK(BM_PlainCursorMove);
BENCHMARK(BM_ScrollingMove);
BENCHMARK(BM_FullRedraw);
