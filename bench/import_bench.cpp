// The converter's import of a full sheet of 71-character texts (126 x 126 fields):
// in process (the CSV reader and the plan of cells), and as `tabconv import` beside
// sc's CSV-to-sheet filter `psc` in the same run: each pair of runs in fresh
// processes, the program going first alternating, the median of the per-pair
// ratios (ours / psc; above 1 means slower).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/peer_sheet.h"
#include "sheet/sheet.h"
#include "tabconv/sheet_csv.h"

namespace {

constexpr int textLength = 71;
constexpr int pairs = 21;

// 126 lines of 126 texts of 71 letters, each text its own.
std::string TextSheetCsv() {
    std::string csv;
    for (int row = 0; row < sheetRows; ++row) {
        for (int column = 0; column < sheetColumns; ++column) {
            std::string text(textLength, 'a');
            for (int i = 0; i < textLength; ++i) {
                text[static_cast<std::size_t>(i)] = static_cast<char>('a' + (row * 7 + column * 3 + i) % 26);
            }
            csv += text;
            csv += column + 1 < sheetColumns ? "," : "\r\n";
        }
    }
    return csv;
}

// Seconds of one run of argv in the folder, standard input from `input` and output
// to `output` (both in the folder); < 0 when it failed.
double TimedRun(const std::vector<std::string>& argv, const std::string& folder, const std::string& input,
                const std::string& output) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, (folder + "/" + input).c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (folder + "/" + output).c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int status = 0;
    double seconds = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0 &&
        waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::filesystem::current_path(before);
    posix_spawn_file_actions_destroy(&actions);
    return seconds;
}

std::string PeerFilter() {
    const std::string sc = FindPeer();
    if (sc.empty()) {
        return {};
    }
    const std::string psc = sc.substr(0, sc.rfind('/')) + "/psc";
    return access(psc.c_str(), X_OK) == 0 ? psc : std::string();
}

void BM_ImportTextSheetInProcess(benchmark::State& state) {
    const std::string csv = TextSheetCsv();
    for (auto _ : state) {
        ImportRefusal refusal;
        std::vector<std::string> notices;
        if (!ImportCsv(csv, ImportOptions{}, refusal, notices)) {
            state.SkipWithError(refusal.reason.c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<long>(state.iterations() * csv.size()));
    ResetSheet();
}
BENCHMARK(BM_ImportTextSheetInProcess)->Unit(benchmark::kMillisecond);

// One iteration: the Time column is our median run; the counters give both
// medians in milliseconds and the median of the ratios.
void BM_TabconvImportBesidePsc(benchmark::State& state) {
    const std::string folder = BenchFolder("import_bench");
    WriteTextFile(folder + "/texts.csv", TextSheetCsv());
    const std::vector<std::string> ours = {ProgramFolder() + "/tabconv", "import", "texts.csv", "TEXTS.TAB",
                                           "--force"};
    const std::string psc = PeerFilter();
    const std::vector<std::string> theirs = {psc, "-L", "-k", "-d,"};
    for (auto _ : state) {
        std::vector<double> ourTimes;
        std::vector<double> peerTimes;
        std::vector<double> ratios;
        for (int pair = 0; pair < pairs; ++pair) {
            double a = 0;
            double b = 1;
            if (psc.empty()) {
                a = TimedRun(ours, folder, "texts.csv", "ours.out");
            } else if (pair % 2 == 0) {
                a = TimedRun(ours, folder, "texts.csv", "ours.out");
                b = TimedRun(theirs, folder, "texts.csv", "texts.sc");
            } else {
                b = TimedRun(theirs, folder, "texts.csv", "texts.sc");
                a = TimedRun(ours, folder, "texts.csv", "ours.out");
            }
            if (a < 0 || b < 0) {
                state.SkipWithError(a < 0 ? "tabconv import failed" : "psc failed");
                return;
            }
            ourTimes.push_back(a);
            peerTimes.push_back(b);
            ratios.push_back(a / b);
        }
        state.SetIterationTime(Median(ourTimes));
        state.counters["ours_ms"] = Median(ourTimes) * 1e3;
        if (psc.empty()) {
            state.SetLabel("sc's psc not installed: no comparison");
            continue;
        }
        state.counters["sc_ms"] = Median(peerTimes) * 1e3;
        state.counters["ratio"] = Median(ratios);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_TabconvImportBesidePsc)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
