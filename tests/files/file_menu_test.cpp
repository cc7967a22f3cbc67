// The file menu on the test console: the main menu, loading, saving by range,
// the cell fields and printing, and what the two rows look like afterwards.
#include "files/file_menu.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "files/printing.h"
#include "platform/ascii.h"
#include "platform/printer.h"
#include "sheet/sheet.h"
#include "sheet_file/sheet_file.h"
#include "sheet_view/colours.h"
#include "sheet_view/display.h"
#include "tests/support/key_script.h"
#include "tests/support/sheet_cells.h"
#include "tests/support/sheet_screen_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

int Int16At(const std::string& bytes, std::size_t offset) {
    return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[offset]) |
                                     (static_cast<unsigned char>(bytes[offset + 1]) << 8));
}

// The sheet file saved in the directory, whatever the case of its name.
std::string SavedFile(std::string_view upperName) {
    for (const auto& entry : fs::directory_iterator(fs::current_path())) {
        if (UpperAsciiText(entry.path().filename().string()) == upperName) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream out;
            out << in.rdbuf();
            return out.str();
        }
    }
    return {};
}

class FileMenuTest : public SheetScreenFixture {
protected:
    void SetUp() override {
        SheetScreenFixture::SetUp();
        ResetSheetFile();
        ResetPrintSettings();
        ResetPrinter();
        const char* prn = std::getenv("PRN");
        savedPrn_ = prn ? std::optional<std::string>(prn) : std::nullopt;
        EnterScratchDirectory("file_menu_test");
        setenv("PRN", (dir_ / "out.prn").c_str(), 1);
        SetUpLayout();
    }
    void TearDown() override {
        ResetPrinter();
        LeaveScratchDirectory();
        if (savedPrn_) {
            setenv("PRN", savedPrn_->c_str(), 1);
        } else {
            unsetenv("PRN");
        }
        SheetScreenFixture::TearDown();
    }

    // A 4 x 4 sheet whose cells name themselves.
    static void FillFourByFour() {
        for (int column = 0; column < 4; ++column) {
            for (int row = 0; row < 4; ++row) {
                PutText(GridIndex(column, row), CellName(column, row).c_str());
            }
        }
    }
    // Blank in the menu colours (black on light grey), as the main loop cleared
    // them before the menu opened, whatever attribute was in force around it.
    static void ExpectRowsBlank() {
        EXPECT_EQ(RowPart(23, 5, 74), std::string(74, ' '));
        EXPECT_EQ(RowPart(24, 5, 74), std::string(74, ' '));
        for (const int row : {23, 24}) {
            for (const int column : {5, 40, 78}) {
                EXPECT_EQ(Attr(column, row), 0x70) << "column " << column << " row " << row;
            }
        }
    }
    // Typing keys that replace a field's text of `length` characters by `text`.
    static std::vector<int> Replace(int length, std::string_view text) {
        return Script({Times(length, Key::Del), Typed(text), Key::Enter});
    }

    std::optional<std::string> savedPrn_;
};

TEST_F(FileMenuTest, MainMenuStandsOnTheMenuRowAndEscChangesNothing) {
    PutString(1, 2, "Rahmenzeile");
    PutString(1, 23, "alt");
    const std::string frameRow = Row(2);
    const std::string menuBar = Row(25);
    RecordKeys(Script({Key::Esc}));
    FileMenu();
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].Row(23).substr(0, 41), "alt  Tabneu    laden    sichern   drucken");
    ExpectRowsBlank();
    EXPECT_EQ(Row(23).substr(0, 4), "alt ");  // left of the menu area stays
    EXPECT_EQ(Row(2), frameRow);              // no status field redrawn
    EXPECT_EQ(Row(25), menuBar);
    EXPECT_EQ(KeysLeft(), 0);
}

TEST_F(FileMenuTest, MainMenuHighlightSwapsTheMenuColours) {
    menuSettings.choice = 2;  // the shared choice: where the last menu left it
    RecordKeys(Script({Key::Esc}));
    FileMenu();
    EXPECT_EQ(menuSettings.choice, 2);
    ASSERT_EQ(reads.size(), 1u);
    // Default colours: menu foreground 0 on background 15 (shown as 7); the
    // highlighted "sichern" at column 25 has the pair swapped.
    EXPECT_EQ(reads[0].Attr(5, 23), 0x70);
    EXPECT_EQ(reads[0].Attr(25, 23), 0x0F);
    EXPECT_EQ(reads[0].Attr(31, 23), 0x0F);
    EXPECT_EQ(reads[0].Attr(35, 23), 0x70);
}

TEST_F(FileMenuTest, LoadLeftWithEscTouchesNothing) {
    PutText(GridIndex(1, 1), "bleibt");
    sheet.modified = 1;
    RecordKeys(Script({Key::Right, Key::Enter, Key::Esc}));
    FileMenu();
    ASSERT_NE(CellAt(GridIndex(1, 1)), nullptr);
    EXPECT_STREQ(CellAt(GridIndex(1, 1))->display, "bleibt");
    EXPECT_EQ(sheet.modified, 1);
    EXPECT_EQ(reads.back().Row(24).substr(4, 10), "Pathname: ");
    EXPECT_EQ(reads.back().Attr(5, 24), 0x70);   // the label in the menu colours
    EXPECT_EQ(reads.back().Attr(16, 24), 0x0F);  // the name field
    ExpectRowsBlank();
    EXPECT_EQ(KeysLeft(), 0);
}

TEST_F(FileMenuTest, SaveRangeB2ToC3UnderX) {
    FillFourByFour();
    RecordKeys(Script({
        Key::Right,
        Key::Right,
        Key::Enter,  // sichern
        Key::Right,
        Key::Enter,  // Anfangszelle
        Replace(2, "B2"),
        Key::Right,
        Key::Right,
        Key::Enter,  // Schlußzelle
        Replace(2, "C3"),
        Key::Right,
        Key::Right,
        Key::Right,
        Key::Enter,  // Durchführen
        Replace(12, "x"),
    }));
    FileMenu();
    EXPECT_EQ(KeysLeft(), 0);
    const std::string bytes = SavedFile("X.TAB");
    ASSERT_GE(bytes.size(), 48u);
    EXPECT_EQ(Int16At(bytes, 44), 2);  // block columns
    EXPECT_EQ(Int16At(bytes, 46), 2);  // block rows
    // An extract: the sheet keeps its name and still counts as changed.
    EXPECT_EQ(sheet.path, "KEINNAME.TAB");
    EXPECT_EQ(sheet.modified, 1);
    // The prompts as they stood: the start field with A0, the end field with D3.
    bool sawStart = false;
    bool sawEnd = false;
    for (const AtRead& rows : reads) {
        sawStart = sawStart || rows.Row(24).substr(4, 26) == "Anfangsspalt/-reihe-Nr: A0";
        sawEnd = sawEnd || rows.Row(24).substr(4, 23) == "Endespalt/-reihe-Nr: D3";
    }
    EXPECT_TRUE(sawStart);
    EXPECT_TRUE(sawEnd);

    ResetSheet();
    ASSERT_EQ(ReadSheetFile("X.TAB"), SheetFileResult::Done);
    EXPECT_STREQ(CellAt(GridIndex(0, 0))->display, "B2");
    EXPECT_STREQ(CellAt(GridIndex(1, 1))->display, "C3");
    EXPECT_EQ(sheet.usedColumns, 2);
    EXPECT_EQ(sheet.usedRows, 2);
}

TEST_F(FileMenuTest, EndCellBeforeTheStartCellSavesTheSameBlock) {
    FillFourByFour();
    RecordKeys(Script({
        Key::Right,
        Key::Right,
        Key::Enter,
        Key::Right,
        Key::Enter,
        Replace(2, "C3"),
        Key::Right,
        Key::Right,
        Key::Enter,
        Replace(2, "B2"),
        Key::Right,
        Key::Right,
        Key::Right,
        Key::Enter,
        Replace(12, "y"),
    }));
    FileMenu();
    ResetSheet();
    ASSERT_EQ(ReadSheetFile("Y.TAB"), SheetFileResult::Done);
    EXPECT_STREQ(CellAt(GridIndex(0, 0))->display, "B2");
    EXPECT_STREQ(CellAt(GridIndex(1, 1))->display, "C3");
}

TEST_F(FileMenuTest, InvalidCellKeepsTheFieldOpen) {
    FillFourByFour();
    RecordKeys(Script({
        Key::Right, Key::Right, Key::Enter, Key::Right, Key::Enter, Replace(2, "12X"),
        Key::Esc,  // the field again, left with Esc: back in the range menu
        Key::Esc,  // Esc in the range menu leaves the file menu
    }));
    FileMenu();
    EXPECT_EQ(KeysLeft(), 0);
    ASSERT_GE(reads.size(), 2u);
    const std::string reoffered = reads[reads.size() - 2].Row(24);
    EXPECT_EQ(reoffered.substr(4, 27), "Anfangsspalt/-reihe-Nr: A0 ");
    EXPECT_EQ(reads.back().Row(24).substr(4, 12), "GanzeTabelle");
    ExpectRowsBlank();
}

TEST_F(FileMenuTest, SaveWholeSheetUnderTheCurrentNameAsksNothing) {
    PutText(GridIndex(0, 0), "eins");
    sheet.path = "ALT.TAB";
    sheet.name = "ALT.TAB";
    std::ofstream("ALT.TAB") << "old";
    sheet.modified = 1;
    RecordKeys(Script({Key::Right, Key::Right, Key::Enter, Key::Enter, Key::Enter}));
    FileMenu();
    EXPECT_EQ(KeysLeft(), 0);  // no overwrite question took a key
    EXPECT_EQ(sheet.modified, 0);
    EXPECT_EQ(SavedFile("ALT.TAB").substr(0, 12), "MORVEL_RINDO");
    EXPECT_EQ(reads.back().Row(24).substr(4, 17), "unter dem Namen: ");
}

TEST_F(FileMenuTest, NewSheetClearsAndHomesTheView) {
    PutText(GridIndex(2, 2), "weg");
    sheet.modified = 0;
    sheetView.state = ViewState::Normal;
    RecordKeys(Script({Key::Enter}));
    FileMenu();
    EXPECT_EQ(CellAt(GridIndex(2, 2)), nullptr);
    EXPECT_EQ(sheet.usedColumns, 0);
    EXPECT_EQ(sheet.path, "KEINNAME.TAB");
    EXPECT_EQ(sheetView.state, ViewState::Home);
    ExpectRowsBlank();
}

TEST_F(FileMenuTest, LoadWithAnotherCellWidthLaysOutTheScreenAgain) {
    PutText(GridIndex(0, 0), "breit5");
    sheet.cellWidth = 5;
    ASSERT_EQ(WriteSheetFile("W5.TAB", 0, 0), SheetFileResult::Done);
    ResetSheet();
    SetUpLayout();
    PutString(10, 10, "Markierung");
    sheetView.state = ViewState::Normal;

    // Same width: the screen stays.
    ASSERT_EQ(WriteSheetFile("W10.TAB", 0, 0), SheetFileResult::Done);
    RecordKeys(Script({Key::Right, Key::Enter, 'w', '1', '0', Key::Enter}));
    FileMenu();
    EXPECT_EQ(RowPart(10, 10, 10), "Markierung");
    EXPECT_EQ(sheetView.state, ViewState::Home);

    sheetView.state = ViewState::Normal;
    EXPECT_EQ(menuSettings.choice, 1);  // the main menu starts where it was left
    RecordKeys(Script({Key::Enter, 'w', '5', Key::Enter}));
    FileMenu();
    EXPECT_EQ(sheet.cellWidth, 5);
    EXPECT_EQ(sheet.path, "W5.TAB");
    EXPECT_EQ(RowPart(10, 10, 10), std::string(10, ' '));  // cleared by the new layout
    EXPECT_EQ(sheetView.state, ViewState::Home);
    // Every status field drawn after the load: the mode tags and the file name.
    EXPECT_EQ(RowPart(2, 52, 10), "[AUTOFORM]");
    EXPECT_EQ(RowPart(2, 6, 6), "W5.TAB");
    EXPECT_NE(Row(25).find("[FILE]"), std::string::npos);
    ExpectRowsBlank();
}

TEST_F(FileMenuTest, PrintWholeSheetAndByRange) {
    FillFourByFour();
    // drucken, GanzeTabelle.
    RecordKeys(Script({Key::Right, Key::Right, Key::Right, Key::Enter, Key::Enter}));
    console.keyPressed = [] { return false; };
    FileMenu();
    const std::string whole = ReadBytes("out.prn");
    EXPECT_EQ(whole.substr(0, 5 + 4 * 13 + 2),
              "0    A            B            C            D            \n\r");
    EXPECT_NE(whole.find("3    A3           B3           C3           D3           \n\r"), std::string::npos);
    EXPECT_EQ(RowPart(2, 6, 12), "KEINNAME.TAB");  // the file name redrawn
    ExpectRowsBlank();

    // drucken, Anfangszelle C2, Durchführen: C2 to D3.
    fs::remove("out.prn");
    menuSettings.choice = 0;
    RecordKeys(Script({
        Key::Right,
        Key::Right,
        Key::Right,
        Key::Enter,
        Key::Right,
        Key::Enter,
        Replace(2, "C2"),
        Key::Right,
        Key::Right,
        Key::Right,
        Key::Enter,
    }));
    console.keyPressed = [] { return false; };
    FileMenu();
    EXPECT_EQ(ReadBytes("out.prn"),
              "0    C            D            \n\r\n\r"
              "2    C2           D2           \n\r"
              "3    C3           D3           \n\r\n\r\n\r");
}

TEST_F(FileMenuTest, PrintOptionsReturnToTheRangeMenu) {
    RecordKeys(Script({
        Key::Right,
        Key::Right,
        Key::Right,
        Key::Enter,
        Key::End,
        Key::Enter,  // End: Optionen
        Key::Down,   // spacing down
        Key::Esc,    // back to the range menu
        Key::Esc,
    }));
    FileMenu();
    EXPECT_EQ(printSettings.spacing, 1);
    // The options row as it stood after the change: the values in the menu colours.
    const AtRead& options = reads[reads.size() - 2];
    EXPECT_EQ(options.Row(24).substr(10, 4), "[1 ]");
    EXPECT_EQ(options.Attr(11, 24), 0x70);
    EXPECT_EQ(options.Attr(12, 24), 0x70);
    EXPECT_EQ(reads.back().Row(24).substr(4, 12), "GanzeTabelle");
    EXPECT_EQ(KeysLeft(), 0);
    ExpectRowsBlank();
}

}  // namespace
