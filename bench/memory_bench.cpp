// Peak resident memory of a process that loads the chain sheet and saves it three
// times (sheet_memory_probe, beside this program), and beside it sc's: sc reads the
// same sheet in its file language in batch mode (-q), once alone and once followed
// by three "put" commands that write it out. Both peaks are the kernel's count
// (ru_maxrss) for the measured process; sc runs as a child of the small probe.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/peer_sheet.h"
#include "sheet/sheet.h"
#include "sheet_file/sheet_file.h"

namespace {

// The numbers the probe printed, or an empty text.
std::string ProbeOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[128];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            output += buffer;
        }
        if (pclose(pipe) != 0) {
            output.clear();
        }
    }
    return output;
}

double Megabytes(long kilobytes) { return static_cast<double>(kilobytes) / 1024.0; }

void BM_PeakMemoryLoadedAndSavedThrice(benchmark::State& state) {
    const std::string folder = BenchFolder("memory_bench");
    const std::string probe = ProgramFolder() + "/sheet_memory_probe";
    FillChainSheet(sheetColumns);
    // Sheet files take DOS names, relative to the current folder.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    if (WriteSheetFile("CHAIN.TAB", 0, cellCount - 1) != SheetFileResult::Done) {
        state.SkipWithError("the sheet file was not written");
    }
    std::filesystem::current_path(before);
    ResetSheet();
    const std::string peer = FindPeer();
    WriteTextFile(folder + "/chain.sc", ScChainSheet(sheetColumns));
    WriteTextFile(folder + "/put3.sc", "put \"out1.sc\"\nput \"out2.sc\"\nput \"out3.sc\"\n");
    for (auto _ : state) {
        long loaded = 0;
        long saved = 0;
        const std::string inFolder = "cd " + folder + " && " + probe;
        if (std::sscanf(ProbeOutput(inFolder + " CHAIN.TAB").c_str(), "%ld %ld", &loaded, &saved) != 2) {
            state.SkipWithError("the probe failed");
            break;
        }
        state.counters["ours_loaded_MB"] = Megabytes(loaded);
        state.counters["ours_saved_MB"] = Megabytes(saved);
        if (peer.empty()) {
            state.SetLabel("sc not installed: no comparison");
            continue;
        }
        const std::string run = inFolder + " --run " + peer + " -q chain.sc";
        const long peerLoaded = std::atol(ProbeOutput(run).c_str());
        const long peerSaved = std::atol(ProbeOutput(run + " put3.sc").c_str());
        if (peerLoaded <= 0 || peerSaved <= 0) {
            state.SetLabel("sc did not run: no comparison");
            continue;
        }
        state.counters["sc_loaded_MB"] = Megabytes(peerLoaded);
        state.counters["sc_saved_MB"] = Megabytes(peerSaved);
        state.counters["ratio_loaded"] = static_cast<double>(loaded) / static_cast<double>(peerLoaded);
        state.counters["ratio_saved"] = static_cast<double>(saved) / static_cast<double>(peerSaved);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PeakMemoryLoadedAndSavedThrice)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
