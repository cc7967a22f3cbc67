// Printing a range of lines with the status row, and the help viewer's refusals.
#include "print_help.h"

#include "constants_fixture.h"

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
    EXPECT_EQ(Print({}), Result::Done);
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
        {"Esc stops after the line", {Key::Esc}, Result::NotDone, "erste\n\r"},
        {"a character halts; the next key goes on, even Esc", {'x', Key::Esc}, Result::Done,
         "erste\n\r\n\rdritte\n\r\n\r\n\r"},
        {"an arrow key is read whole and does not halt", {0, 72}, Result::Done, "erste\n\r\n\rdritte\n\r\n\r\n\r"},
        {"halt, go on, then Esc", {'x', ' ', Key::Esc}, Result::NotDone, "erste\n\r\n\r"},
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
    EXPECT_EQ(Print({'x'}), Result::NotDone);  // a key gives up at the printer test
    EXPECT_EQ(Printed(), "<none>");
    ResetPrinter();
    printerStatusSource = [](int) -> std::uint8_t { return printerReadyStatus; };
    Keys({'x'});
    // Stop at the halt to see the status: the halt reads a second key that is not there.
    EXPECT_THROW(PrintEntries(3, 24, 78, lines, 0, 2), KeyScriptExhausted);
    EXPECT_EQ(RowPart(24, 1, 80), std::string(19, ' ') + "Drucken...  [RETURN]:Halt/Fort,[ESC]:Ende" + std::string(20, ' '));
    EXPECT_EQ(Attr(21, 24), 0x30);  // 0 on 11
    EXPECT_EQ(Attr(33, 24), 0x31);  // 1 on 11
}

TEST_F(PrintEntriesTest, ListPrintsExactlyTheEntryCount) {
    WriteDataFile("A\r\neins\r\nNULL\r\ndrei\r\nTovi Rast\r\n");
    // No key may wait while printing, or it would halt or stop the printout.
    EXPECT_EQ(Run({"mv"}, Script{} << Key::Enter << 'd'), scriptRanOut);
    EXPECT_EQ(Printed(), "eins\n\r\n\rdrei\n\r\n\r\n\r");
}

TEST_F(PrintEntriesTest, HelpWithoutAFileIsRefused) {
    Keys({});
    mainWindow = MainWindow{};
    EXPECT_THROW(ShowHelp(), KeyScriptExhausted);
    EXPECT_NE(Row(24).find("Fehler bei Öffnen der Hilfesdatei! (OK?)"), std::string::npos);
}

}  // namespace
