// Start-up of the spreadsheet beside sc's, each in a fresh process on its own
// pseudo-terminal of 80 x 25 in an empty folder: the time from the start to the
// last byte of its first screen (the output then rests for quietMs), and the peak
// resident memory (the kernel's count for the child) once the screen stands. The
// two programs take turns, each going first every other time; the figures are the
// medians of the runs, the ratio the median of the runs' ratios.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/peer_sheet.h"

namespace {

constexpr int runs = 15;
constexpr int quietMs = 150;
constexpr int endWaitMs = 2000;

struct StartUp {
    double seconds = -1;
    long peakKilobytes = 0;
};

// The folder of this program, where rindo is built too.
std::string ProgramFolder() {
    char path[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string text(path, length > 0 ? static_cast<std::size_t>(length) : 0);
    return text.substr(0, text.rfind('/'));
}

// Reads the terminal until its output rests; the time of the last byte read.
std::chrono::steady_clock::time_point LastOutput(int master, std::chrono::steady_clock::time_point start) {
    auto last = start;
    char buffer[65536];
    pollfd wait{.fd = master, .events = POLLIN, .revents = 0};
    while (poll(&wait, 1, quietMs) > 0) {
        if (read(master, buffer, sizeof buffer) <= 0) {
            break;
        }
        last = std::chrono::steady_clock::now();
    }
    return last;
}

// Ends the child with its quit keys, by SIGKILL when it does not end; its peak.
long EndChild(pid_t pid, int master, const std::string& quitKeys) {
    (void)!write(master, quitKeys.data(), quitKeys.size());
    rusage usage{};
    int status = 0;
    for (int waited = 0; waited < endWaitMs; waited += 10) {
        char buffer[4096];
        while (read(master, buffer, sizeof buffer) > 0) {
        }
        if (wait4(pid, &status, WNOHANG, &usage) == pid) {
            return usage.ru_maxrss;
        }
        usleep(10000);
    }
    kill(pid, SIGKILL);
    wait4(pid, &status, 0, &usage);
    return usage.ru_maxrss;
}

StartUp RunOnTerminal(const std::vector<std::string>& argv, const std::string& folder, const std::string& quitKeys) {
    int master = -1;
    winsize size{.ws_row = 25, .ws_col = 80, .ws_xpixel = 0, .ws_ypixel = 0};
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) {
        return {};
    }
    if (pid == 0) {
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        setenv("TERM", "xterm-256color", 1);
        unsetenv("NO_COLOR");
        if (chdir(folder.c_str()) != 0) {
            _exit(127);
        }
        execv(args[0], args.data());
        _exit(127);
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    StartUp run;
    const auto last = LastOutput(master, start);
    run.seconds = std::chrono::duration<double>(last - start).count();
    run.peakKilobytes = EndChild(pid, master, quitKeys);
    close(master);
    return run;
}

double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
    return values[values.size() / 2];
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
                memoryRatios.push_back(static_cast<double>(mine.peakKilobytes) / static_cast<double>(theirs.peakKilobytes));
            }
        }
        const double ourTime = Median(ourTimes);
        state.SetIterationTime(ourTime);
        state.counters["ours_ms"] = ourTime * 1e3;
        state.counters["ours_kB"] = Median(ourPeaks);
        if (peerTimes.empty()) {
            state.SetLabel(peer.empty() ? "sc not installed: no comparison" : "sc did not run: no comparison");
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
