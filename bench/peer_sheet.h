// What the benchmarks need to measure the chain sheet beside the classic terminal
// spreadsheet `sc` (a benchmark aid only; nothing is built or tested against it):
// the sheet in sc's file language, sc's place on PATH, and a timed and measured run
// of a program.
#pragma once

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

// A fresh folder for the files of one benchmark.
inline std::string BenchFolder(const char* name) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / (std::string(name) + "." + std::to_string(getpid()));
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
    if (spawned == 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.peakKilobytes = usage.ru_maxrss;
    }
    std::filesystem::current_path(before);
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// The fastest of `runs` runs of sc in batch mode (-q) over the file in `folder`;
// negative when sc failed.
inline double FastestPeerRun(const std::string& peer, const std::string& folder, const char* file, int runs = 5) {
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
