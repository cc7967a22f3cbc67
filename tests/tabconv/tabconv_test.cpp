// The converter end to end through its entry: export byte for byte, import of CSV
// with every kind of field, each refusal with its message and nothing written, the
// round trip, the recalculation of a file, and the command line.
#include "tabconv/tabconv.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "formula/recalculation.h"
#include "platform/cp437.h"
#include "platform/program_info.h"
#include "sheet/sheet.h"
#include "sheet_file/sheet_file.h"
#include "tests/support/sheet_cells.h"
#include "tests/support/sheet_state.h"

namespace fs = std::filesystem;

namespace {

// What one run of the converter leaves: the exit status and the two output texts. The tests expect
// 0 for success, 1 for a refused job and 2 for a wrong command line. Notices about a successful
// run also arrive in err, so a filled err does not mean failure.
struct Outcome {
    int status = 0;
    std::string out;
    std::string err;
};

Outcome Tabconv(std::vector<std::string> args) {
    // The views point into args, which is taken by value and therefore lives until the run is
    // over. The converter runs inside the test process, so the tests load a written file afresh
    // before they look at its cells.
    const std::vector<std::string_view> views(args.begin(), args.end());
    Outcome run;
    run.status = RunTabconv(views, run.out, run.err);
    return run;
}

using CellImage = std::tuple<int, CellKind, std::string, std::string>;

// Every cell of the sheet: slot, kind, display text (UTF-8) and formula.
std::vector<CellImage> Cells() {
    // The cells come in slot order, and slots run down column A before column B, so lists to
    // compare with must be sorted the same way. A cell without a formula gets an empty string
    // there, and empty slots are left out altogether, which keeps an empty text distinct from no
    // cell.
    std::vector<CellImage> cells;
    for (int index = 0; index < cellCount; ++index) {
        if (const Cell* cell = CellAt(index)) {
            cells.emplace_back(index, cell->kind, Cp437ToUtf8(cell->display),
                               cell->formula != nullptr ? cell->formula : "");
        }
    }
    return cells;
}

// Gives each test a scratch directory of its own and the start-up sheet before and after it. The
// usual path is to put cells and save them, or to write a CSV, then run the converter on the files
// and load the result back for checking.
class TabconvTest : public ::testing::Test {
protected:
    fs::path root;

    void SetUp() override {
        ResetSheetState();
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // array and not a string literal.
        char pattern[] = "/tmp/tabconv_XXXXXX";
        root = mkdtemp(pattern);
    }
    void TearDown() override {
        ResetSheetState();
        fs::remove_all(root);
    }

    std::string Path(const char* name) const { return (root / name).string(); }
    void WriteFile(const char* name, std::string_view bytes) const {
        // The stream is a temporary that is closed at the end of this statement, so the bytes are
        // on file before the converter opens it.
        std::ofstream(root / name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::string FileBytes(const char* name) const {
        std::ifstream in(root / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Writes the slots from 0 to the last used one. An ASSERT that fails in this helper or in Load
    // ends only the helper; the test itself is marked failed but runs on.
    void SaveAs(const char* name) const {
        const int last = LastUsedIndex();
        ASSERT_EQ(WriteSheetHostFile(Path(name), 0, last), SheetFileResult::Done);
    }
    void Load(const char* name) const {
        // The reset comes first so that nothing checked afterwards can stem from the sheet that
        // was in memory: cells, width and angle mode have to come from the file or are the
        // start-up ones.
        ResetSheet();
        ASSERT_EQ(ReadSheetHostFile(Path(name)), SheetFileResult::Done);
    }
};

// Texts with a comma, quotes and an umlaut, numbers, formulas, an empty cell and
// right-aligned texts whose blanks do not reach the CSV.
void PutPriceList() {
    // The alignment has to be set before the entries, because each is aligned as it is stored. The
    // formulas' display texts are given by hand and not computed here: 3 * 2.5 is 7.5 and 3 - 0.35
    // is 2.65.
    sheet.alignment = Alignment::Right;
    PutEntry("A0", CellKind::Text, "Artikel");
    PutEntry("B0", CellKind::Text, "Menge");
    PutEntry("C0", CellKind::Text, "Preis");
    PutEntry("A1", CellKind::Text, Utf8ToCp437("Öl, fein"));
    PutEntry("B1", CellKind::Value, "3");
    PutEntry("C1", CellKind::Value, "2.5");
    PutEntry("D1", CellKind::Formula, "7.5", "B1*C1");
    PutEntry("A2", CellKind::Text, "Sagt \"ja\"");
    PutEntry("C2", CellKind::Value, "-0.35");
    PutEntry("D2", CellKind::Formula, "2.65", "B1+C2");
    PutEntry("A3", CellKind::Text, "12");
    PutEntry("B3", CellKind::Text, "=A0+A1");
}

TEST_F(TabconvTest, ExportWritesTheUsedBlockByteForByte) {
    PutPriceList();
    ASSERT_EQ(std::string(CellAt(CellIndex("B1"))->display), "         3");  // aligned in the sheet
    SaveAs("PREISE.TAB");

    // The used block is A0 to D3, and each record has its four fields even where cells are empty;
    // the first line ends in a comma because D0 holds nothing.
    const Outcome values = Tabconv({"export", Path("PREISE.TAB")});
    EXPECT_EQ(values.status, 0);
    EXPECT_EQ(values.err, "");
    EXPECT_EQ(values.out,
              "Artikel,Menge,Preis,\r\n"
              "\"Öl, fein\",3,2.5,7.5\r\n"
              "\"Sagt \"\"ja\"\"\",,-0.35,2.65\r\n"
              "12,'=A0+A1,,\r\n");  // no other program runs the text

    // With formulas the text 12 gets an apostrophe too, since this form is meant to be imported
    // again and a bare 12 would come back as a number. The plain export above leaves it bare.
    const Outcome formulas = Tabconv({"export", Path("PREISE.TAB"), "--formulas"});
    EXPECT_EQ(formulas.status, 0);
    EXPECT_EQ(formulas.out,
              "Artikel,Menge,Preis,\r\n"
              "\"Öl, fein\",3,2.5,=B1*C1\r\n"
              "\"Sagt \"\"ja\"\"\",,-0.35,=B1+C2\r\n"
              "'12,'=A0+A1,,\r\n");
}

TEST_F(TabconvTest, ExportOfAnEmptySheetIsEmptyAndMissingFilesAreNamed) {
    SaveAs("LEER.TAB");
    // No used cell means no record at all, not even a line end.
    EXPECT_EQ(Tabconv({"export", Path("LEER.TAB")}).out, "");
    const Outcome missing = Tabconv({"export", Path("FEHLT.TAB")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "tabconv: " + Path("FEHLT.TAB") + ": Datei existiert nicht\n");
    // Behind "--" a name that looks like an option is a name.
    const Outcome named = Tabconv({"export", "--", "-h"});
    EXPECT_EQ(named.status, 1);
    EXPECT_EQ(named.err, "tabconv: -h: Datei existiert nicht\n");
    WriteFile("FREMD.TAB", "no sheet at all");
    EXPECT_EQ(Tabconv({"export", Path("FREMD.TAB")}).err,
              "tabconv: " + Path("FREMD.TAB") + ": Es ist keine Datei von RINDO!\n");
}

TEST_F(TabconvTest, ImportTakesQuotesCommasLineBreaksTabsUmlautsAndEmptyFields) {
    // The first three bytes are the UTF-8 byte order mark, which must not end up in A0. A line
    // break or a tab inside a field becomes one blank, because a cell holds a single line. The
    // equals sign makes a formula and is dropped while the blanks behind it stay, and B3 shows
    // 12.5 * 2 = 25. The apostrophe marks a text and is dropped as well, so 007 keeps its zeros.
    WriteFile("in.csv",
              "\xEF\xBB\xBF"
              "Name,Betrag,Notiz\r\n"
              "\"Müller, Hans\",12.5,\"Zeile eins\r\nZeile zwei\"\r\n"
              "Größe,,\"sagt \"\"hallo\"\"\tdann\"\r\n"
              ",= B1 * 2,'007\r\n");
    const Outcome run = Tabconv({"import", Path("in.csv"), Path("NEU.TAB")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    Load("NEU.TAB");
    EXPECT_EQ(sheet.cellWidth, 21);  // "Zeile eins Zeile zwei"
    EXPECT_EQ(sheet.usedColumns, 3);
    EXPECT_EQ(sheet.usedRows, 4);
    // Listed in slot order, down each column. A3 and B2 are missing because an empty field makes
    // no cell.
    const std::vector<CellImage> expected = {
        {CellIndex("A0"), CellKind::Text, "Name", ""},
        {CellIndex("A1"), CellKind::Text, "Müller, Hans", ""},
        {CellIndex("A2"), CellKind::Text, "Größe", ""},
        {CellIndex("B0"), CellKind::Text, "Betrag", ""},
        {CellIndex("B1"), CellKind::Value, "12.5", ""},
        {CellIndex("B3"), CellKind::Formula, "25", " B1 * 2"},
        {CellIndex("C0"), CellKind::Text, "Notiz", ""},
        {CellIndex("C1"), CellKind::Text, "Zeile eins Zeile zwei", ""},
        {CellIndex("C2"), CellKind::Text, "sagt \"hallo\" dann", ""},
        {CellIndex("C3"), CellKind::Text, "007", ""},
    };
    EXPECT_EQ(Cells(), expected);
}

TEST_F(TabconvTest, ImportFitsNumbersAsTypedEntriesAndChoosesTheWidth) {
    // The first literal is ten characters long. At width 5 it is rounded to 3.142, and at the
    // width of 10 chosen below it is kept whole.
    WriteFile("zahlen.csv", "3.14159265,-2.5,1E+3,abc\r\n");
    ASSERT_EQ(Tabconv({"import", Path("zahlen.csv"), Path("SCHMAL.TAB"), "--width", "5"}).status, 0);
    Load("SCHMAL.TAB");
    EXPECT_EQ(sheet.cellWidth, 5);
    EXPECT_EQ(Display("A0"), "3.142");
    EXPECT_EQ(Display("B0"), "-2.5");
    EXPECT_EQ(Display("C0"), "1E+3");  // as written: it fits
    EXPECT_EQ(CellAt(CellIndex("C0"))->kind, CellKind::Value);
    EXPECT_EQ(CellAt(CellIndex("D0"))->kind, CellKind::Text);

    ASSERT_EQ(Tabconv({"import", Path("zahlen.csv"), Path("BREIT.TAB")}).status, 0);
    Load("BREIT.TAB");
    EXPECT_EQ(sheet.cellWidth, 10);  // no text is longer than the least width
    EXPECT_EQ(Display("A0"), "3.14159265");
}

// A field is a value cell only when the whole field is one number literal under
// the dialect; everything else stays a text, whole.
TEST_F(TabconvTest, AFieldIsANumberOnlyWhenItIsOneNumberLiteral) {
    struct Case {
        std::string field;  // the second field of a two-field line
        std::vector<std::string> options;
        CellKind kind;
        std::string display;
    };
    // Dates, phone numbers and sums begin like numbers but are not one literal, so they stay
    // texts. A thousands mark counts only when it is named and stands before groups of three
    // digits: 1.250,50 becomes 1250.50, while 12.50,5 stays a text because its group has two. A
    // plus sign is dropped, a trailing zero is kept and the exponent letter becomes a capital.
    const Case cases[] = {
        {"2024-03-01", {}, CellKind::Text, "2024-03-01"},
        {"01.03.2024", {}, CellKind::Text, "01.03.2024"},
        {"0711-123456", {}, CellKind::Text, "0711-123456"},
        {"978-3-16-148410-0", {}, CellKind::Text, "978-3-16-148410-0"},
        {"10-20", {}, CellKind::Text, "10-20"},
        {"1+2", {}, CellKind::Text, "1+2"},
        {"1.234.567", {}, CellKind::Text, "1.234.567"},
        {"12 Stück", {}, CellKind::Text, "12 Stück"},
        {"1,5", {"--separator", ";"}, CellKind::Text, "1,5"},
        {"  42  ", {}, CellKind::Value, "42"},
        {"-0.25", {}, CellKind::Value, "-0.25"},
        {"+5", {}, CellKind::Value, "5"},
        {"1.50", {}, CellKind::Value, "1.50"},
        {"2.5e-3", {}, CellKind::Value, "2.5E-3"},
        {"1250,5", {"--separator", ";", "--decimal-comma"}, CellKind::Value, "1250.5"},
        {"-0,25", {"--separator", "tab", "--decimal-comma"}, CellKind::Value, "-0.25"},
        {"1.250,50", {"--separator", ";", "--decimal-comma"}, CellKind::Text, "1.250,50"},
        {"1.250,50", {"--separator", ";", "--decimal-comma", "--thousands", "."}, CellKind::Value, "1250.50"},
        {"12.50,5", {"--separator", ";", "--decimal-comma", "--thousands", "."}, CellKind::Text, "12.50,5"},
        {"1,234.5", {"--separator", ";", "--thousands", ","}, CellKind::Value, "1234.5"},
        {"1.5", {"--separator", ";", "--decimal-comma"}, CellKind::Text, "1.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Options here are either empty or start with --separator and its value, and this line
        // relies on that order: it reads the value from position 1 and takes anything but a comma
        // or a semicolon for the tab.
        const std::string separator = c.options.empty() || c.options[1] == "," ? ","
                                      : c.options[1] == ";"                    ? ";"
                                                                               : "\t";
        WriteFile("in.csv", "x" + separator + c.field + "\r\n");
        // The cases all write the same sheet, so --force is needed from the second one on. Width
        // 20 leaves room for the longest field, the 17 characters of the 978 number, so no case is
        // refused or fitted because of the width.
        std::vector<std::string> args = {"import",  Path("in.csv"), Path("NEU.TAB"),
                                         "--force", "--width",      "20"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Outcome run = Tabconv(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        Load("NEU.TAB");
        ASSERT_NE(CellAt(CellIndex("B0")), nullptr);
        EXPECT_EQ(CellAt(CellIndex("B0"))->kind, c.kind);
        EXPECT_EQ(Cp437ToUtf8(Display("B0")), c.display);
    }
}

// A literal too wide for the cell is fitted as a typed number is, and the import
// says so; the separator of a German file is found, or the choice is refused.
TEST_F(TabconvTest, FittedNumbersAndGuessedSeparatorsAreNamed) {
    // At six characters 123456.789 keeps no decimals and is rounded up to 123457. The import still
    // succeeds and only reports the change, since digits were lost.
    WriteFile("lang.csv", "123456.789,x\r\n");
    const Outcome fitted = Tabconv({"import", Path("lang.csv"), Path("NEU.TAB"), "--width", "6"});
    ASSERT_EQ(fitted.status, 0);
    EXPECT_EQ(fitted.err, "tabconv: " + Path("lang.csv") +
                              ": Zeile 1, Feld 1: Zahl 123456.789 als 123457 gespeichert "
                              "(Zellbreite 6)\n");

    // No separator is named here: the semicolon is found, and --decimal-comma turns 1250,5 into
    // 1250.5. The sum is 1250.5 + 80 = 1330.5.
    WriteFile("de.csv", "Miete;1250,5\r\nStrom;80\r\nSumme;=B0+B1\r\n");
    const Outcome guessed = Tabconv({"import", Path("de.csv"), Path("DE.TAB"), "--decimal-comma"});
    ASSERT_EQ(guessed.status, 0) << guessed.err;
    Load("DE.TAB");
    EXPECT_EQ(Display("B2"), "1330.5");
    // The tab splits both lines into three fields and the comma occurs in the first line only, so
    // the tab is chosen and "b,c" stays one field.
    WriteFile("tab.csv", "a\tb,c\tc\r\n1\t2\t3\r\n");
    ASSERT_EQ(Tabconv({"import", Path("tab.csv"), Path("TAB.TAB")}).status, 0);
    Load("TAB.TAB");
    EXPECT_EQ(Display("B0"), "b,c");

    // One line gives no ground to decide: both the semicolon and the comma split it into two
    // fields. The import asks for the option and writes no sheet.
    WriteFile("unklar.csv", "Miete;1250,5\r\n");
    const Outcome unsure = Tabconv({"import", Path("unklar.csv"), Path("UNKLAR.TAB")});
    EXPECT_EQ(unsure.status, 1);
    EXPECT_EQ(unsure.err, "tabconv: " + Path("unklar.csv") +
                              ": Trennzeichen unklar: ';' oder ','? --separator wählen; " +
                              Path("UNKLAR.TAB") + " nicht geschrieben\n");
    EXPECT_FALSE(fs::exists(root / "UNKLAR.TAB"));
}

// Formulas get the values of the cells they name, whatever their order; one
// without a value is kept blank and listed with --keep-errors.
TEST_F(TabconvTest, FormulasAreSettledOrKeptBlankAndListed) {
    // Each formula names the cell to its right, so going through the fields once from left to
    // right would not settle them. The values follow from the end of the chain: D0 is 1, C0 is 2,
    // B0 is 3 and A0 is 4.
    WriteFile("kette.csv", "=B0+1,=C0+1,=D0+1,1\r\n");
    ASSERT_EQ(Tabconv({"import", Path("kette.csv"), Path("KETTE.TAB")}).status, 0);
    Load("KETTE.TAB");
    EXPECT_EQ(Display("A0"), "4");
    EXPECT_EQ(Display("B0"), "3");

    // A1 fails only because B0 has no value to show, and it gets a message of its own. B1 does not
    // depend on either and is computed as usual, so one failing formula does not hold up the rest.
    WriteFile("fehler.csv", "1,=A0/0\r\n=B0+1,=SQR(4)\r\n");
    const Outcome kept = Tabconv({"import", Path("fehler.csv"), Path("FEHLER.TAB"), "--keep-errors"});
    ASSERT_EQ(kept.status, 0);
    const std::string csv = "tabconv: " + Path("fehler.csv") + ": ";
    EXPECT_EQ(kept.err,
              csv + "Zeile 1, Feld 2 (B0): Formel =A0/0 ohne Wert: Dividiert durch 0!; leer gespeichert\n" +
                  csv +
                  "Zeile 2, Feld 1 (A1): Formel =B0+1 ohne Wert: nennt B0, das keine Zahl zeigt; "
                  "leer gespeichert\n");
    Load("FEHLER.TAB");
    EXPECT_EQ(CellAt(CellIndex("B0"))->kind, CellKind::Formula);
    EXPECT_EQ(Display("B0"), "");
    EXPECT_EQ(Display("B1"), "2");
}

// Every export marks a text that another program would run or read as a number.
TEST_F(TabconvTest, ExportsProtectTextsOtherProgramsWouldRun) {
    PutEntry("A0", CellKind::Text, "=B1+B2");
    PutEntry("A1", CellKind::Text, "+49 711");
    PutEntry("A2", CellKind::Text, "-");
    PutEntry("A3", CellKind::Text, "@home");
    PutEntry("A4", CellKind::Text, "-5");  // a number: nothing to protect in the values
    PutEntry("B0", CellKind::Value, "1250.5");
    SaveAs("TEXTE.TAB");
    // A lone minus and +49 711 are no numbers but start with a sign, so they get the apostrophe;
    // -5 is a number and stays bare. Lines with nothing in column B still end in the separator.
    EXPECT_EQ(Tabconv({"export", Path("TEXTE.TAB")}).out,
              "'=B1+B2,1250.5\r\n'+49 711,\r\n'-,\r\n'@home,\r\n-5,\r\n");
    // The decimal comma also changes the separator to a semicolon, so that 1250,5 needs no quotes.
    EXPECT_EQ(Tabconv({"export", Path("TEXTE.TAB"), "--decimal-comma"}).out,
              "'=B1+B2;1250,5\r\n'+49 711;\r\n'-;\r\n'@home;\r\n-5;\r\n");
    // In the formula export -5 is marked as well, because the cell is a text and an import would
    // otherwise turn it into a value.
    EXPECT_EQ(Tabconv({"export", Path("TEXTE.TAB"), "--formulas", "--separator", "tab"}).out,
              "'=B1+B2\t1250.5\r\n'+49 711\t\r\n'-\t\r\n'@home\t\r\n'-5\t\r\n");
}

// The new sheet gets the name the spreadsheet looks for; one it cannot reach is
// refused.
TEST_F(TabconvTest, SheetNamesFollowTheSpreadsheetsRules) {
    WriteFile("in.csv", "neu\r\n");
    const Outcome named = Tabconv({"import", Path("in.csv"), Path("budget")});
    // The name is put in capitals and gets .TAB when it has no extension. Since the file is then
    // not called what was asked for, the run names the real one in err and still counts as a
    // success.
    ASSERT_EQ(named.status, 0);
    EXPECT_EQ(named.err, "tabconv: " + Path("budget") + " als " + Path("BUDGET.TAB") + " geschrieben\n");
    EXPECT_TRUE(fs::exists(root / "BUDGET.TAB"));
    // An entry of another case is the one the spreadsheet finds: it counts as existing.
    const Outcome again = Tabconv({"import", Path("in.csv"), Path("Budget.Tab")});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err,
              "tabconv: " + Path("BUDGET.TAB") + ": Datei existiert schon (--force ersetzt sie)\n");
    // Names the file prompt of the spreadsheet refuses: a blank, more than 8
    // characters before the point or 3 after it, a wildcard, nothing before the point.
    for (const char* name :
         {"mein budget.tab", "langername1.tab", "x.abcd", "st*r.tab", ".tab", "123456789"}) {
        SCOPED_TRACE(name);
        const Outcome refused = Tabconv({"import", Path("in.csv"), Path(name)});
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err, "tabconv: " + Path(name) +
                                   ": Name, den RINDO nicht öffnen kann (bis 8 Zeichen, ein Punkt und bis 3 "
                                   "Zeichen; erlaubt: A-Z 0-9 ! # & % $ + - @ _)\n");
    }
    // Only in.csv and BUDGET.TAB are there, so neither the refused names nor the second import
    // left a file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 2);
    // At the limits the name is taken.
    EXPECT_EQ(Tabconv({"import", Path("in.csv"), Path("12345678.abc")}).status, 0);
    EXPECT_TRUE(fs::exists(root / "12345678.ABC"));
}

// Each refusal names the line and field, and no sheet file appears.
TEST_F(TabconvTest, RefusalsNameTheirPlaceAndWriteNothing) {
    // One row more than the 126 a sheet takes. Each row has to hold something, because empty ones
    // beyond the grid are accepted.
    std::string manyRows;
    for (int row = 0; row < 127; ++row) {
        manyRows += "x\r\n";
    }
    struct Case {
        std::string csv;
        std::vector<std::string> options;
        std::string message;  // after "tabconv: in.csv, "
    };
    // clang-format off
    const Case cases[] = {
        {manyRows, {}, "Zeile 127, Feld 1: mehr als 126 Reihen (127)"},
        {std::string(126, ',') + "x\r\n", {}, "Zeile 1, Feld 127: mehr als 126 Spalten (127)"},
        {"a,b\r\n1," + std::string(77, '1') + "\r\n", {}, "Zeile 2, Feld 2: Feld länger als 76 Zeichen"},
        {"=" + std::string(77, '1') + "\r\n", {}, "Zeile 1, Feld 1: Feld länger als 76 Zeichen"},
        {"abcdef\r\n", {"--width", "5"}, "Zeile 1, Feld 1: Text länger als die Zellbreite 5"},
        {"ok\r\n\"x\ny\"," + std::string(72, 'a') + "\r\n", {}, "Zeile 3, Feld 2: Text länger als die Zellbreite 71"},
        {"1,=A0**2\r\n", {}, "Zeile 1, Feld 2: Formel abgelehnt: Syntax-Fehler!"},
        {"=SUM(A1:A3)\r\n", {}, "Zeile 1, Feld 1: Formel abgelehnt: Bereiche (A1:A3) gibt es in der Formelsprache nicht"},
        {"=(&A0)\r\n", {}, "Zeile 1, Feld 1: Formel abgelehnt: bitweiser Operator (& | !) ohne Zahl davor"},
        {"=\r\n", {}, "Zeile 1, Feld 1: Formel ohne Text"},
        {"1E999\r\n", {}, "Zeile 1, Feld 1: Zahl abgelehnt: Gleitkomma-Fehler"},
        {"x\r\n1,12345678901234\r\n", {"--width", "3"}, "Zeile 2, Feld 2: Zahl paßt nicht in die Zellbreite!"},
        {"a,\"b\r\n", {}, "Zeile 1, Feld 2: Anführungszeichen nicht geschlossen"},
        {"a,b\"c\r\n", {}, "Zeile 1, Feld 2: Anführungszeichen in einem Feld ohne Anführungszeichen"},
        {"a;b\r\nPreis;in €\r\n", {}, "Zeile 2, Feld 2: Zeichen „€“, das Codepage 437 nicht hat"},
        {"\xC3(\r\n", {}, "Zeile 1, Feld 1: kein UTF-8"},
        {"=SUM(B2)+1\r\n", {}, "Zeile 1, Feld 1: Formel abgelehnt: die Funktion SUM gibt es in der Formelsprache nicht"},
        {"=$B$2*2\r\n", {}, "Zeile 1, Feld 1: Formel abgelehnt: absolute Bezüge ($) gibt es in der Formelsprache nicht"},
        {"1,=1/0\r\n", {}, "Zeile 1, Feld 2: Formel =1/0 ohne Wert: Dividiert durch 0!"},
        {"=FAC(200)\r\n", {}, "Zeile 1, Feld 1: Formel =FAC(200) ohne Wert: Außerhalb des Wertsbereichs!"},
        {"=SQR(-1)\r\n=LN(0)\r\n", {}, "Zeile 1, Feld 1: Formel =SQR(-1) ohne Wert: Quadrat-Wurzel-Fehler!"},
        {"1\r\n=LN(0)\r\n", {}, "Zeile 2, Feld 1: Formel =LN(0) ohne Wert: Logorithmus Fehler!"},
        {"=B0+1,=A0*2\r\n", {}, "Zeile 1, Feld 1: Formel =B0+1 ohne Wert: hängt von sich selbst ab"},
        {"x,=A0+1\r\n", {}, "Zeile 1, Feld 2: Formel =A0+1 ohne Wert: nennt A0, das keine Zahl zeigt"},
        {"=C5+1\r\n", {}, "Zeile 1, Feld 1: Formel =C5+1 ohne Wert: nennt die leere Zelle C5"},
        {"\"a\nb\",1\r\nx,y, = C5 + 1\r\n", {}, "Zeile 3, Feld 3: Formel = C5 + 1 ohne Wert: nennt die leere Zelle C5"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        WriteFile("in.csv", c.csv);
        // There is no --force: a case that wrote the sheet by mistake would fail its own check
        // below and also make the next ones stop at the existing file.
        std::vector<std::string> args = {"import", Path("in.csv"), Path("NEU.TAB")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Outcome run = Tabconv(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "tabconv: " + Path("in.csv") + ", " + c.message + "; " + Path("NEU.TAB") +
                               " nicht geschrieben\n");
        EXPECT_FALSE(fs::exists(root / "NEU.TAB"));
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(TabconvTest, EmptyFieldsBeyondTheGridAreNoRefusal) {
    // The text has 131 fields in its first line and 131 lines, both over the limit of 126, but
    // only the first field holds anything. Limits apply to content, so a CSV padded with
    // separators and empty lines gives a sheet of one cell.
    std::string csv = "a" + std::string(130, ',') + "\r\n";
    for (int row = 0; row < 130; ++row) {
        csv += "\r\n";
    }
    WriteFile("in.csv", csv);
    ASSERT_EQ(Tabconv({"import", Path("in.csv"), Path("NEU.TAB")}).status, 0);
    Load("NEU.TAB");
    EXPECT_EQ(sheet.usedColumns, 1);
    EXPECT_EQ(sheet.usedRows, 1);
}

TEST_F(TabconvTest, AnExistingSheetIsReplacedOnlyWithForce) {
    WriteFile("in.csv", "neu\r\n");
    // The old file is not even a sheet: it is the existing name that stops the import, not what
    // the file holds.
    WriteFile("ALT.TAB", "old bytes");
    const Outcome refused = Tabconv({"import", Path("in.csv"), Path("ALT.TAB")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "tabconv: " + Path("ALT.TAB") + ": Datei existiert schon (--force ersetzt sie)\n");
    EXPECT_EQ(FileBytes("ALT.TAB"), "old bytes");

    ASSERT_EQ(Tabconv({"import", Path("in.csv"), Path("ALT.TAB"), "--force"}).status, 0);
    Load("ALT.TAB");
    EXPECT_EQ(Display("A0"), "neu");
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 2);  // no temporary left
}

// A sheet exported with its formulas and imported again at its width holds the
// same cells, also texts that read like numbers or formulas.
TEST_F(TabconvTest, RoundTripKeepsEveryCell) {
    // The width has to be set before the cells are put, since entries are fitted and aligned to
    // it. PutPriceList also sets the right alignment that the later entries get.
    sheet.cellWidth = 12;
    PutPriceList();
    PutEntry("A4", CellKind::Text, "'zitiert");
    PutEntry("B4", CellKind::Text, "");  // typed blanks leave an empty text
    PutEntry("A5", CellKind::Value, "4");
    PutEntry("C5", CellKind::Formula, "0", "A5*2");
    PutEntry("B5", CellKind::Formula, "0", "C5+1");              // named before it is computed
    PutEntry("D5", CellKind::Formula, "0", " sqr(a5) + 2*PI ");  // blanks as typed
    PutEntry("E6", CellKind::Value, "1.50000E+020");             // as typing 1.5E20 leaves it at width 12
    // B5 names C5, whose slot comes after its own, so the first pass can still meet the 0 put
    // there. The second pass sees C5 = 4 * 2 = 8 and gives B5 = 9.
    RecalculateCells();
    RecalculateCells();
    ASSERT_EQ(Display("B5"), std::string(11, ' ') + "9");
    SaveAs("ORIGINAL.TAB");
    // Taken before the import, because Load replaces the sheet in memory.
    const std::vector<CellImage> original = Cells();

    const Outcome exported = Tabconv({"export", Path("ORIGINAL.TAB"), "--formulas"});
    ASSERT_EQ(exported.status, 0);
    WriteFile("formeln.csv", exported.out);
    // Without the width the import would choose 10, as no text is longer, and the twelve
    // characters of E6 would have to be fitted again.
    const Outcome imported = Tabconv({"import", Path("formeln.csv"), Path("KOPIE.TAB"), "--width", "12"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    Load("KOPIE.TAB");
    // The comparison includes the blanks of the alignment, so the loaded cells are aligned again
    // slot by slot before it.
    sheet.alignment = Alignment::Right;
    for (int index = 0; index < cellCount; ++index) {
        ApplyAlignment(index, AlignScope::OneCell);  // the CSV carries no alignment
    }
    EXPECT_EQ(Cells(), original);
}

// One pass as the spreadsheet's, in the file's angle mode; the settings stay.
TEST_F(TabconvTest, RecalcComputesOnceInTheFilesAngleMode) {
    // The mode shows in the result: the sine of 30 is about -0.988 in radians and would be 0.5 in
    // degrees. C0 lies behind B0 in slot order, so one pass is enough to double the new value.
    sheet.angleMode = AngleMode::Radian;
    PutEntry("A0", CellKind::Value, "30");
    PutEntry("B0", CellKind::Formula, "0", "SIN(A0)");
    PutEntry("C0", CellKind::Formula, "0", "B0*2");
    SaveAs("WINKEL.TAB");
    const Outcome run = Tabconv({"recalc", Path("WINKEL.TAB")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    // The sheet is read back from the file, which proves that recalc stored its results there and
    // not only in memory.
    Load("WINKEL.TAB");
    EXPECT_EQ(sheet.angleMode, AngleMode::Radian);
    EXPECT_EQ(Display("B0"), "-0.9880316");
    EXPECT_EQ(Display("C0"), "-1.9760632");
}

TEST_F(TabconvTest, RecalcLeavesADamagedSheetAlone) {
    PutEntry("A0", CellKind::Value, "1");
    PutEntry("A1", CellKind::Formula, "0", "A0+1");
    SaveAs("GANZ.TAB");
    const std::string whole = FileBytes("GANZ.TAB");
    // Only the end is cut off, so the file still passes as a sheet and fails while its cells are
    // loaded; the message differs from the one for a foreign file. Comparing the bytes afterwards
    // shows that the part that could be read was not written back.
    WriteFile("KAPUTT.TAB", whole.substr(0, whole.size() - 40));
    const Outcome run = Tabconv({"recalc", Path("KAPUTT.TAB")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tabconv: " + Path("KAPUTT.TAB") + ": Laden untergebrochen wegen Ladenfehler!\n");
    EXPECT_EQ(FileBytes("KAPUTT.TAB"), whole.substr(0, whole.size() - 40));
}

TEST(TabconvCommandLine, HelpVersionAndWrongArguments) {
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        const Outcome help = Tabconv({option});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_TRUE(help.out.starts_with("tabconv – Tabellendateien (.TAB)")) << help.out;
        EXPECT_NE(help.out.find("tabconv import DATEI.csv TABELLE.TAB [--width N] [--force]"),
                  std::string::npos);
    }
    EXPECT_EQ(Tabconv({"--version"}).out, std::string("tabconv ") + suiteVersion + "\n");
    const std::string usage = "Aufruf: tabconv export|import|recalc ... (tabconv --help zeigt mehr)\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // No file named here exists, yet the answer is status 2 and not a missing file: arguments are
    // checked before files are opened. An unknown option is named in the message, while one that
    // belongs to another command counts as wrong arguments. Width 2 is just under the lower limit,
    // and a missing value gets the same answer. The point is refused as thousands mark because it
    // is the decimal sign unless --decimal-comma is given.
    const Case cases[] = {
        {{}, "tabconv: Befehl fehlt\n" + usage},
        {{"convert", "a"}, "tabconv: unbekannter Befehl convert\n" + usage},
        {{"export"}, "tabconv: falsche Argumente für export\n" + usage},
        {{"export", "A.TAB", "--width", "12"}, "tabconv: falsche Argumente für export\n" + usage},
        {{"import", "a.csv", "A.TAB", "--formulas"}, "tabconv: falsche Argumente für import\n" + usage},
        {{"import", "a.csv", "A.TAB", "--width", "2"},
         "tabconv: --width braucht eine Zellbreite von 3 bis 71\n" + usage},
        {{"import", "a.csv", "A.TAB", "--width"},
         "tabconv: --width braucht eine Zellbreite von 3 bis 71\n" + usage},
        {{"recalc", "A.TAB", "--fast"}, "tabconv: unbekannte Option --fast\n" + usage},
        {{"import", "a.csv", "A.TAB", "--separator", "|"},
         "tabconv: --separator braucht , ; oder tab\n" + usage},
        {{"import", "a.csv", "A.TAB", "--thousands", "'"}, "tabconv: --thousands braucht . oder ,\n" + usage},
        {{"import", "a.csv", "A.TAB", "--thousands", "."},
         "tabconv: --thousands braucht ein anderes Zeichen als das Dezimalzeichen\n" + usage},
        {{"import", "a.csv", "A.TAB", "--xlsx", "a.xlsx"}, "tabconv: falsche Argumente für import\n" + usage},
        {{"export", "A.TAB", "--xlsx"}, "tabconv: --xlsx braucht einen Dateinamen\n" + usage},
        {{"export", "A.TAB", "--xlsx", "a.xlsx", "--formulas"},
         "tabconv: falsche Argumente für export\n" + usage},
        {{"export", "A.TAB", "--keep-errors"}, "tabconv: falsche Argumente für export\n" + usage},
        {{"recalc", "A.TAB", "--decimal-comma"}, "tabconv: falsche Argumente für recalc\n" + usage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        const Outcome run = Tabconv(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
