// What the benchmarks need to measure our operations beside the classic terminal
// spreadsheet `sc` (a benchmark aid only; nothing is built or tested against it):
// the chain sheet in sc's file language, sc's place on PATH, a timed and measured
// run of a program, sc's time for one command in batch mode, our median pass, and
// the figures side by side.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/chain_sheet.h"
#include "sheet/sheet.h"

extern char** environ;

// The chain sheet's first `columns` columns as sc's "let" commands (its cell names
// are ours).
inline std::string ScChainSheet(int columns) {
    std::string text;
    for (int column = 0; column < columns; ++column) {
        for (int row = 0; row < sheetRows; ++row) {
            const std::string formula = ChainFormula(column, row);
            text += "let " + CellName(column, row) + " = " + (formula.empty() ? "1" : formula) + "\n";
        }
    }
    return text;
}

// The path of sc on PATH, or empty when it is not installed.
inline std::string FindPeer() {
    const char* path = std::getenv("PATH");
    std::string rest = path == nullptr ? "/usr/bin" : path;
    while (!rest.empty()) {
        const std::size_t cut = rest.find(':');
        const std::string folder = rest.substr(0, cut);
        rest = cut == std::string::npos ? "" : rest.substr(cut + 1);
        const std::string candidate = folder + "/sc";
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

// The folder of this program, where the suite's programs are built too.
inline std::string ProgramFolder() {
    char path[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string text(path, length > 0 ? static_cast<std::size_t>(length) : 0);
    return text.substr(0, text.rfind('/'));
}

// A fresh folder for the files of one benchmark.
inline std::string BenchFolder(const char* name) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / (std::string(name) + "." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder.string();
}

inline void WriteTextFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// What one run of a program gave: seconds from start to end, and its peak resident
// memory in kilobytes (as the kernel counts it for the child, which starts from
// this small process's own pages). seconds < 0 when it could not run or failed.
struct ProgramRun {
    double seconds = -1;
    long peakKilobytes = 0;
};

// Runs argv in `folder` with input and output on /dev/null.
inline ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& folder) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd <= 2; ++fd) {
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    ProgramRun run;
    int status = 0;
    rusage usage{};
    if (spawned == 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) &&
        WEXITSTATUS(status) == 0) {
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.peakKilobytes = usage.ru_maxrss;
    }
    std::filesystem::current_path(before);
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// The fastest of `runs` runs of sc in batch mode (-q) over the file in `folder`;
// negative when sc failed.
inline double FastestPeerRun(const std::string& peer, const std::string& folder, const char* file,
                             int runs = 5) {
    double fastest = -1;
    for (int i = 0; i < runs; ++i) {
        const double seconds = RunProgram({peer, "-q", file}, folder).seconds;
        if (seconds < 0) {
            return -1;
        }
        fastest = fastest < 0 ? seconds : std::min(fastest, seconds);
    }
    return fastest;
}

// sc's seconds for one command over a loaded sheet: sc reads its file in batch mode
// once with the sheet alone and once with the sheet followed by `repeats` commands
// (command(i) gives the i-th, with its line end); the difference of the two run
// times (the fastest of five runs each), divided by `repeats`. Negative when sc
// failed, or when `madeFile` is given and the commands did not make it.
inline double PeerCommandSeconds(const std::string& peer, const char* name, const std::string& sheetText,
                                 const std::function<std::string(int)>& command, int repeats,
                                 const char* madeFile = nullptr) {
    const std::string folder = BenchFolder(name);
    std::string commands;
    for (int i = 0; i < repeats; ++i) {
        commands += command(i);
    }
    WriteTextFile(folder + "/sheet.sc", sheetText);
    WriteTextFile(folder + "/commands.sc", sheetText + commands);
    const double loadOnly = FastestPeerRun(peer, folder, "sheet.sc");
    const double withCommands = FastestPeerRun(peer, folder, "commands.sc");
    const bool made = madeFile == nullptr || (std::filesystem::exists(folder + "/" + madeFile) &&
                                              std::filesystem::file_size(folder + "/" + madeFile) > 0);
    std::filesystem::remove_all(folder);
    return loadOnly < 0 || withCommands < 0 || !made ? -1 : (withCommands - loadOnly) / repeats;
}

inline double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// The median seconds of `passes` runs of pass().
template <typename Pass>
double MedianPassSeconds(int passes, Pass pass) {
    std::vector<double> times;
    for (int i = 0; i < passes; ++i) {
        const auto start = std::chrono::steady_clock::now();
        pass();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return Median(times);
}

// Our seconds as the iteration's time and in milliseconds, sc's beside them and
// the ratio (ours / sc; above 1 means slower), or a label saying why there is no
// comparison (theirs <= 0: sc failed).
inline void ReportBesidePeer(benchmark::State& state, double ours, bool peerFound, double theirs) {
    state.SetIterationTime(ours);
    state.counters["ours_ms"] = ours * 1e3;
    if (!peerFound) {
        state.SetLabel("sc not installed: no comparison");
        return;
    }
    if (theirs <= 0) {
        state.SetLabel("sc did not run: no comparison");
        return;
    }
    state.counters["sc_ms"] = theirs * 1e3;
    state.counters["ratio"] = ours / theirs;
}
