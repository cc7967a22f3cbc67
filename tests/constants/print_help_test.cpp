// Printing a range of lines with the status row, and the help viewer's refusals.
#include "constants/print_help.h"

#include <algorithm>
#include <array>

#include "platform/cp437.h"
#include "platform/results.h"
#include "tests/support/constants_fixture.h"
#include "toolkit/text_viewer.h"

namespace {

class PrintEntriesTest : public ConstantsFixture {
protected:
    void SetUp() override {
        ConstantsFixture::SetUp();
        for (const char* name : {"PRN", "LPT1", "LPT2", "LPT3"}) {
            const char* value = std::getenv(name);
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        setenv("PRN", (root + "/out.prn").c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        ConstantsFixture::TearDown();
    }
    int Print(std::vector<int> keys, int first = 0, int last = 2) {
        Keys(std::move(keys));
        return PrintEntries(3, 24, 78, lines, first, last);
    }
    std::string Printed() const { return DataFile("out.prn"); }

    const std::string_view lines[3] = {"erste", "", "dritte"};
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(PrintEntriesTest, PrintsTheRangeAndTheClosingLineEnds) {
    FillChar(1, 24, 'z', 80);
    EXPECT_EQ(Print({}), Completion::Done);
    EXPECT_EQ(Printed(), "erste\n\r\n\rdritte\n\r\n\r\n\r");
    EXPECT_EQ(Row(24), std::string(80, 'z'));  // the status row is put back
}

TEST_F(PrintEntriesTest, KeysDuringPrinting) {
    struct Case {
        const char* what;
        std::vector<int> keys;
        int result;
        std::string printed;
    };
    const Case cases[] = {
        {"Esc stops after the line", {Key::Esc}, Completion::NotDone, "erste\n\r"},
        {"a character halts; the next key goes on, even Esc",
         {'x', Key::Esc},
         Completion::Done,
         "erste\n\r\n\rdritte\n\r\n\r\n\r"},
        {"an arrow key is read whole and does not halt",
         {0, int(ScanCode::Up)},
         Completion::Done,
         "erste\n\r\n\rdritte\n\r\n\r\n\r"},
        {"halt, go on, then Esc", {'x', ' ', Key::Esc}, Completion::NotDone, "erste\n\r\n\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(root + "/out.prn");
        EXPECT_EQ(Print(c.keys), c.result);
        EXPECT_EQ(Printed(), c.printed);
        EXPECT_EQ(KeysLeft(), 0);
    }
}

TEST_F(PrintEntriesTest, StatusRow) {
    printerStatusSource = [](int) -> std::uint8_t { return printerNotReadyStatus; };
    EXPECT_EQ(Print({'x'}), Completion::NotDone);  // a key gives up at the printer test
    EXPECT_EQ(Printed(), "<none>");
    ResetPrinter();
    printerStatusSource = [](int) -> std::uint8_t { return printerReadyStatus; };
    Keys({'x'});
    // Stop at the halt to see the status: the halt reads a second key that is not there.
    EXPECT_THROW(PrintEntries(3, 24, 78, lines, 0, 2), KeyScriptExhausted);
    EXPECT_EQ(RowPart(24, 1, 80),
              std::string(19, ' ') + "Drucken...  [RETURN]:Halt/Fort,[ESC]:Ende" + std::string(20, ' '));
    EXPECT_EQ(Attr(21, 24), 0x30);  // 0 on 11
    EXPECT_EQ(Attr(33, 24), 0x31);  // 1 on 11
}

TEST_F(PrintEntriesTest, ListPrintsExactlyTheEntryCount) {
    WriteDataFile("A\r\neins\r\nNULL\r\ndrei\r\nTovi Rast\r\n");
    // No key may wait while printing, or it would halt or stop the printout.
    EXPECT_EQ(Run({"mv"}, Script({Key::Enter, 'd'})), scriptRanOut);
    EXPECT_EQ(Printed(), "eins\n\r\n\rdrei\n\r\n\r\n\r");
}

TEST_F(PrintEntriesTest, HelpWithoutAFileIsRefused) {
    Keys({});
    mainWindow = MainWindow{};
    EXPECT_THROW(ShowHelp(), KeyScriptExhausted);
    EXPECT_NE(Row(24).find("Fehler bei Öffnen der Hilfesdatei! BRASKINF.INF (OK?)"), std::string::npos);
}

}  // namespace

namespace {

// A counted-line help file of n lines "Zeile 1" ... "Zeile n".
void WriteHelpFile(const std::string& path, int n) {
    std::string bytes;
    const auto word = [&bytes](int value) {
        bytes += static_cast<char>(value & 0xff);
        bytes += static_cast<char>(value >> 8);
    };
    word(n);
    for (int i = 1; i <= n; ++i) {
        const std::string line = "Zeile " + std::to_string(i);
        word(int(line.size()));
        bytes += line;
        bytes += '\0';
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

using ShowHelpTest = PrintEntriesTest;

TEST_F(ShowHelpTest, OpensOnTheContentsAndJumpsToTopics) {
    WriteHelpFile(root + "/BRASKINF.INF", 100);
    EXPECT_EQ(Run({"mv"}, Script({' ', Key::Enter, Key::F1})), scriptRanOut);
    EXPECT_EQ(RowPart(1, 1, 16), "╔═ESC[BEENDEN)══");
    EXPECT_EQ(RowPart(1, 34, 13), "INFORMATIONEN");
    EXPECT_EQ(RowPart(1, 67, 12), "X[001]Y[015]");
    EXPECT_EQ(RowPart(2, 3, 8), "Zeile 1 ");
    EXPECT_EQ(RowPart(16, 3, 9), "Zeile 15 ");
    EXPECT_EQ(Attr(3, 16), 0x3E);               // the contents line under the cursor: 14 on 11
    EXPECT_EQ(RowPart(24, 3, 9), "Zeile 23 ");  // the help row belongs to the viewer

    // Contents line 17 leads to line 66, shown on the first row.
    EXPECT_EQ(Run({"mv"}, Script({' ', Key::Enter, Key::F1, Key::Down, Key::Down, Key::Enter})),
              scriptRanOut);
    EXPECT_EQ(RowPart(2, 3, 9), "Zeile 66 ");
    EXPECT_EQ(RowPart(1, 67, 12), "X[001]Y[066]");

    // Esc gives the list back; the title row keeps the viewer's title meanwhile.
    EXPECT_EQ(Run({"mv"}, Script({' ', Key::Enter, Key::F1, Key::Esc})), scriptRanOut);
    EXPECT_EQ(RowPart(2, 3, 17), " Farady-Konstante");
    EXPECT_EQ(RowPart(24, 5, 4), "[↑↓]");
    EXPECT_EQ(RowPart(1, 1, 16), "╔═ESC[BEENDEN)══");
    EXPECT_EQ(allocationControl.live, 15 + 22);  // every help line was released
}

// The viewer's topic lines and the built help text agree: Enter on each entry of the
// contents (the lines below "Inhalt:", where the viewer opens) shows the heading that
// reads the same on the first row.
TEST_F(ShowHelpTest, EveryContentsEntryOfTheBuiltHelpFileLeadsToItsHeading) {
    const char* bin = std::getenv("SUITE_BIN_DIR");
    if (bin == nullptr) {
        GTEST_SKIP() << "run through ctest";
    }
    std::filesystem::copy_file(std::string(bin) + "/BRASKINF.INF", root + "/BRASKINF.INF");
    std::array<char*, 500> slots{};
    const int count = ReadLineFile((root + "/BRASKINF.INF").c_str(), slots, 0, int(slots.size()) - 1);
    ASSERT_GT(count, 0);
    const auto trimmed = [](const std::string& line) {
        const auto start = line.find_first_not_of(' ');
        return start == std::string::npos ? std::string()
                                          : line.substr(start, line.find_last_not_of(' ') - start + 1);
    };
    std::vector<std::string> text;
    for (int line = 0; line < count; ++line) {
        text.push_back(trimmed(Cp437ToUtf8(slots[std::size_t(line)])));
    }
    ReleaseLines(slots);
    const auto contents = std::find(text.begin(), text.end(), "Inhalt:");
    ASSERT_NE(contents, text.end());
    const int first = int(contents - text.begin()) + 1;
    int entries = 0;
    for (int entry = first; entry < count && !text[std::size_t(entry)].empty(); ++entry, ++entries) {
        const std::vector<int> keys =
            Script({' ', Key::Enter, Key::F1, Times(entry - first, Key::Down), Key::Enter});
        EXPECT_EQ(Run({"mv"}, keys), scriptRanOut);
        const auto heading = std::find(text.begin() + entry + 1, text.end(), text[std::size_t(entry)]);
        EXPECT_EQ(trimmed(RowPart(2, 2, 70)), text[std::size_t(entry)])
            << "contents line " << entry << ": its heading is on line " << (heading - text.begin());
    }
    EXPECT_GT(entries, 0);
}

TEST_F(ShowHelpTest, PrintsAllHelpLinesFromTheLibraryMenu) {
    WriteHelpFile(root + "/BRASKINF.INF", 3);
    EXPECT_EQ(Run({"mv"}, Script({' ', Key::F1, 'D'})), scriptRanOut);
    EXPECT_EQ(Printed(), "Zeile 1\n\rZeile 2\n\rZeile 3\n\r\n\r\n\r");
}

TEST_F(ShowHelpTest, ReadsAtMostFiveHundredLines) {
    WriteHelpFile(root + "/BRASKINF.INF", 600);
    EXPECT_EQ(Run({"mv"}, Script({' ', Key::F1, 0, 118})), scriptRanOut);
    EXPECT_EQ(RowPart(1, 67, 12), "X[001]Y[500]");
    EXPECT_EQ(RowPart(24, 3, 10), "Zeile 500 ");  // the window takes the help row too
}

TEST_F(ShowHelpTest, EmptyHelpFileIsRefused) {
    WriteHelpFile(root + "/BRASKINF.INF", 0);
    EXPECT_EQ(Run({"mv"}, Script({' ', Key::F1})), scriptRanOut);
    EXPECT_NE(Row(24).find("Fehler bei Öffnen der Hilfesdatei! BRASKINF.INF (OK?)"), std::string::npos);
}

}  // namespace
