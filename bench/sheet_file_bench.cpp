// Saving and loading a full sheet: 15876 formula cells, about 1.4 MB on disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos_names.h"
#include "sheet/sheet.h"
#include "sheet_file/sheet_file.h"

namespace {

constexpr const char* benchFile = "D:\\FULL.TAB";

std::string benchDirectory;  // the temporary directory behind drive D

void RemoveBenchDirectory() {
    std::remove((benchDirectory + "/FULL.TAB").c_str());
    rmdir(benchDirectory.c_str());
}

// Drive D is a temporary directory, so the benchmark never touches the user's files.
void MapBenchDrive() {
    if (benchDirectory.empty()) {
        char pattern[] = "/tmp/sheet_file_bench_XXXXXX";
        benchDirectory = mkdtemp(pattern);
        setenv("MORVEL_DRIVE_D", benchDirectory.c_str(), 1);
        std::atexit(RemoveBenchDirectory);
    }
}

void FillFullSheet() {
    ResetSheet();
    for (int column = 0; column < sheetColumns; ++column) {
        for (int row = 0; row < sheetRows; ++row) {
            const std::string formula = CellName(column, (row + 1) % sheetRows) + "+1";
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

}  // namespace
