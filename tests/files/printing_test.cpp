// Printing: strip layout, the exact bytes of a printout, the stop, halt and pause
// keys, the printer test and the options editor.
#include "files/printing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/printer.h"
#include "sheet/sheet.h"
#include "tests/support/key_script.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/sheet_cells.h"
#include "tests/support/sheet_state.h"

namespace {

namespace fs = std::filesystem;

std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Scripted printer status: the values in turn (the last repeats), the ports asked,
// and keys that arrive together with a given status read.
struct StatusScript {
    std::vector<std::uint8_t> values;
    std::vector<int> portsAsked;
    int appendAtRead = -1;  // 1-based read count, -1 never
    std::vector<int> keysToAppend;
    // Taken during printing, because PrintSheet puts the old bottom row back before it returns and
    // a test could not see the status line afterwards. The two attributes below are caught at the
    // same moment.
    std::string rowAtFirstRead;
    std::vector<std::string> rowAtRead;  // the status row at every read
    int attrReturn = -1;
    int attrText = -1;
};
StatusScript statusScript;

// Replaces the whole script, as ScriptKeysAtRead does too, so the two cannot be combined: the
// later call wipes what the earlier one set, including the reads recorded so far.
void ScriptStatuses(std::vector<std::uint8_t> values) {
    statusScript = StatusScript{};
    statusScript.values = std::move(values);
}
void ScriptKeysAtRead(int read, std::vector<int> keys) {
    statusScript = StatusScript{};
    statusScript.appendAtRead = read;
    statusScript.keysToAppend = std::move(keys);
}

// Answers one status request and records what the screen showed at that moment. The port is stored
// first, so the size of the list is the 1-based number of this read.
std::uint8_t ScriptedStatus(int port) {
    statusScript.portsAsked.push_back(port);
    const std::size_t read = statusScript.portsAsked.size();
    statusScript.rowAtRead.push_back(GridRowUtf8(23));
    if (read == 1) {
        statusScript.rowAtFirstRead = GridRowUtf8(23);
        // Grid columns count from 0 and the status text starts at screen column 5, so column 4 is
        // the D of Drucken and column 16 the R of RETURN.
        statusScript.attrReturn = GetGridCell(16, 23).attr;
        statusScript.attrText = GetGridCell(4, 23).attr;
    }
    if (static_cast<int>(read) == statusScript.appendAtRead) {
        AppendTestKeys(statusScript.keysToAppend);
    }
    // No script means a ready printer. Without this exit the index below would be 0 - 1 in
    // unsigned arithmetic.
    if (statusScript.values.empty()) {
        return printerReadyStatus;
    }
    // With values {0x08, 0x08, 0x90} the reads 1 to 3 take them in turn, and read 4 gives min(4,
    // 3) - 1 = index 2, so 0x90 again.
    return statusScript.values[std::min(read, statusScript.values.size()) - 1];
}

// Installed as console.keyPressed to hide scripted keys from the poll between items, where a
// waiting key would halt the printout.
bool NoKeyWaiting() { return false; }

// Points PRN at a file in a temporary directory and puts the printer variables of the environment
// back afterwards. The file does not exist until something is printed, which the empty-sheet test
// relies on.
class PrintingTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        ResetSheetState();
        ResetPrintSettings();
        ResetPrinter();
        statusScript = StatusScript{};
        for (const char* name : {"PRN", "LPT1", "LPT2", "LPT3"}) {
            const char* value = std::getenv(name);
            // An unset variable is kept as nullopt, apart from one set to an empty text, so
            // TearDown can unset the first and write the second back.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        // mkdtemp writes the final name over the six X, so the pattern has to be a writable array.
        char pattern[] = "/tmp/printing_test_XXXXXX";
        dir_ = mkdtemp(pattern);
        output_ = dir_ / "out.prn";
        setenv("PRN", output_.c_str(), 1);
    }
    void TearDown() override {
        ResetPrinter();
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        fs::remove_all(dir_);
        ResetSheetState();
    }

    static void UseScriptedStatus() { printerStatusSource = ScriptedStatus; }
    static void Print(int startColumn, int startRow, int endColumn, int endRow) {
        PrintSheet(5, 24, 78, startColumn, startRow, endColumn, endRow);
    }
    // Binary mode keeps line ends and code page 437 bytes unchanged. A file that is not there also
    // gives an empty text, so tests that need the difference ask fs::exists.
    std::string Output() const {
        std::ifstream in(output_, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    fs::path dir_;
    fs::path output_;
};

// A field is the cell width plus its gap. For 200/3/1 the limit of 20 columns leaves so much room
// that the gap grows from 1 to 7, giving 3 + 7 = 10.
TEST(StripLayout, ColumnsAndFieldWidth) {
    struct Case {
        int lineWidth, cellWidth, spacing;
        int columns, fieldWidth;
    } cases[] = {
        {80, 10, 2, 6, 13},                          // 71 of 75 used; the 4 spare columns widen the gaps by 1
        {10, 10, 2, 1, 12},                          // never 0 columns; the spacing stays
        {101, 71, 30, 1, 101},                       // the widest cell with the widest spacing
        {80, 3, 2, 15, 5},     {200, 3, 1, 20, 10},  // at most 20 columns; the whole rest goes into the gaps
        {85, 10, 2, 6, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lineWidth << "/" << c.cellWidth << "/" << c.spacing);
        const StripLayout layout = ComputeStripLayout(c.lineWidth, c.cellWidth, c.spacing);
        EXPECT_EQ(layout.columns, c.columns);
        EXPECT_EQ(layout.fieldWidth, c.fieldWidth);
    }
}

// A strip is a header line, an empty line, the row lines and two more line ends, with line feed
// before carriage return. A to F fill the first strip; the second starts again at row 0 for G and
// H, which prints as 26 blanks.
TEST_F(PrintingTest, EightColumnsPrintAsStripsOfSixAndTwo) {
    PutText(GridIndex(0, 0), "x");
    PutText(GridIndex(7, 1), "yy");
    Print(0, 0, 7, 1);
    const std::string strip1Header =
        "0    A            B            C            D            E            F            ";
    // The row label takes 5 characters and the six fields 13 each: 5 + 78 = 83.
    ASSERT_EQ(strip1Header.size(), 83u);
    const std::string strip1 = strip1Header + "\n\r" + "\n\r" + "0    x" + Blanks(12) + Blanks(5 * 13) +
                               "\n\r" + "1    " + Blanks(6 * 13) + "\n\r" + "\n\r\n\r";
    const std::string strip2 = std::string("0    G            H            \n\r") + "\n\r" + "0    " +
                               Blanks(26) + "\n\r" + "1    " + Blanks(13) + "yy" + Blanks(11) + "\n\r" +
                               "\n\r\n\r";
    EXPECT_EQ(Output(), strip1 + strip2);
}

// With right alignment a cell text ends at the edge of its 13-character field (10 blanks, 3
// letters), while the column letter stops one place earlier (11 blanks, letter, 1 blank). At line
// width 10 a field is 10 + 2 = 12 wide.
TEST_F(PrintingTest, OptionsShapeTheLines) {
    PutText(GridIndex(0, 0), "abc");
    PutText(GridIndex(1, 0), "\x84\x94\x81");  // code page 437 passes unchanged
    struct Case {
        const char* name;
        PrintSettings settings;
        std::string expected;
    } cases[] = {
        {"right-aligned", PrintSettings{.alignRight = 1},
         "0    " + Blanks(11) + "A " + Blanks(11) + "B \n\r\n\r0    " + Blanks(10) + "abc" + Blanks(10) +
             "\x84\x94\x81\n\r\n\r\n\r"},
        {"line width 10: one column per strip", PrintSettings{.lineWidth = 10},
         "0    A" + Blanks(11) + "\n\r\n\r0    abc" + Blanks(9) + "\n\r\n\r\n\r" + "0    B" + Blanks(11) +
             "\n\r\n\r0    \x84\x94\x81" + Blanks(9) + "\n\r\n\r\n\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printSettings = c.settings;
        fs::remove(output_);
        Print(0, 0, 1, 0);
        EXPECT_EQ(Output(), c.expected);
    }
}

TEST_F(PrintingTest, CornersInEitherOrderPrintTheSameBlock) {
    PutText(GridIndex(1, 1), "b1");
    PutText(GridIndex(2, 3), "c3");
    Print(1, 1, 2, 3);
    const std::string forward = Output();
    ASSERT_FALSE(forward.empty());
    fs::remove(output_);
    Print(2, 3, 1, 1);
    EXPECT_EQ(Output(), forward);
    fs::remove(output_);
    // Here the larger column comes first together with the smaller row, so columns and rows must
    // be put in order separately; swapping the corners as a whole would not be enough.
    Print(2, 1, 1, 3);
    EXPECT_EQ(Output(), forward);
}

TEST_F(PrintingTest, EmptySheetPrintsNothing) {
    // With no cell in use both extents are 0, so the end corner passed here is (-1, -1), and
    // PrintSheet must leave without creating the output.
    Print(0, 0, sheet.usedColumns - 1, sheet.usedRows - 1);
    EXPECT_FALSE(fs::exists(output_));
}

TEST_F(PrintingTest, StatusRowWhilePrintingAndRestoredAfter) {
    // The status line starts at column 5 and covers the last two of these six letters, so the test
    // sees both that the first four columns are left alone and that the covered ones come back.
    PutString(1, 24, "vorher");
    const std::string before = Row(24);
    PutText(GridIndex(0, 0), "x");
    UseScriptedStatus();
    Print(0, 0, 0, 0);
    EXPECT_EQ(statusScript.rowAtFirstRead.substr(0, 46), "vorhDrucken... [RETURN: Halt/Fort, ESC:: Ende]");
    EXPECT_EQ(statusScript.attrReturn, 0x34);  // foreground 4 on background 11, which shows as 3
    EXPECT_EQ(statusScript.attrText, 0x0B);    // 11 on 0
    EXPECT_EQ(Row(24), before);
    EXPECT_EQ(GetAttribute(), 7);
}

// One status read belongs to one printed item, a column heading or a cell. With two columns, reads
// 1 and 2 are A and B, 3 and 4 are row 0, and 5 is the first cell of row 1, so Esc at read 5 ends
// the output after that field.
TEST_F(PrintingTest, EscStopsAfterTheCurrentItem) {
    PutText(GridIndex(0, 0), "a0");
    PutText(GridIndex(1, 2), "b2");
    struct Case {
        const char* name;
        int escAtRead;  // the status read whose item is the last printed
        std::string expected;
    } cases[] = {
        // Stopped in the header: no line end, no strip end.
        {"header", 1, "0    A            "},
        // Stopped in a row line: that line gets no end, the strip still closes.
        {"row line", 5,
         "0    A            B            \n\r\n\r0    a0           " + Blanks(13) + "\n\r1    " + Blanks(13) +
             "\n\r\n\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(output_);
        Keys({});
        ScriptKeysAtRead(c.escAtRead, {KeyChar::Esc});
        UseScriptedStatus();
        Print(0, 0, 1, 2);
        EXPECT_EQ(Output(), c.expected);
        EXPECT_EQ(KeysLeft(), 0);
    }
}

TEST_F(PrintingTest, AnotherKeyHaltsUntilTheNextKeyEvenEsc) {
    PutText(GridIndex(0, 0), "x");
    // Both keys wait from the start. The x halts the printout after an item, and the halt then
    // takes the next key as the sign to go on, so this Esc stops nothing and the full text comes
    // out.
    Keys({'x', KeyChar::Esc});
    Print(0, 0, 0, 0);
    EXPECT_EQ(Output(), "0    A" + Blanks(12) + "\n\r\n\r0    x" + Blanks(12) + "\n\r\n\r\n\r");
    EXPECT_EQ(KeysLeft(), 0);
}

// Eight columns give two strips, and the 126 rows of each pass the page length of 60 and its
// double as well. Two keys are enough because a strip pauses once, after row 59.
TEST_F(PrintingTest, PagePauseOncePerStripAfterPageLength) {
    for (int row = 0; row < sheetRows; ++row) {
        PutText(GridIndex(0, row), "r");
    }
    PutText(GridIndex(7, 0), "h");
    printSettings.pause = 1;
    // Keys only for the pause itself; none is waiting while the lines print.
    Keys({'F', 'F'});
    console.keyPressed = NoKeyWaiting;
    Print(0, 0, 7, sheetRows - 1);
    EXPECT_EQ(KeysLeft(), 0);  // a pause after line 120 would have run out of keys
    const std::string out = Output();
    EXPECT_NE(out.find("0    G"), std::string::npos);
    EXPECT_NE(out.rfind("125  " + Blanks(26) + "\n\r\n\r\n\r"), std::string::npos);

    // Esc at the pause ends the strip and the printout.
    fs::remove(output_);
    Keys({KeyChar::Esc});
    console.keyPressed = NoKeyWaiting;
    Print(0, 0, 7, sheetRows - 1);
    const std::string stopped = Output();
    EXPECT_EQ(stopped.find("0    G"), std::string::npos);
    const std::string tail = "59   r" + Blanks(12) + Blanks(5 * 13) + "\n\r\n\r\n\r";
    ASSERT_GE(stopped.size(), tail.size());
    EXPECT_EQ(stopped.substr(stopped.size() - tail.size()), tail);
}

TEST_F(PrintingTest, PausePromptStandsOnTheMessageLine) {
    for (int row = 0; row < 10; ++row) {
        PutText(GridIndex(0, row), "r");
    }
    printSettings.pause = 1;
    printSettings.pageLength = 10;
    Keys({});
    console.keyPressed = NoKeyWaiting;
    // The tenth of ten rows ends the strip, and the pause comes there too. With no keys the wait
    // throws, which leaves the prompt on the screen for the check below.
    EXPECT_THROW(Print(0, 0, 0, 9), KeyScriptExhausted);
    EXPECT_EQ(Row(24).find("F(ortsetzen) | ESC(beenden)"), 25u);
}

// The codes are bit sets: 0x10 is selected, 0x08 an I/O error, 0x20 out of paper, 0x01 a time-out.
// The message comes up after the first retry has failed too, which is why 0x08 followed by 0x90
// shows none.
TEST_F(PrintingTest, PrinterCheck) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> statuses;
        std::vector<int> keys;
        int result;
        bool message;
    } cases[] = {
        {"ready", {0x90}, {}, PrinterCheckResult::Ready, false},
        {"selected only", {0x10}, {}, PrinterCheckResult::Ready, false},
        {"time-out passes the first look", {0x91}, {}, PrinterCheckResult::Ready, false},
        {"I/O error, a key gives up", {0x18}, {'x'}, PrinterCheckResult::GaveUp, true},
        {"out of paper", {0x30}, {'x'}, PrinterCheckResult::GaveUp, true},
        {"not selected", {0x80}, {0, int(ScanCode::F1)}, PrinterCheckResult::GaveUp, true},
        {"time-out fails the retry", {0x08, 0x91}, {'x'}, PrinterCheckResult::GaveUp, true},
        {"ready on the retry", {0x08, 0x90}, {}, PrinterCheckResult::Ready, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // PrinterCheck leaves its message on the row, so the one from the case before has to go
        // first.
        ResetConsoleGrid();
        Keys(c.keys);
        ScriptStatuses(c.statuses);
        UseScriptedStatus();
        EXPECT_EQ(PrinterCheck(5, 24, 78, 0), c.result);
        EXPECT_EQ(KeysLeft(), 0);  // an extended key is consumed whole
        EXPECT_EQ(Row(24).find("Drucker nicht in Ordnung!") == 28u, c.message) << Row(24);
    }
}

TEST_F(PrintingTest, NotReadyPrinterRetriesEvery200Milliseconds) {
    ScriptStatuses({0x08, 0x08, 0x90});
    UseScriptedStatus();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PrinterCheck(5, 24, 78, 0), PrinterCheckResult::Ready);
    // A lower bound alone, since a busy machine may take longer. The message checked below is
    // still there although the result is Ready: removing it is left to the caller.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_EQ(statusScript.portsAsked.size(), 3u);
    EXPECT_EQ(Row(24).find("Drucker nicht in Ordnung!"), 28u);
}

// The notice of a printer that was not ready for a while gives way to the status
// again for the items after it.
TEST_F(PrintingTest, StatusComesBackAfterTheNotReadyNotice) {
    PutText(GridIndex(0, 0), "a0");
    PutText(GridIndex(0, 1), "a1");
    // The header, then row 0: not ready at the first look and the first retry, ready
    // at the next; then row 1.
    ScriptStatuses({0x90, 0x08, 0x08, 0x90});
    UseScriptedStatus();
    Print(0, 0, 0, 1);
    ASSERT_EQ(statusScript.rowAtRead.size(), 5u);
    // Index 3 is the read that finds the printer ready, after the failed retry has put up the
    // notice. Index 4 belongs to row 1, when the status line has to be back.
    EXPECT_NE(statusScript.rowAtRead[3].find("Drucker nicht in Ordnung!"), std::string::npos);
    EXPECT_EQ(statusScript.rowAtRead[4].find("Drucker nicht in Ordnung!"), std::string::npos);
    EXPECT_NE(statusScript.rowAtRead[4].find("Drucken... [RETURN: Halt/Fort, ESC:: Ende]"), std::string::npos)
        << statusScript.rowAtRead[4];
    EXPECT_EQ(Output(), "0    A" + Blanks(12) + "\n\r\n\r0    a0" + Blanks(11) + "\n\r1    a1" + Blanks(11) +
                            "\n\r\n\r\n\r");
}

TEST_F(PrintingTest, NotReadyPrinterAndAKeyPrintNothing) {
    PutText(GridIndex(0, 0), "x");
    // The directory in this path does not exist, so PRN cannot be opened and counts as not ready
    // until x gives up.
    setenv("PRN", (dir_ / "missing" / "out.prn").c_str(), 1);
    Keys({'x'});
    Print(0, 0, 0, 0);
    EXPECT_EQ(KeysLeft(), 0);
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_F(PrintingTest, SelectedPortIsTestedAndTextStillGoesToPrn) {
    PutText(GridIndex(0, 0), "x");
    // Ports count from 0, so 1 is LPT2. One cell makes two items, heading and cell, and so two
    // status reads of that port.
    printSettings.port = 1;
    statusScript = StatusScript{};
    UseScriptedStatus();
    Print(0, 0, 0, 0);
    EXPECT_EQ(statusScript.portsAsked, (std::vector<int>{1, 1}));
    EXPECT_EQ(Output().substr(0, 6), "0    A");

    // With the real ports: LPT2 names a device that is not there.
    fs::remove(output_);
    ResetPrinter();
    setenv("LPT2", (dir_ / "missing" / "lp1").c_str(), 1);
    Keys({'x'});
    Print(0, 0, 0, 0);
    EXPECT_FALSE(fs::exists(output_));
    // LPT2 ready: the printout still lands in PRN, not on the port's device.
    const fs::path device = dir_ / "lp1";
    std::ofstream(device).close();
    setenv("LPT2", device.c_str(), 1);
    Keys({});
    Print(0, 0, 0, 0);
    EXPECT_EQ(Output().substr(0, 6), "0    A");
    EXPECT_EQ(fs::file_size(device), 0u);
}

std::string rowAtRead;
// Keeps the message row as it stands when a key is asked for, and answers with x so that the wait
// ends.
PcKey RowProbeKey() {
    rowAtRead = GridRowUtf8(23);
    return CharKey('x');
}

TEST_F(PrintingTest, FailedSpoolerIsReportedAfterThePrintout) {
    PutText(GridIndex(0, 0), "x");
    // A value starting with a bar is run as a command that reads the printout. cat takes in the
    // whole text first, so writing succeeds and the failure shows through exit status 1 after the
    // pipe is closed.
    setenv("PRN", "|sh -c 'cat > /dev/null; exit 1'", 1);
    console.keyPressed = NoKeyWaiting;
    console.readKey = RowProbeKey;
    Print(0, 0, 0, 0);
    EXPECT_NE(rowAtRead.find("Drucker nicht in Ordnung! (OK?)"), std::string::npos) << rowAtRead;
}

// Enter steps a value forward as Up does: spacing 2 becomes 3. Down takes the port round from 0 to
// 2, shown as LPT3. Esc (27) leaves the editor and the changes stay.
TEST_F(PrintingTest, OptionsEditorShowsAndChangesEveryOption) {
    // Enter on Zwraum, Up on Breit, Down on Länge, Enter on Bundig and Pause, Down on Port.
    Keys(Script({{13},
                 Key::Right,
                 Key::Up,
                 Key::Right,
                 Key::Down,
                 Key::Right,
                 {13},
                 Key::Right,
                 {13},
                 Key::Right,
                 Key::Down,
                 {27}}));
    PrintOptions();
    EXPECT_EQ(printSettings.spacing, 3);
    EXPECT_EQ(printSettings.lineWidth, 81);
    EXPECT_EQ(printSettings.pageLength, 59);
    EXPECT_EQ(printSettings.alignRight, 1);
    EXPECT_EQ(printSettings.pause, 1);
    EXPECT_EQ(printSettings.port, 2);
    EXPECT_EQ(Row(24), "    Zwraum[3 ]  Breit[81]  Länge[59] Bundig[R ]  Pause[J ]   Port[LPT3]" + Blanks(9));
    EXPECT_EQ(KeysLeft(), 0);
}

TEST_F(PrintingTest, LineWidthKeepsRoomForACellAndItsSpacing) {
    // Cell width 71 and spacing 30 need 71 + 30 = 101 columns, so the line width cannot stay at
    // 80, nor go down to 100.
    sheet.cellWidth = 71;
    // Zwraum down twice: 2, 1, then round to 30; Breit down once from 101 stays 101.
    Keys(Script({Key::Down, Key::Down, Key::Right, Key::Down, {27}}));
    PrintOptions();
    EXPECT_EQ(printSettings.spacing, 30);
    EXPECT_EQ(printSettings.lineWidth, 101);
    EXPECT_NE(Row(24).find(" Breit[101]"), std::string::npos) << Row(24);

    // Up from 200 wraps to 10, which the rule lifts to cell width + spacing.
    sheet.cellWidth = 10;
    // Replacing all settings brings the spacing back to its default of 2, which makes the lower
    // bound 10 + 2 = 12.
    printSettings = PrintSettings{.lineWidth = 200};
    Keys({0, int(ScanCode::Right), 0, int(ScanCode::Up), 27});
    PrintOptions();
    EXPECT_EQ(printSettings.lineWidth, 12);
}

}  // namespace
