// Printing the whole 126 x 126 sheet to a PRN file, as the file menu's "drucken"
// does, on the pseudo-terminal console (the status row, the printer test and the
// key check before every cell included): once a sheet of 15876 numbers, once one
// of 15876 texts of 71 characters. Where the classic terminal spreadsheet sc is on
// PATH, its write-to-file of the same sheet is measured in the same run and shown
// beside ours with the ratio.
//
// sc's time for one write: sc reads its file in batch mode (-q) once with the sheet
// alone and once with the sheet followed by peerWrites "write" commands; the
// difference of the two run times (the fastest of five runs each), divided by
// peerWrites, is one write of the loaded sheet. Ours is the median of ourPrintouts
// printouts of the loaded sheet, in this process.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/peer_sheet.h"
#include "bench/pty_console.h"
#include "bench/sheet_loop.h"
#include "files/file_menu.h"
#include "files/printing.h"
#include "sheet/sheet.h"

namespace {

constexpr int peerWrites = 20;
constexpr int ourPrintouts = 15;
constexpr int textWidth = 71;

// The numbers sheet: cell width 10, the cell's index in every cell.
std::string NumberText(int column, int row) { return std::to_string(GridIndex(column, row)); }

// The texts sheet: cell width 71, 71 letters that differ from cell to cell.
std::string LongText(int column, int row) {
    std::string text(textWidth, static_cast<char>('a' + (column + row) % 26));
    const std::string name = CellName(column, row);
    text.replace(0, name.size(), name);
    return text;
}

void FillNumbers() {
    sheet.cellWidth = 10;
    for (int column = 0; column < sheetColumns; ++column) {
        for (int row = 0; row < sheetRows; ++row) {
            CreateCell(GridIndex(column, row), CellKind::Value, NumberText(column, row).c_str(), nullptr);
        }
    }
    sheet.usedColumns = sheetColumns;
    sheet.usedRows = sheetRows;
}

void FillTexts() {
    sheet.cellWidth = textWidth;
    for (int column = 0; column < sheetColumns; ++column) {
        for (int row = 0; row < sheetRows; ++row) {
            CreateCell(GridIndex(column, row), CellKind::Text, LongText(column, row).c_str(), nullptr);
        }
    }
    sheet.usedColumns = sheetColumns;
    sheet.usedRows = sheetRows;
}

// The same sheet in sc's file language: every column as wide as ours, numbers as
// "let", texts as left-aligned labels.
std::string ScSheet(bool texts) {
    std::string text;
    for (int column = 0; column < sheetColumns; ++column) {
        text += "format " + ColumnName(column) + " " + std::to_string(texts ? textWidth : 10) + " 0 0\n";
    }
    for (int column = 0; column < sheetColumns; ++column) {
        for (int row = 0; row < sheetRows; ++row) {
            const std::string cell = CellName(column, row);
            text += texts ? "leftstring " + cell + " = \"" + LongText(column, row) + "\"\n"
                          : "let " + cell + " = " + NumberText(column, row) + "\n";
        }
    }
    return text;
}

// Seconds of one sc write of the sheet; negative when sc failed or wrote nothing.
double PeerWriteSeconds(const std::string& peer, bool texts) {
    return PeerCommandSeconds(
        peer, "printing_bench_sc", ScSheet(texts),
        [](int i) { return "write \"out" + std::to_string(i) + ".txt\"\n"; }, peerWrites, "out0.txt");
}

// Median seconds of our printouts of the whole sheet to a fresh PRN file each time,
// and the bytes of one printout.
struct OurPrintouts {
    double seconds = 0;
    std::uintmax_t bytes = 0;
};

OurPrintouts OurPrintoutSeconds() {
    const std::string folder = BenchFolder("printing_bench");
    const std::string file = folder + "/PRN.OUT";
    setenv("PRN", file.c_str(), 1);
    const FileMenuPlace place = CurrentFileMenuPlace();
    std::vector<double> runs;
    OurPrintouts result;
    for (int i = 0; i < ourPrintouts; ++i) {
        std::filesystem::remove(file);
        const auto start = std::chrono::steady_clock::now();
        PrintSheet(place.x0, place.promptRow, place.right, 0, 0, sheetColumns - 1, sheetRows - 1);
        runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        result.bytes = std::filesystem::exists(file) ? std::filesystem::file_size(file) : 0;
    }
    std::filesystem::remove_all(folder);
    unsetenv("PRN");
    std::nth_element(runs.begin(), runs.begin() + ourPrintouts / 2, runs.end());
    result.seconds = runs[ourPrintouts / 2];
    return result;
}

// One iteration: the Time column is our median printout; the counters give both
// figures in milliseconds and the ratio.
void PrintBesideSc(benchmark::State& state, void (*fill)(), bool texts) {
    Pty pty;
    // The first screen comes from the main loop with scripted keys; the printout
    // then looks for keys on the terminal, as it does in use.
    const ConsoleBackEnd terminal = console;
    Pty::TakeKeysFromScript();
    StartSheet(fill);
    LoopStep({});
    console = terminal;
    const std::string peer = FindPeer();
    for (auto _ : state) {
        const OurPrintouts ours = OurPrintoutSeconds();
        if (ours.bytes == 0) {
            state.SkipWithError("nothing was printed");
            break;
        }
        state.counters["bytes"] = static_cast<double>(ours.bytes);
        ReportBesidePeer(state, ours.seconds, !peer.empty(),
                         peer.empty() ? -1 : PeerWriteSeconds(peer, texts));
    }
    ResetSheet();
}

void BM_PrintNumbersBesideSc(benchmark::State& state) { PrintBesideSc(state, FillNumbers, false); }
BENCHMARK(BM_PrintNumbersBesideSc)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PrintTextsBesideSc(benchmark::State& state) { PrintBesideSc(state, FillTexts, true); }
BENCHMARK(BM_PrintTextsBesideSc)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
