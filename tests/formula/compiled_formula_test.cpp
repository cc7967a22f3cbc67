// The compiled path of the recalculation against the text path: which formulas and
// display texts it decides, and that it then gives the text path's number text, on
// a table of cases and on random formulas over random display texts.
#include "formula/compiled_formula.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/allocation.h"
#include "platform/results.h"
#include "tests/support/formula_paths.h"
#include "tests/support/formula_test_support.h"

namespace {

class CompiledFormulaTest : public FormulaTest {
protected:
    void SetUp() override {
        FormulaTest::SetUp();
        sheet.usedColumns = sheetColumns;
        sheet.usedRows = sheetRows;
    }
    // The six cells the formulas name: A0, A1, B0, B1, C0, C1; "#" starts a text
    // cell, "~" leaves the slot empty.
    static void PutCells(const std::vector<std::string>& displays) {
        for (std::size_t i = 0; i < displays.size(); ++i) {
            const int index = GridIndex(static_cast<int>(i / 2), static_cast<int>(i % 2));
            const std::string& text = displays[i];
            if (text == "~") {
                FreeCell(index);
            } else {
                const bool isText = !text.empty() && text[0] == '#';
                ASSERT_EQ(CreateCell(index, isText ? CellKind::Text : CellKind::Value, text.c_str(), nullptr),
                          Completion::Done);
            }
        }
    }
};

TEST_F(CompiledFormulaTest, DecidesPlainNumbersAndLeavesEveryOtherTextToTheTextPath) {
    const struct {
        std::vector<std::string> cells;
        const char* formula;
        bool decided;
    } cases[] = {
        {{"1", "2", "3", "4", "5", "6"}, "A0+1", true},
        {{"     5", "2.5   ", "3", "0.125", "10", "7"}, "A0*A1-B0/B1^2", true},
        {{"1", "2", "3", "4", "5", "6"}, " a 0 + b1 * 2.5 ", true},
        {{"12", "5", "3", "4", "9", "2"}, "A0&A1|B0!B1\\C1%C0", true},
        {{"2", "3", "4", "5", "6", "7"}, "2^A0^A1", true},  // every level binds to the left
        {{"1", "2", "3", "4", "5", "6"}, "(A0+A1)*(B0-(B1+C0))/C1", true},
        {{"1", "2", "3", "4", "5", "6"}, "A1E5+2", true},  // the whole word reads as A1
        {{"1" + std::string(70, '0'), "2", "3", "4", "5", "6"}, "A0*3", true},
        // Negative numbers: the check turns "--" into "+" and "+-" into "-", and a
        // sign binds tighter than every operator but "^".
        {{"-2", "3", "  -0.5", "5", "-0", "7"}, "A1-A0+B1*A0-A0/B0+(A0)^2", true},
        {{"-2", "3", "4", "5", "6", "7"}, "A0%A1+A1\\B1&A0|A0!A1", true},
        {{"-2", "3", "4", "5", "6", "7"}, "A0^2", false},     // -2^2 is -(2^2) there
        {{"-2", "3", "4", "5", "6", "7"}, "3^A1^A0", false},  // 3^-2^... groups otherwise
        {{"-2", "3", "4", "5", "6", "7"}, "A1^A0", false},
        // Function calls, nested, with arguments in the argument form.
        {{"30", "-2.5", "0.12345678905", "1.00000000005", "0.00048828125", "7"},
         "SIN(A0)+COS(A1)*SQR(ABS(A1))-LN(1+ABS(B0))+ATN(B1)",
         true},
        {{"30", "-2.5", "0.12345678905", "1.00000000005", "0.00048828125", "7"},
         "EXP(SIN(A0))+LOG(1+ABS(C0))*ROUND(A1)+FAC(C1)-CUR(A1)/ABS(C0)/9",
         true},
        {{"1", "2", "3", "4", "5", "6"}, "asn(a0/3)+acs(a1/4)+tan(b0)+snh(b1)+csh(c0)+tnh(c1)", true},
        {{"1", "2", "3", "4", "5", "6"}, "SIN((A0+A1)*(B0-(B1+C0)))^ABS(C1)", true},
        // Each call's result text outgrows its one-digit argument: the calculation
        // text passes its limit while the calls are replaced.
        {{"1", "2", std::string(70, '7'), "4", "5", "6"},
         "SIN(A0)+SIN(A0)+SIN(A0)+SIN(A0)+SIN(A0)+SIN(A0)+SIN(A0)+SIN(A0)+B0+B0+B0+B0",
         false},
        // Function errors and aborts: the text path decides.
        {{"-1", "0", "171", "90", "2", "1000"}, "LN(A0)", false},
        {{"-1", "0", "171", "90", "2", "1000"}, "LOG(A1)", false},
        {{"-1", "0", "171", "90", "2", "1000"}, "SQR(A0)", false},
        {{"-1", "0", "171", "90", "2", "1000"}, "FAC(B0)", false},
        {{"-1", "0", "171", "90", "2", "1000"}, "TAN(B1)", false},
        {{"-1", "0", "171", "90", "2", "1000"}, "ASN(C0)", false},
        {{"-1", "0", "171", "90", "2", "1000"}, "EXP(C1)", false},
        {{"-1", "0", "171", "90", "2", "1000"}, "SIN(1/A1)", false},
        {{"99999999999999999999", "0", "171", "90", "2", "1000"}, "EXP(A0)", false},
        // Exponents and points the text would change: the text path decides.
        {{"1.50000E+003", "3E6", "4", "5", "6", "7"}, "A0+A1", false},
        {{"3E6", "2", "4", "5", "6", "7"}, "A0+E6", false},  // E6 would be found inside 3E6
        {{".5", "5.", "4", "5", "6", "7"}, "A0+A1", false},
        {{"+5", "2", "4", "5", "6", "7"}, "A0*2", false},
        {{"1 5", "2", "4", "5", "6", "7"}, "A0*2", false},
        // Text cells, empty slots, blank texts, overlong calculation texts.
        {{"#12", "2", "4", "5", "6", "7"}, "A0+A1", false},
        {{"~", "2", "4", "5", "6", "7"}, "A0+A1", false},
        {{"   ", "2", "4", "5", "6", "7"}, "A0+A1", false},
        {{"", "2", "4", "5", "6", "7"}, "A0+A1", false},
        {{std::string(76, '9'), std::string(76, '9'), std::string(76, '9'), std::string(76, '9'),
          std::string(76, '9'), "1"},
         "A0+A1+B0+B1+C0",
         false},
        // Formulas without a compiled form.
        {{"1", "2", "3", "4", "5", "6"}, "-A0+A1", false},
        {{"1", "2", "3", "4", "5", "6"}, "A0*-A1", false},
        {{"1", "2", "3", "4", "5", "6"}, "SIN A0+A1", false},
        {{"1", "2", "3", "4", "5", "6"}, "SINA0+A1", false},
        {{"1", "2", "3", "4", "5", "6"}, "SIN(2)", false},
        {{"1", "2", "3", "4", "5", "6"}, "PI*A0", false},
        {{"1", "2", "3", "4", "5", "6"}, "1E2*A0", false},
        {{"1", "2", "3", "4", "5", "6"}, "A0.5+A1", false},
        {{"1", "2", "3", "4", "5", "6"}, "A0+A1*", false},
        {{"1", "2", "3", "4", "5", "6"}, "(A0+A1", false},
        {{"1", "2", "3", "4", "5", "6"}, "A0+A200", false},
        {{"1", "2", "3", "4", "5", "6"}, "2+3", false},
        // Aborts of the arithmetic are the text path's to decide.
        {{"0", "2", "3", "4", "5", "6"}, "A1/A0", false},
        {{std::string(60, '9'), "9", "3", "4", "5", "6"}, "A0^A1^A1", false},
    };
    for (const auto& c : cases) {
        PutCells(c.cells);
        const PathComparison comparison = CompareFormulaPaths(c.formula);
        EXPECT_EQ(comparison.decided, c.decided) << c.formula << " over " << c.cells[0];
        EXPECT_TRUE(comparison.Agrees())
            << c.formula << ": compiled " << comparison.compiled << ", text " << comparison.text;
    }
}

TEST_F(CompiledFormulaTest, TheCellKeepsItsCompiledFormBehindItsText) {
    ASSERT_EQ(CreateCell(GridIndex(0, 0), CellKind::Value, "4", nullptr), Completion::Done);
    ASSERT_EQ(CreateCell(GridIndex(1, 0), CellKind::Formula, "0", "a0*2.5"), Completion::Done);
    Cell* cell = CellAt(GridIndex(1, 0));
    EXPECT_EQ(CompiledFormulaOf(*cell), nullptr);
    std::array<std::uint8_t, compiledFormulaCapacity> compiled{};
    const std::size_t size = CompileFormula(cell->formula, compiled);
    ASSERT_EQ(AttachCompiledFormula(*cell, std::span<const std::uint8_t>(compiled.data(), size)),
              Completion::Done);
    EXPECT_STREQ(cell->formula, "a0*2.5");
    double value = 0;
    ASSERT_TRUE(RunCompiledFormula(CompiledFormulaOf(*cell), value));
    EXPECT_EQ(value, 10);
    // The value cell has no compiled form; out of memory the formula keeps none.
    Cell* number = CellAt(GridIndex(0, 0));
    EXPECT_EQ(AttachCompiledFormula(*number, std::span<const std::uint8_t>(compiled.data(), size)),
              Completion::NotDone);
    EXPECT_EQ(CompiledFormulaOf(*number), nullptr);
    ASSERT_EQ(CreateCell(GridIndex(1, 0), CellKind::Formula, "0", "SIN(A0)"), Completion::Done);
    cell = CellAt(GridIndex(1, 0));
    FailAllocationAt(0);
    EXPECT_EQ(AttachCompiledFormula(*cell, std::span<const std::uint8_t>(compiled.data(), size)),
              Completion::NotDone);
    ResetAllocation();
    EXPECT_EQ(CompiledFormulaOf(*cell), nullptr);
    EXPECT_STREQ(cell->formula, "SIN(A0)");
}

// Random display texts: numbers in every form, texts, blanks, empty slots.
std::string RandomDisplay(std::mt19937& random) {
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const auto digits = [&](int most) {
        std::string text;
        for (int n = 1 + pick(most); n > 0; --n) {
            text += static_cast<char>('0' + pick(10));
        }
        return text;
    };
    std::string number = digits(pick(4) == 0 ? 20 : 4);
    switch (pick(12)) {
        case 0:
        case 1:
            number += "." + digits(8);
            break;
        case 2:
            number += "." + digits(3) + "E" + (pick(2) == 0 ? "+" : "-") + digits(3);
            break;
        case 3:
            number = digits(1) + "E" + digits(2);
            break;
        case 4:
            number = "-" + number;
            break;
        case 9:
            number = digits(2) + "." + digits(9) + "5";
            break;  // rounds in the argument form
        case 10: {  // an exact tie of the tenth decimal: an odd multiple of 2^-11
            char tie[32];
            std::snprintf(tie, sizeof tie, "%s%.11f", pick(2) == 0 ? "-" : "", (1 + 2 * pick(2000)) / 2048.0);
            number = tie;
            break;
        }
        case 5:
            number = "." + number;
            break;
        case 6:
            number += ".";
            break;
        case 7:
            number = pick(2) == 0 ? "#Summe" : "#" + number;
            break;
        case 8:
            number = pick(2) == 0 ? "~" : std::string(static_cast<std::size_t>(pick(3)), ' ');
            break;
        default:
            break;
    }
    if (number[0] != '#' && number != "~") {
        number.insert(0, static_cast<std::size_t>(pick(4) == 0 ? pick(8) : 0), ' ');
    }
    return number;
}

// Random formulas over A0 ... C1: mostly of the compiled form, nested function calls
// among them, with signs, bare arguments, exponents, stray points and dropped
// parentheses mixed in.
std::string RandomFormula(std::mt19937& random) {
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    static const char* const references[] = {"A0", "A1", "B0", "B1", "C0", "C1", "c1", "b 0", "E6", "A200"};
    static const char* const numbers[] = {"1", "2", "0.5", "10", "3.25", "0", "1E2", "7.", ".5", "PI"};
    static const char* const functions[] = {"SIN(", "COS(",   "TAN(", "SQR(", "CUR(", "EXP(", "LN(",
                                            "LOG(", "ASN(",   "ACS(", "ATN(", "SNH(", "CSH(", "TNH(",
                                            "FAC(", "ROUND(", "ABS(", "sin(", "SIN",  "Abs ("};
    static const char operators[] = "+-*/%\\^&|!";
    std::string formula;
    int open = 0;
    for (int terms = 1 + pick(5); terms > 0; --terms) {
        if (pick(8) == 0) {
            formula += pick(2) == 0 ? "-" : "+";
        }
        while (pick(3) == 0) {
            formula += functions[pick(20)];
            ++open;
        }
        while (pick(4) == 0) {
            formula += "(";
            ++open;
        }
        formula += pick(3) == 0 ? numbers[pick(10)] : references[pick(10)];
        while (open > 0 && pick(3) == 0) {
            formula += ")";
            --open;
        }
        if (terms > 1) {
            formula += operators[pick(10)];
        }
    }
    while (open > 0 && pick(6) != 0) {
        formula += ")";
        --open;
    }
    return formula;
}

TEST_F(CompiledFormulaTest, RandomFormulasOverRandomDisplayTextsGiveTheTextPathsResult) {
    std::mt19937 random(12);
    int decided = 0;
    constexpr int runs = 60000;
    for (int run = 0; run < runs; ++run) {
        std::vector<std::string> cells;
        for (int i = 0; i < 6; ++i) {
            cells.push_back(RandomDisplay(random));
        }
        PutCells(cells);
        sheet.numberFormat.intDigits = static_cast<std::int16_t>(1 + random() % 10);
        sheet.angleMode = static_cast<AngleMode>(random() % 3);
        const std::string formula = RandomFormula(random);
        const PathComparison comparison = CompareFormulaPaths(formula);
        decided += comparison.decided ? 1 : 0;
        ASSERT_TRUE(comparison.Agrees())
            << formula << ": compiled " << comparison.compiled << ", text " << comparison.text << "; A0 '"
            << cells[0] << "' A1 '" << cells[1] << "' B0 '" << cells[2] << "' B1 '" << cells[3] << "' C0 '"
            << cells[4] << "' C1 '" << cells[5] << "'";
    }
    // Both paths ran often enough for the comparison to mean something.
    EXPECT_GT(decided, runs / 20);
    EXPECT_LT(decided, runs);
}

}  // namespace
