// Start-up of the spreadsheet beside sc's, each in a fresh process on its own
// pseudo-terminal of 80 x 25 in an empty folder: the time from the start to the
// last byte of its first screen (the output then rests for quietMs), and the peak
// resident memory (the kernel's count for the child) once the screen stands. The
// two programs take turns, each going first every other time; the figures are the
// medians of the runs, the ratio the median of the runs' ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/peer_sheet.h"
#include "bench/pty_program.h"

namespace {

constexpr int runs = 15;
constexpr int quietMs = 150;
constexpr int endWaitMs = 2000;

struct StartUp {
    double seconds = -1;
    long peakKilobytes = 0;
};

StartUp RunOnTerminal(const std::vector<std::string>& argv, const std::string& folder,
                      const std::string& quitKeys) {
    const auto start = std::chrono::steady_clock::now();
    TerminalChild child = StartOnTerminal(argv, folder);
    if (child.pid < 0) {
        return {};
    }
    StartUp run;
    const auto last = LastOutput(child.master, start, quietMs);
    run.seconds = std::chrono::duration<double>(last - start).count();
    run.peakKilobytes = EndChild(child, quitKeys, endWaitMs);
    return run;
}

void BM_StartUpBesideSc(benchmark::State& state) {
    const std::string folder = BenchFolder("startup_bench");
    const std::string ours = ProgramFolder() + "/rindo";
    const std::string peer = FindPeer();
    for (auto _ : state) {
        std::vector<double> ourTimes, ourPeaks, peerTimes, peerPeaks, timeRatios, memoryRatios;
        for (int i = 0; i < runs; ++i) {
            StartUp mine;
            StartUp theirs;
            const auto runOurs = [&] { mine = RunOnTerminal({ours, "/c"}, folder, "\x1b[19~"); };
            const auto runPeer = [&] {
                if (!peer.empty()) {
                    theirs = RunOnTerminal({peer}, folder, "q");
                }
            };
            if (i % 2 == 0) {
                runOurs();
                runPeer();
            } else {
                runPeer();
                runOurs();
            }
            ourTimes.push_back(mine.seconds);
            ourPeaks.push_back(static_cast<double>(mine.peakKilobytes));
            if (theirs.seconds > 0) {
                peerTimes.push_back(theirs.seconds);
                peerPeaks.push_back(static_cast<double>(theirs.peakKilobytes));
                timeRatios.push_back(mine.seconds / theirs.seconds);
                memoryRatios.push_back(static_cast<double>(mine.peakKilobytes) /
                                       static_cast<double>(theirs.peakKilobytes));
            }
        }
        const double ourTime = Median(ourTimes);
        state.SetIterationTime(ourTime);
        state.counters["ours_ms"] = ourTime * 1e3;
        state.counters["ours_kB"] = Median(ourPeaks);
        if (peerTimes.empty()) {
            state.SetLabel(peer.empty() ? "sc not installed: no comparison"
                                        : "sc did not run: no comparison");
            continue;
        }
        state.counters["sc_ms"] = Median(peerTimes) * 1e3;
        state.counters["sc_kB"] = Median(peerPeaks);
        state.counters["ratio_time"] = Median(timeRatios);
        state.counters["ratio_memory"] = Median(memoryRatios);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StartUpBesideSc)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
