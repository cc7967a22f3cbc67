// The xlsx export judged by a real spreadsheet: a sheet with every operator, every
// function in every angle mode, negative and fractional operands, signs with "^"
// and chains in grid order goes to xlsx; Gnumeric's ssconvert computes it again
// (--recalc) and reads the stored values (without), and each value must match the
// one this program shows within its last shown digit. Where ssconvert is missing
// the judge is skipped, except in CI (CI=true), where that is a failure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formula/evaluator.h"
#include "formula/formula_check.h"
#include "formula/recalculation.h"
#include "platform/results.h"
#include "sheet/sheet.h"
#include "sheet_file/sheet_file.h"
#include "tabconv/csv.h"
#include "tabconv/tabconv.h"
#include "tests/support/csv_fields.h"
#include "tests/support/sheet_state.h"

namespace fs = std::filesystem;

namespace {

// The cells of the judged sheet, column A the operands.
struct Entry {
    const char* formula;  // nullptr: a value cell of `value`
    const char* value;
};

const Entry operands[] = {
    {nullptr, "30"}, {nullptr, "-2.5"}, {nullptr, "0.5"},  {nullptr, "7"},
    {nullptr, "3"},  {nullptr, "-7.9"}, {nullptr, "0.25"}, {nullptr, "1.5"},
};

// Column B: operators, signs and the whole-number rules; column C: functions.
const char* const operatorFormulas[] = {
    "A3+A4",   "A3-A5",    "A1*A2", "A3/A4",    "A3%A4",   "A5%A4", "A3\\A4", "A5\\A4",
    "6&3",     "6|3",      "5!3",   "A3&A4",    "A3|A7",   "A3!A4", "-2^2",   "-A4^2",
    "2^3^2",   "A2^-1",    "-A1*2", "(A1)^2",   "A7%A7",   "-7%3",  "7\\2",   "A3*A4+A1/A2-A6",
    "A4^A2^2", "12.5%4.9", "PI*2",  "-(A1+A4)", "100\\A7",
};
const char* const functionFormulas[] = {
    "SIN(A0)", "COS(A0)",  "TAN(A0)",   "ASN(A2)",   "ACS(A2)",     "ATN(A2)",     "SNH(A2)",
    "CSH(A2)", "TNH(A2)",  "SQR(A3)",   "CUR(A5)",   "CUR(-27)",    "EXP(A2)",     "LN(A3)",
    "LOG(A3)", "FAC(A4)",  "ROUND(A1)", "ABS(A1)",   "SIN30",       "COS(A0*2)+1", "SQR(ABS(A1))",
    "ATN(A1)", "ASN(-A6)", "TAN(-A0)",  "FAC(A7+2)", "ROUND(A0/7)", "EXP(-A3)",    "LN(1+ABS(A5))",
};

std::string Shown(int column, int row) {
    const Cell* cell = CellAt(GridIndex(column, row));
    if (cell == nullptr) {
        return {};
    }
    std::string text = cell->display;
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// A formula that names no cell shows its value from its entry on, as the
// recalculation computes only formulas that name cells.
void Store(int column, int row, const char* formula, const char* value) {
    char display[numberTextCapacity] = {};
    std::strcpy(display, formula == nullptr ? value : "0");
    if (std::string text = formula != nullptr ? formula : "";
        formula != nullptr && SubstituteReferences(text) == 0) {
        NumberText result;
        ASSERT_EQ(EvaluateFormula(text, result), ErrorNumber::None) << formula;
        std::strcpy(display, std::string(result.View()).c_str());
    }
    ASSERT_EQ(StoreCell(GridIndex(column, row), display, formula,
                        formula == nullptr ? CellKind::Value : CellKind::Formula),
              Completion::Done);
}

// Builds the judged sheet in the angle mode and computes it once, as the
// spreadsheet's F9 does. D0 names D1, a formula computed after it.
void BuildSheet(AngleMode mode) {
    ResetSheet();
    sheet.angleMode = mode;
    sheet.cellWidth = 12;
    for (std::size_t row = 0; row < std::size(operands); ++row) {
        Store(0, static_cast<int>(row), operands[row].formula, operands[row].value);
    }
    for (std::size_t row = 0; row < std::size(operatorFormulas); ++row) {
        Store(1, static_cast<int>(row), operatorFormulas[row], nullptr);
    }
    for (std::size_t row = 0; row < std::size(functionFormulas); ++row) {
        Store(2, static_cast<int>(row), functionFormulas[row], nullptr);
    }
    Store(3, 1, "A3+1", nullptr);
    Store(3, 0, "D1*2", nullptr);   // forward: computed before D1 here
    Store(3, 2, "D1+B0", nullptr);  // the chain in grid order
    Store(3, 3, "-1&6", nullptr);   // the bitwise function refuses a negative operand
    RecalculateCells();
}

std::string RunShell(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            output.append(buffer, n);
        }
        pclose(pipe);
    }
    return output;
}

bool HaveSsconvert() { return !RunShell("command -v ssconvert").empty(); }

// The fields of the CSV that ssconvert wrote, record by record.
CsvTexts ReadBack(const fs::path& xlsx, const fs::path& csv, bool recalc) {
    const std::string command = std::string("ssconvert ") + (recalc ? "--recalc " : "") + "'" +
                                xlsx.string() + "' '" + csv.string() + "'";
    EXPECT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
    std::ifstream in(csv, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    CsvTable table;
    CsvFault fault;
    EXPECT_TRUE(ReadCsv(text, table, fault));
    return FieldTexts(table);
}

std::string FieldAt(const CsvTexts& fields, int column, int row) {
    if (static_cast<std::size_t>(row) >= fields.size() ||
        static_cast<std::size_t>(column) >= fields[row].size()) {
        return {};
    }
    return fields[row][column];
}

// One unit of the last digit of a shown number text (1.5E+003: 100).
double LastDigit(const std::string& shown) {
    const std::size_t e = shown.find('E');
    const std::string mantissa = shown.substr(0, e);
    const std::size_t point = mantissa.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
    const int exponent = e == std::string::npos ? 0 : std::atoi(shown.c_str() + e + 1);
    return std::pow(10.0, exponent - decimals);
}

bool ReadsAs(const std::string& text, double& value) {
    return !text.empty() && std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc();
}

class XlsxJudge : public ::testing::Test {
protected:
    fs::path root;
    // Every judged test needs Gnumeric's ssconvert; CI must never skip them.
    void SetUp() override {
        if (!HaveSsconvert()) {
            const char* ci = std::getenv("CI");
            if (ci != nullptr && std::string(ci) == "true") {
                FAIL()
                    << "ssconvert (Debian package gnumeric) is missing, and CI needs the spreadsheet judge";
            }
            GTEST_SKIP() << "ssconvert (Debian package gnumeric) is not installed: the xlsx judge is skipped";
        }
        ResetSheetState();
        char pattern[] = "/tmp/xlsx_judge_XXXXXX";
        root = mkdtemp(pattern);
    }
    void TearDown() override {
        ResetSheetState();
        if (!root.empty()) {
            fs::remove_all(root);
        }
    }
    std::string Path(const char* name) const { return (root / name).string(); }
};

std::string ModeName(AngleMode mode) {
    return mode == AngleMode::Degree ? "Grad" : mode == AngleMode::Grad ? "Neugrad" : "Radiant";
}

TEST_F(XlsxJudge, GnumericComputesEveryFormulaAsShownHere) {
    for (const AngleMode mode : {AngleMode::Radian, AngleMode::Degree, AngleMode::Grad}) {
        SCOPED_TRACE(ModeName(mode));
        BuildSheet(mode);
        const int last = LastUsedIndex();
        ASSERT_EQ(WriteSheetHostFile(Path("JUDGE.TAB"), 0, last), SheetFileResult::Done);
        const std::vector<std::string> names = {"export", Path("JUDGE.TAB"), "--xlsx", Path("judge.xlsx")};
        const std::vector<std::string_view> args(names.begin(), names.end());
        std::string out;
        std::string err;
        ASSERT_EQ(RunTabconv({args.data(), args.size()}, out, err), 0) << err;
        const std::string prefix = "tabconv: " + Path("judge.xlsx") + ": ";
        EXPECT_EQ(err, prefix + "D0: dort 16 statt 0\n" + prefix +
                           "D0 nennt D1, das erst danach berechnet wird\n" + prefix +
                           "D3: dort ein Fehler (bitweise Verknüpfung mit negativem Operanden), hier 6\n");
        ResetSheet();
        ASSERT_EQ(ReadSheetHostFile(Path("JUDGE.TAB")), SheetFileResult::Done);

        const CsvTexts computed = ReadBack(root / "judge.xlsx", root / "computed.csv", true);
        const CsvTexts stored = ReadBack(root / "judge.xlsx", root / "stored.csv", false);
        int compared = 0;
        for (int index = 0; index < cellCount; ++index) {
            const CellRef ref = RefOfIndex(index);
            const std::string here = Shown(ref.column, ref.row);
            double value = 0;
            if (CellAt(index) == nullptr || !ReadsAs(here, value)) {
                continue;
            }
            const std::string name = CellName(ref.column, ref.row) + " " +
                                     (CellAt(index)->formula != nullptr ? CellAt(index)->formula : "");
            double there = 0;
            ASSERT_TRUE(ReadsAs(FieldAt(stored, ref.column, ref.row), there)) << name;
            EXPECT_NEAR(there, value, LastDigit(here)) << name << " stored";
            const std::string recomputed = FieldAt(computed, ref.column, ref.row);
            if (name.starts_with("D0 ")) {
                EXPECT_EQ(recomputed, "16") << "the forward reference moves there";
                continue;
            }
            if (name.starts_with("D3 ")) {
                EXPECT_TRUE(recomputed.starts_with("#")) << recomputed;
                continue;
            }
            ASSERT_TRUE(ReadsAs(recomputed, there)) << name << ": " << recomputed;
            EXPECT_NEAR(there, value, LastDigit(here)) << name << " recomputed";
            ++compared;
        }
        EXPECT_EQ(compared, static_cast<int>(std::size(operands) + std::size(operatorFormulas) +
                                             std::size(functionFormulas)) +
                                2);
    }
}

// A text that another program would run arrives there as that text.
TEST_F(XlsxJudge, ProtectedTextsStayTextsInGnumeric) {
    ResetSheet();
    const char* texts[] = {"=B0+B1", "+49 711", "-A0", "@SUMME"};
    for (int row = 0; row < 4; ++row) {
        char display[numberTextCapacity] = {};
        std::strcpy(display, texts[row]);
        ASSERT_EQ(StoreCell(GridIndex(0, row), display, nullptr, CellKind::Text), Completion::Done);
        Store(1, row, nullptr, "450");
    }
    ASSERT_EQ(WriteSheetHostFile(Path("TEXTE.TAB"), 0, 3 * sheetRows + 3), SheetFileResult::Done);
    const std::vector<std::string> names = {"export", Path("TEXTE.TAB")};
    const std::vector<std::string_view> args(names.begin(), names.end());
    std::string out;
    std::string err;
    ASSERT_EQ(RunTabconv({args.data(), args.size()}, out, err), 0);
    std::ofstream(root / "texte.csv", std::ios::binary) << out;
    const CsvTexts back = ReadBack(root / "texte.csv", root / "back.csv", true);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(FieldAt(back, 0, row), texts[row]);
    }
}

// A formula the other spreadsheets cannot be given keeps its shown value, and a
// number stays a number there (Gnumeric's own file names each cell's value type:
// 40 a number, 60 a text).
TEST_F(XlsxJudge, AnUntranslatableFormulaIsWrittenAsItsNumber) {
    ResetSheet();
    Store(0, 0, nullptr, "5");
    Store(1, 0, "A0+777000777", nullptr);  // the number clashes with the translation's placeholders
    RecalculateCells();
    ASSERT_EQ(WriteSheetHostFile(Path("U.TAB"), 0, sheetRows), SheetFileResult::Done);
    const std::vector<std::string> names = {"export", Path("U.TAB"), "--xlsx", Path("u.xlsx")};
    const std::vector<std::string_view> args(names.begin(), names.end());
    std::string out;
    std::string err;
    ASSERT_EQ(RunTabconv({args.data(), args.size()}, out, err), 0) << err;
    EXPECT_NE(err.find("B0: Formel nicht übersetzbar; nur ihr Wert geschrieben"), std::string::npos) << err;
    const std::string cells =
        RunShell("ssconvert '" + Path("u.xlsx") + "' '" + Path("u.gnumeric") + "' >/dev/null; zcat '" +
                 Path("u.gnumeric") + "' | grep 'Row=\"0\" Col=\"1\"'");
    EXPECT_NE(cells.find("ValueType=\"40\">777000000<"), std::string::npos) << cells;
}

}  // namespace
