// The spreadsheet's real main loop on the pseudo-terminal console, driven by
// scripted keys: start-up over a filled sheet, one pass per list of keys, and the
// bytes, writes and presentations the terminal back end sent for them.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/pty_console.h"
#include "platform/console.h"
#include "platform/terminal_console.h"
#include "sheet_view/colours.h"
#include "sheet_view/display.h"
#include "spreadsheet/main_loop.h"
#include "toolkit/screen.h"

// The spreadsheet as RunSheet starts it, over the sheet fill() leaves.
inline void StartSheet(void (*fill)()) {
    ResetConsoleGrid();
    ResetToolkit();
    ResetSheetView();
    ResetColours();
    ResetMainLoop();
    SetDefaultColours();
    fill();
    SetUpLoop();
}

// One pass of the main loop with these keys; it ends at the key read that finds
// the script empty, after presenting the screen.
inline void LoopStep(const std::vector<int>& keys) {
    AppendTestKeys(keys);
    try {
        while (MainLoopStep() && TestKeysLeft() > 0) {
        }
        MainLoopStep();
    } catch (const KeyScriptExhausted&) {
    }
}

struct LoopTotals {
    long steps = 0;
    long presentations = 0;
    long writes = 0;
    long bytes = 0;

    void Add(const TerminalOutputStats& before) {
        ++steps;
        presentations += terminalOutputStats.presentations - before.presentations;
        writes += terminalOutputStats.writes - before.writes;
        bytes += terminalOutputStats.bytes - before.bytes;
    }
    double BytesPerStep() const {
        return steps > 0 ? static_cast<double>(bytes) / static_cast<double>(steps) : 0.0;
    }
    void Report(benchmark::State& state) const {
        const auto per = [](long a, long b) {
            return b > 0 ? static_cast<double>(a) / static_cast<double>(b) : 0.0;
        };
        state.counters["bytes"] = BytesPerStep();
        state.counters["presentations"] = per(presentations, steps);
        state.counters["writes_per_presentation"] = per(writes, presentations);
    }
};

// Each iteration: prepare() (not measured), then the measured keys in one pass.
// Returns the totals of the measured passes.
template <typename Prepare>
LoopTotals MeasureLoop(benchmark::State& state, void (*fill)(), Prepare prepare,
                       const std::vector<int>& measured) {
    Pty pty;
    Pty::TakeKeysFromScript();
    StartSheet(fill);
    LoopStep({});
    LoopTotals totals;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        const TerminalOutputStats before = terminalOutputStats;
        state.ResumeTiming();
        LoopStep(measured);
        totals.Add(before);
    }
    totals.Report(state);
    return totals;
}

// The same with set-up keys as the preparation, one pass per key (PC codes in pairs).
inline LoopTotals MeasureLoopKeys(benchmark::State& state, void (*fill)(), const std::vector<int>& setUp,
                                  const std::vector<int>& measured) {
    return MeasureLoop(
        state, fill,
        [&setUp] {
            for (std::size_t i = 0; i + 1 < setUp.size(); i += 2) {
                LoopStep({setUp[i], setUp[i + 1]});
            }
        },
        measured);
}
