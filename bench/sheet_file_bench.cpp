// Saving and loading a full sheet: 15876 formula cells, about 1.4 MB on disk.
// Where the classic terminal spreadsheet sc is on PATH, the same sheet (the same
// formulas; sc's file keeps no values, so its load computes them) is loaded and
// written ("put") by sc in the same run and shown beside ours with the ratio. sc's
// load is the difference of its batch runs over the sheet and over an empty file,
// its write the difference of its batch runs with and without peerSaves writes,
// divided by peerSaves (the fastest of five runs each); ours is the median of as
// many passes in this process.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/peer_sheet.h"
#include "platform/dos_names.h"
#include "sheet/sheet.h"
#include "sheet_file/sheet_file.h"

namespace {

// The file name after the drive must match the one RemoveBenchDirectory deletes.
constexpr const char* benchFile = "D:\\FULL.TAB";

std::string benchDirectory;  // the temporary directory behind drive D

void RemoveBenchDirectory() {
    // The file goes first because rmdir removes only an empty directory.
    std::remove((benchDirectory + "/FULL.TAB").c_str());
    rmdir(benchDirectory.c_str());
}

// Drive D is a temporary directory, so the benchmark never touches the user's files.
void MapBenchDrive() {
    // Both benchmarks call this; only the first call creates the directory and registers its
    // removal.
    if (benchDirectory.empty()) {
        // A writable array, because mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/sheet_file_bench_XXXXXX";
        benchDirectory = mkdtemp(pattern);
        setenv("MORVEL_DRIVE_D", benchDirectory.c_str(), 1);
        std::atexit(RemoveBenchDirectory);
    }
}

std::string FullSheetFormula(int column, int row) { return CellName(column, (row + 1) % sheetRows) + "+1"; }

void FillFullSheet() {
    ResetSheet();
    for (int column = 0; column < sheetColumns; ++column) {
        for (int row = 0; row < sheetRows; ++row) {
            const std::string formula = FullSheetFormula(column, row);
            const std::string display = std::to_string(column * sheetRows + row);
            CreateCell(GridIndex(column, row), CellKind::Formula, display.c_str(), formula.c_str());
        }
    }
    sheet.usedColumns = sheetColumns;
    sheet.usedRows = sheetRows;
}

void SaveFullSheet(benchmark::State& state) {
    MapBenchDrive();
    FillFullSheet();
    for (auto _ : state) {
        benchmark::DoNotOptimize(WriteSheetFile(benchFile, 0, LastUsedIndex()));
    }
    state.SetBytesProcessed(static_cast<long>(state.iterations()) * 1413014);
}
BENCHMARK(SaveFullSheet)->Unit(benchmark::kMillisecond);

void LoadFullSheet(benchmark::State& state) {
    MapBenchDrive();
    FillFullSheet();
    if (WriteSheetFile(benchFile, 0, LastUsedIndex()) != SheetFileResult::Done) {
        state.SkipWithError("cannot write the sheet file");
        return;
    }
    for (auto _ : state) {
        if (ReadSheetFile(benchFile) != SheetFileResult::Done || sheet.formulaCount != cellCount) {
            state.SkipWithError("load failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<long>(state.iterations()) * 1413014);
}
BENCHMARK(LoadFullSheet)->Unit(benchmark::kMillisecond);

constexpr int peerSaves = 20;

std::string ScFullSheet() {
    std::string text;
    for (int column = 0; column < sheetColumns; ++column) {
        for (int row = 0; row < sheetRows; ++row) {
            text += "let " + CellName(column, row) + " = " + FullSheetFormula(column, row) + "\n";
        }
    }
    return text;
}

double PeerLoadSeconds(const std::string& peer) {
    const std::string folder = BenchFolder("sheet_file_bench");
    WriteTextFile(folder + "/empty.sc", "");
    WriteTextFile(folder + "/full.sc", ScFullSheet());
    const double empty = FastestPeerRun(peer, folder, "empty.sc");
    const double full = FastestPeerRun(peer, folder, "full.sc");
    std::filesystem::remove_all(folder);
    return empty < 0 || full < 0 ? -1 : full - empty;
}

double PeerSaveSeconds(const std::string& peer) {
    return PeerCommandSeconds(
        peer, "sheet_file_bench", ScFullSheet(),
        [](int i) { return "put \"out" + std::to_string(i) + ".sc\"\n"; }, peerSaves, "out0.sc");
}

void BM_SaveFullSheetBesideSc(benchmark::State& state) {
    MapBenchDrive();
    const std::string peer = FindPeer();
    for (auto _ : state) {
        FillFullSheet();
        const double ours =
            MedianPassSeconds(peerSaves, [] { WriteSheetFile(benchFile, 0, LastUsedIndex()); });
        ReportBesidePeer(state, ours, !peer.empty(), peer.empty() ? -1 : PeerSaveSeconds(peer));
    }
}
BENCHMARK(BM_SaveFullSheetBesideSc)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LoadFullSheetBesideSc(benchmark::State& state) {
    MapBenchDrive();
    const std::string peer = FindPeer();
    for (auto _ : state) {
        FillFullSheet();
        if (WriteSheetFile(benchFile, 0, LastUsedIndex()) != SheetFileResult::Done) {
            state.SkipWithError("cannot write the sheet file");
            break;
        }
        bool loaded = true;
        const double ours = MedianPassSeconds(peerSaves, [&loaded] {
            loaded = ReadSheetFile(benchFile) == 1 && sheet.formulaCount == cellCount && loaded;
        });
        if (!loaded) {
            state.SkipWithError("load failed");
            break;
        }
        ReportBesidePeer(state, ours, !peer.empty(), peer.empty() ? -1 : PeerLoadSeconds(peer));
    }
}
BENCHMARK(BM_LoadFullSheetBesideSc)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
