// Cost of one calculation: a short one, a typical formula after its references
// were replaced, and a full-length formula with ten references.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "formula/evaluator.h"
#include "formula/formula_check.h"
#include "sheet/sheet.h"

namespace {

// 76 characters as typed, with ten references.
constexpr const char* longFormula =
    "(A0+B1*C2-D3/E4)*SIN(F5)+ROUND(G6)-H7^2+ABS(I8-J9)*3.5+SQR(16)-LOG(1000)+12";

// Ten cells of ten-character numbers for the long formula.
void SetUpCells() {
    ResetSheet();
    const char* const names[] = {"A0", "B1", "C2", "D3", "E4", "F5", "G6", "H7", "I8", "J9"};
    const char* const values[] = {"1234.56789", "2.50000001", "-3.1415926", "98765.4321", "0.12345678",
                                  "30.0000001", "7.49999999", "1.41421356", "-271.82818", "100.000001"};
    for (int i = 0; i < 10; ++i) {
        std::string name = names[i];
        CellRef ref;
        ParseCellRef(name, CellRefForm::Cell, ref);
        CreateCell(GridIndex(ref), CellKind::Value, values[i], nullptr);
    }
}

void Evaluate(benchmark::State& state, const std::string& text) {
    NumberText result;
    for (auto _ : state) {
        const int error = EvaluateFormula(text, result);
        benchmark::DoNotOptimize(error);
        benchmark::DoNotOptimize(result);
    }
}

void BM_ShortCalculation(benchmark::State& state) {
    ResetSheet();
    Evaluate(state, "3*2");
}
BENCHMARK(BM_ShortCalculation);

void BM_TypicalFormula(benchmark::State& state) {
    ResetSheet();
    Evaluate(state, "12.5*3+SIN(30)-2^2");
}
BENCHMARK(BM_TypicalFormula);

void BM_LongFormulaSubstituted(benchmark::State& state) {
    SetUpCells();
    std::string text = longFormula;
    SubstituteReferences(text);
    state.SetLabel(std::to_string(text.size()) + " characters after substitution");
    Evaluate(state, text);
}
BENCHMARK(BM_LongFormulaSubstituted);

// The recalculation's path: copy the formula, replace its references, evaluate.
void BM_LongFormulaWithSubstitution(benchmark::State& state) {
    SetUpCells();
    NumberText result;
    std::string text;
    for (auto _ : state) {
        text = longFormula;
        const int count = SubstituteReferences(text);
        const int error = EvaluateFormula(text, result);
        benchmark::DoNotOptimize(count);
        benchmark::DoNotOptimize(error);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_LongFormulaWithSubstitution);

// For comparison: writing one short result with the C library alone.
void BM_LibraryOutputOnly(benchmark::State& state) {
    char text[32];
    double value = 6;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        std::snprintf(text, sizeof text, "%.8lf", value);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_LibraryOutputOnly);

}  // namespace
