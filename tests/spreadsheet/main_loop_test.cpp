// Screen tests of the spreadsheet's main loop on the test console: typing entries in
// the three input modes, the keys the loop handles itself (F3 and Ctrl+L among
// them), and leaving with and without saving. Screen rows and columns are 1-based;
// cells are named as on screen.
#include "spreadsheet/main_loop.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editing/search.h"
#include "files/printing.h"
#include "formula/formula_check.h"
#include "platform/allocation.h"
#include "sheet/sheet.h"
#include "sheet_file/sheet_file.h"
#include "sheet_view/colours.h"
#include "sheet_view/display.h"
#include "sheet_view/navigation.h"
#include "spreadsheet/entry.h"
#include "tests/support/key_script.h"
#include "tests/support/number_fit_cases.h"
#include "tests/support/sheet_cells.h"
#include "tests/support/sheet_screen_fixture.h"

namespace fs = std::filesystem;

namespace {

const char* const menuBar =
    " F1[FILE]══F2[FORM]══F3[SUCH]══F4[ZEIL]══F5[SPAL]══F6[EDIT]══F7[ZUSA]══F8[ENDE] ";
const std::string blankRow(80, ' ');

class MainLoopTest : public SheetScreenFixture {
protected:
    void SetUp() override {
        SheetScreenFixture::SetUp();
        ResetMainLoop();
        ResetSheetFile();
        ResetPrintSettings();
        ResetEntryState();
        ResetAllocation();
        EnterScratchDirectory("main_loop_test");
        SetDefaultColours();
        SetUpLoop();
    }
    void TearDown() override {
        LeaveScratchDirectory();
        SheetScreenFixture::TearDown();
        ResetAllocation();
    }

    // Runs the loop until the script is used up; the last read is the one that
    // found no more keys.
    static void RunLoop(std::vector<int> script) {
        RecordKeys(std::move(script));
        EXPECT_THROW(
            {
                while (MainLoopStep()) {
                }
            },
            KeyScriptExhausted);
    }

    static const AtRead& LastRead() { return reads.back(); }
};

TEST_F(MainLoopTest, CalcModeStoresValuesAndFormulasAndDrawsThem) {
    sheet.inputMode = InputMode::Calc;
    RunLoop(Script({Typed("3"),
                    {Key::Enter},
                    Key::Down,
                    Typed("2*3"),
                    {Key::Enter},
                    Key::Up,
                    Key::Right,
                    Typed("a0 * 2"),
                    {Key::Enter}}));
    EXPECT_EQ(KindAt(CellIndex("A0")), CellKind::Value);
    EXPECT_EQ(KindAt(CellIndex("A1")), CellKind::Value);
    EXPECT_EQ(Trimmed(Display("A1")), "6");
    EXPECT_EQ(Formula("A1"), "<none>");
    EXPECT_EQ(KindAt(CellIndex("B0")), CellKind::Formula);
    EXPECT_EQ(Trimmed(Display("B0")), "6");
    EXPECT_EQ(Formula("B0"), "a0 * 2");  // kept as typed
    EXPECT_EQ(sheet.formulaCount, 1);
    EXPECT_EQ(sheet.modified, 1);

    const AtRead& screen = LastRead();
    EXPECT_EQ(screen.cursorIndex, CellIndex("B0"));  // the cursor stays on the stored cell
    EXPECT_EQ(screen.Part(2, 24, 22), "X[002]═Y[002]═F[00001]");
    EXPECT_EQ(screen.Part(3, 6, 22), "3           6         ");
    EXPECT_EQ(screen.Part(4, 6, 10), "6         ");
    EXPECT_EQ(screen.Attr(6, 4), 0x1B);   // A1: a value on the grid background
    EXPECT_EQ(screen.Attr(18, 3), 0x4E);  // B0: formula colour on the cursor background
    EXPECT_EQ(Trimmed(screen.Row(23)), "a0 * 2");
    EXPECT_EQ(screen.Attr(38, 23), 0x1E);
    EXPECT_EQ(screen.Row(24), blankRow);
    EXPECT_EQ(screen.Row(25), menuBar);
}

TEST_F(MainLoopTest, AutoModeTakesWhatDoesNotEvaluateAsText) {
    struct Case {
        const char* typed;
        CellKind kind;
        const char* display;
    };
    const Case cases[] = {
        {.typed = "Hallo", .kind = CellKind::Text, .display = "Hallo"},
        {.typed = "Tel. 123", .kind = CellKind::Text, .display = "Tel. 123"},
        {.typed = "7*6", .kind = CellKind::Value, .display = "42"},
        {.typed = "2^0.5", .kind = CellKind::Value, .display = "1.41421356"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ResetSheet();
        reads.clear();
        RunLoop(Script({Typed(c.typed), {Key::Enter}}));
        EXPECT_EQ(KindAt(0), c.kind);
        EXPECT_EQ(Trimmed(Display("A0")), c.display);
        EXPECT_EQ(Formula("A0"), "<none>");
        EXPECT_EQ(reads.size(), std::strlen(c.typed) + 2);  // the keys, Enter, the next read
        EXPECT_EQ(LastRead().Row(24), blankRow);            // nothing was reported
    }
}

// Errors show on the message line with " (OK?)", then the input line opens again
// with the entry as the check left it (blanks gone, letters in upper case).
TEST_F(MainLoopTest, RejectedEntriesAreReportedAndOpenTheInputLineAgain) {
    struct Case {
        const char* what;
        InputMode mode;
        const char* typed;
        const char* message;
        const char* reopened;
    };
    const Case cases[] = {
        {.what = "arithmetic error in Auto",
         .mode = InputMode::Auto,
         .typed = "5/0",
         .message = "Dividiert durch 0! (OK?)",
         .reopened = "5/0"},
        {.what = "arithmetic error in Calc",
         .mode = InputMode::Calc,
         .typed = "1 / (a0-3)",
         .message = "Dividiert durch 0! (OK?)",
         .reopened = "1/(3-3)"},
        {.what = "returned error in Calc",
         .mode = InputMode::Calc,
         .typed = "Hallo",
         .message = "Syntax-Fehler! (OK?)",
         .reopened = "HALLO"},
        {.what = "text cell in Calc",
         .mode = InputMode::Calc,
         .typed = "b0*2",
         .message = "Fehler bei unnumerischer Zelle! (OK?)",
         .reopened = "B0*2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSheet();
        reads.clear();
        sheet.inputMode = c.mode;
        PutEntry("A0", CellKind::Value, "3");
        PutEntry("B0", CellKind::Text, "abc");
        sheetView.state = ViewState::Home;
        // Entry on A1, then the key that acknowledges the message, then Esc.
        RunLoop(Script({Key::Down, Typed(c.typed), {Key::Enter, ' ', Key::Esc}}));
        const std::size_t typedReads = 2 + std::strlen(c.typed);  // Down, the keys, Enter
        ASSERT_EQ(reads.size(), typedReads + 3);
        const AtRead& message = reads[typedReads];
        EXPECT_EQ(Trimmed(message.Row(24)), c.message);
        EXPECT_EQ(message.Row(25), menuBar);
        const AtRead& reopened = reads[typedReads + 1];
        EXPECT_EQ(Trimmed(reopened.Row(23)), c.reopened);
        EXPECT_EQ(reopened.Attr(6, 23), 0x70);  // the input line's colours
        EXPECT_EQ(reopened.Row(24), blankRow);  // the message row came back
        EXPECT_EQ(CursorColumn(), 15);          // Esc left the input line; back on the cell
        EXPECT_EQ(KindAt(CellIndex("A1")), CellKind::Empty);
        EXPECT_EQ(Trimmed(Display("B0")), "abc");
    }
}

TEST_F(MainLoopTest, TypedNumbersShowFaithfullyOrAreRefusedInNarrowCells) {
    ForEachNarrowCase([](const NumberFitCase& c, int width) {
        reads.clear();
        sheetView.state = ViewState::Home;
        if (width >= c.narrowest) {
            RunLoop(Script({Typed(c.typed), {Key::Enter}}));
            EXPECT_EQ(KindAt(CellIndex("A0")), CellKind::Value);
            EXPECT_TRUE(ShowsFaithfully(CellIndex("A0"), std::strtod(c.typed, nullptr)));
            return;
        }
        // The message waits for a key; the input line opens again, left with Esc.
        RunLoop(Script({Typed(c.typed), {Key::Enter, ' ', Key::Esc}}));
        const std::size_t typedReads = 1 + std::strlen(c.typed);  // the keys, Enter
        ASSERT_EQ(reads.size(), typedReads + 3);
        EXPECT_EQ(Trimmed(reads[typedReads].Row(24)), "Zahl paßt nicht in die Zellbreite! (OK?)");
        EXPECT_EQ(Trimmed(reads[typedReads + 1].Row(23)), c.typed);
        EXPECT_EQ(KindAt(CellIndex("A0")), CellKind::Empty);
        EXPECT_EQ(sheet.usedColumns, 0);  // nothing was stored, not even the extents
        EXPECT_EQ(sheet.modified, 0);
    });
}

TEST_F(MainLoopTest, TextModeStoresEntriesAsTypedButF6StillEvaluates) {
    sheet.inputMode = InputMode::Text;
    PutEntry("A0", CellKind::Value, "3");
    PutEntry("B0", CellKind::Formula, "6", "A0*2");
    PutEntry("C0", CellKind::Formula, "1", "D0+1");
    PutEntry("D0", CellKind::Text, "x");
    sheet.calcMode = CalcMode::Manual;
    // A1: 1+1 as text. B0: F6 loads A0*2 with the cursor on its first character,
    // "2*" goes in front. C0: F6 finds the text cell D0, the error shows, Esc.
    RunLoop(Script({Key::Down,
                    Typed("1+1"),
                    {Key::Enter},
                    Key::Up,
                    Key::Right,
                    Key::F(6),
                    Typed("2*"),
                    {Key::Enter},
                    Key::Right,
                    Key::F(6),
                    {Key::Enter, ' ', Key::Esc}}));
    EXPECT_EQ(KindAt(CellIndex("A1")), CellKind::Text);
    EXPECT_EQ(Trimmed(Display("A1")), "1+1");
    EXPECT_EQ(KindAt(CellIndex("B0")), CellKind::Formula);
    EXPECT_EQ(Trimmed(Display("B0")), "12");
    EXPECT_EQ(Formula("B0"), "2*A0*2");
    EXPECT_EQ(Formula("C0"), "D0+1");
    EXPECT_EQ(Trimmed(Display("C0")), "1");
    const AtRead& loaded = reads[reads.size() - 4];  // the input line after F6 on C0
    EXPECT_EQ(Trimmed(loaded.Row(23)), "D0+1");
    EXPECT_EQ(loaded.Attr(52, 25), 0x74);  // the F6 label is back in its colours while editing
    EXPECT_EQ(loaded.Row(25), menuBar);
    const AtRead& message = reads[reads.size() - 3];
    EXPECT_EQ(Trimmed(message.Row(24)), "Fehler bei unnumerischer Zelle! (OK?)");
    EXPECT_FALSE(mainLoop.formulaEdit);
    EXPECT_EQ(LastRead().Row(25), menuBar);
}

// A formula edited with F6 stays a formula edit while the input line reopens after
// an error: the corrected entry is evaluated, also in mode Text.
TEST_F(MainLoopTest, F6EntryReopenedAfterAnErrorIsStillEvaluated) {
    for (const InputMode mode : {InputMode::Text, InputMode::Calc}) {
        SCOPED_TRACE(static_cast<int>(mode));
        ResetSheet();
        reads.clear();
        sheet.inputMode = mode;
        PutEntry("A0", CellKind::Value, "3");
        PutEntry("B0", CellKind::Formula, "1", "C0+1");
        PutEntry("C0", CellKind::Text, "x");
        sheetView.state = ViewState::Home;
        // B0: F6, Enter (C0 is text: the error), a key for the message; the line
        // reopens on its first character: C becomes A, Enter.
        RunLoop(Script({Key::Right, Key::F(6), {Key::Enter, ' '}, Key::Del, Typed("A"), {Key::Enter}}));
        EXPECT_EQ(KindAt(CellIndex("B0")), CellKind::Formula);
        EXPECT_EQ(Trimmed(Display("B0")), "4");
        EXPECT_EQ(Formula("B0"), "A0+1");
        EXPECT_FALSE(mainLoop.formulaEdit);  // processed: the flag is gone
    }
}

// In mode Auto an entry that does not evaluate becomes text, but a formula edited
// with F6 is not thrown away for a slip: the error shows and the line reopens.
TEST_F(MainLoopTest, F6EditInAutoModeReportsErrorsInsteadOfStoringText) {
    PutEntry("A0", CellKind::Value, "3");
    PutEntry("B0", CellKind::Formula, "4", "A0+1");
    sheetView.state = ViewState::Home;
    RunLoop(Script({Key::Right, Key::F(6), Typed("*"), {Key::Enter, ' ', Key::Esc}}));
    ASSERT_GE(reads.size(), 3U);
    EXPECT_EQ(Trimmed(reads[reads.size() - 3].Row(24)), "Syntax-Fehler! (OK?)");
    EXPECT_EQ(Trimmed(reads[reads.size() - 2].Row(23)), "*3+1");  // as the check left it
    EXPECT_EQ(KindAt(CellIndex("B0")), CellKind::Formula);
    EXPECT_EQ(Formula("B0"), "A0+1");
    EXPECT_EQ(Trimmed(Display("B0")), "4");

    // Typed directly, the same slip is text, as mode Auto means.
    reads.clear();
    RunLoop(Script({Key::Down, Typed("*A0+1"), {Key::Enter}}));
    EXPECT_EQ(KindAt(CellIndex("B1")), CellKind::Text);
    EXPECT_EQ(Trimmed(Display("B1")), "*A0+1");
}

// The extended Del, F9 and F10 share their codes with the letters S, C and D; typed
// letters start input in front of the cell's text like any other character.
TEST_F(MainLoopTest, LettersWithTheCodesOfDelF9AndF10StartInput) {
    PutEntry("A0", CellKind::Text, "abc");
    for (const char letter : {'S', 'C', 'D'}) {
        SCOPED_TRACE(letter);
        reads.clear();
        RunLoop({letter, Key::Esc});
        const AtRead& input = reads[1];
        EXPECT_EQ(input.Part(23, 6, 8), std::string(1, letter) + "abc    ");
        EXPECT_EQ(input.grid.cursorColumn + 1, 7);  // behind the typed letter
        EXPECT_EQ(input.Part(2, 52, 26), "[AUTOFORM]═[DEGREE]═[AUTO]");
        EXPECT_EQ(Trimmed(Display("A0")), "abc");
    }
    EXPECT_EQ(sheet.angleMode, AngleMode::Degree);
    EXPECT_EQ(sheet.inputMode, InputMode::Auto);

    reads.clear();
    RunLoop(Key::Del);
    EXPECT_EQ(KindAt(0), CellKind::Empty);
    EXPECT_EQ(sheet.usedColumns, 0);
    EXPECT_EQ(LastRead().Part(3, 6, 10), "          ");
    EXPECT_EQ(Trimmed(LastRead().Row(23)), "LEER");
}

// F9 steps the angle mode and recalculates every time; SIN(A0) of 90 shows which
// mode each pass computed in.
TEST_F(MainLoopTest, F9CyclesTheAngleModeAndRecalculatesEachTime) {
    PutEntry("A0", CellKind::Value, "90");
    PutEntry("B0", CellKind::Formula, "1", "SIN(A0)");
    sheet.calcMode = CalcMode::Manual;  // F9 recalculates whatever the mode
    RunLoop(Script({Key::F(9), Key::F(9), Key::F(9)}));
    ASSERT_EQ(reads.size(), 4U);
    struct Step {
        const char* tag;
        const char* sine;
    };
    const Step steps[] = {
        {.tag = "[DEGREE]", .sine = "1         "},
        {.tag = "[NEUDEG]", .sine = "0.98768834"},
        {.tag = "[RADIAN]", .sine = "0.89399666"},
        {.tag = "[DEGREE]", .sine = "1         "},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reads[i].Part(2, 63, 8), steps[i].tag);
        EXPECT_EQ(reads[i].Part(3, 18, 10), steps[i].sine);
        EXPECT_EQ(reads[i].Row(24), blankRow);  // the notice has gone again
    }
    EXPECT_EQ(sheet.angleMode, AngleMode::Degree);
    EXPECT_EQ(Formula("B0"), "SIN(A0)");
}

TEST_F(MainLoopTest, F10CyclesTheInputModeAndItsTag) {
    RunLoop(Script({Key::F(10), Key::F(10), Key::F(10)}));
    ASSERT_EQ(reads.size(), 4U);
    const char* const tags[] = {"[AUTO]", "[TEXT]", "[CALC]", "[AUTO]"};
    for (std::size_t i = 0; i < std::size(tags); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reads[i].Part(2, 72, 6), tags[i]);
        EXPECT_EQ(reads[i].Part(2, 52, 19), "[AUTOFORM]═[DEGREE]");
    }
    EXPECT_EQ(sheet.inputMode, InputMode::Auto);
    EXPECT_EQ(sheet.modified, 0);
}

TEST_F(MainLoopTest, StoringANumberRecalculatesOnlyInAutomaticMode) {
    struct Case {
        CalcMode mode;
        const char* b0;
    };
    for (const Case c : {Case{CalcMode::Automatic, "15"}, Case{CalcMode::Manual, "6"}}) {
        SCOPED_TRACE(c.b0);
        ResetSheet();
        reads.clear();
        sheet.calcMode = c.mode;
        PutEntry("A0", CellKind::Value, "2");
        PutEntry("B0", CellKind::Formula, "6", "A0*3");
        sheetView.state = ViewState::Home;
        RunLoop(Script({Key::Del, Typed("5"), {Key::Enter}}));
        EXPECT_EQ(Trimmed(Display("A0")), "5");
        EXPECT_EQ(Trimmed(Display("B0")), c.b0);
        EXPECT_EQ(Trimmed(LastRead().Part(3, 18, 10)), c.b0);
    }
}

TEST_F(MainLoopTest, OutOfMemoryWhenStoringIsReportedAndLeavesTheCellEmpty) {
    bool failedOnce = false;
    for (long failAt = 0;; ++failAt) {
        SCOPED_TRACE(failAt);
        ResetSheet();
        ResetAllocation();
        reads.clear();
        sheetView.state = ViewState::Home;
        FailAllocationAt(failAt);
        RunLoop(Script({Typed("42"), {Key::Enter, 'x'}}));
        if (allocationControl.calls <= failAt) {
            // Nothing failed: stored, and the x started the next input.
            EXPECT_EQ(Trimmed(Display("A0")), "42");
            EXPECT_EQ(Trimmed(LastRead().Row(23)), "x42");
            break;
        }
        failedOnce = true;
        ASSERT_EQ(reads.size(), 5U);
        EXPECT_EQ(Trimmed(reads[3].Row(24)), "Unzurechender Speicher (OK?)");
        EXPECT_EQ(KindAt(0), CellKind::Empty);
        EXPECT_EQ(allocationControl.live, 0);  // nothing half-built is kept
        EXPECT_EQ(LastRead().Row(24), blankRow);
        EXPECT_EQ(LastRead().Part(3, 6, 10), "          ");
        ASSERT_LT(failAt, 10);
    }
    EXPECT_TRUE(failedOnce);
}

// Leaving goes through RunSheet, which sets everything up itself and returns when
// leaving is confirmed.
class LeaveSheetTest : public MainLoopTest {
protected:
    static std::vector<fs::path> FilesHere() {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(fs::current_path())) {
            files.push_back(entry.path().filename());
        }
        return files;
    }
    static std::string FileBytes(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(LeaveSheetTest, F8OnAnUnchangedSheetEndsAtOnce) {
    RecordKeys(Key::F(8));
    RunSheet();
    EXPECT_EQ(KeysLeft(), 0);
    EXPECT_EQ(reads.size(), 1U);
    EXPECT_TRUE(FilesHere().empty());
}

TEST_F(LeaveSheetTest, YesOnAnUnnamedSheetAsksForAPathNameAndSaves) {
    RecordKeys(Script({Typed("Hallo"), {Key::Enter}, Key::F(8), {'j'}, Typed("neu"), {Key::Enter}}));
    RunSheet();
    EXPECT_EQ(KeysLeft(), 0);
    const std::size_t questionRead = 7;  // after the five letters, Enter and F8
    ASSERT_EQ(reads.size(), questionRead + 5);
    EXPECT_EQ(Trimmed(reads[questionRead].Row(24)), "Datei geändert, abspeichern? [ESC:ABBROCH] (J/N)");
    EXPECT_EQ(reads[questionRead].Attr(72, 25), 0x0F);  // F8 white on black while it runs
    const AtRead& prompt = reads[questionRead + 1];
    EXPECT_EQ(prompt.Part(24, 2, 11), "Pathname:  ");
    EXPECT_EQ(prompt.Attr(2, 24), 0x70);   // the label in the menu colours of the row
    EXPECT_EQ(prompt.Attr(13, 24), 0x0F);  // the name field
    EXPECT_EQ(Trimmed(reads.back().Row(24)), "Pathname:  neu");

    EXPECT_EQ(FilesHere(), std::vector<fs::path>{"NEU.TAB"});
    std::string expected(
        "MORVEL_RINDO\0\x0a\x01\x00"
        "\x08\x00\x08\x00\x08\x00%.8lf\0\0\0\0\0%.8E\0\0\0\0\0\0"
        "\x00\x00\x01\x00\x01\x00"
        "\x00Hallo\0\0\0\0\0\0"
        "\x00\x00",
        62);
    EXPECT_EQ(FileBytes("NEU.TAB"), expected);
    EXPECT_EQ(sheet.path, "NEU.TAB");
    EXPECT_EQ(sheet.modified, 0);
}

// Only the unnamed sheet asks for a name: a sheet loaded from a file that happens
// to be called KEINNAME.TAB in another directory is saved back there.
TEST_F(LeaveSheetTest, ASheetFromAFileNamedLikeTheUnnamedOneIsSavedWithoutAsking) {
    fs::create_directory("ARCHIV");
    RecordKeys(Script({Typed("1"), {Key::Enter}, Key::F(8), {'j'}}));
    sheet.path = "ARCHIV\\KEINNAME.TAB";
    sheet.name = "KEINNAME.TAB";
    RunSheet();
    EXPECT_EQ(KeysLeft(), 0);
    EXPECT_EQ(FileBytes(fs::path("ARCHIV") / "KEINNAME.TAB").substr(0, 12), "MORVEL_RINDO");
    EXPECT_EQ(sheet.modified, 0);
}

TEST_F(LeaveSheetTest, EscOnTheQuestionStaysInTheLoop) {
    RecordKeys(Script({Typed("1"), {Key::Enter}, Key::F(8), {Key::Esc}}));
    EXPECT_THROW(RunSheet(), KeyScriptExhausted);  // back in the navigation
    const AtRead& after = LastRead();
    EXPECT_EQ(after.Row(24), blankRow);
    EXPECT_EQ(after.Row(25), menuBar);
    EXPECT_EQ(after.Attr(72, 25), 0x74);
    EXPECT_EQ(after.Part(3, 6, 10), "1         ");
    EXPECT_EQ(sheet.modified, 1);
    EXPECT_TRUE(FilesHere().empty());
}

TEST_F(LeaveSheetTest, EscOnThePathNameStaysInTheLoop) {
    RecordKeys(Script({Typed("1"), {Key::Enter}, Key::F(8), {'J'}, Typed("x"), {Key::Esc}}));
    EXPECT_THROW(RunSheet(), KeyScriptExhausted);
    EXPECT_EQ(LastRead().Row(24), blankRow);
    EXPECT_EQ(sheet.modified, 1);
    EXPECT_TRUE(FilesHere().empty());
}

TEST_F(LeaveSheetTest, NoLeavesWithoutSaving) {
    RecordKeys(Script({Typed("1"), {Key::Enter}, Key::F(8), {'n'}}));
    RunSheet();
    EXPECT_EQ(KeysLeft(), 0);
    EXPECT_TRUE(FilesHere().empty());
    EXPECT_EQ(sheet.modified, 1);
}

// A save that fails goes back to the loop restart point: the layout is set up
// again (cursor on A0) and the sheet is as it was.
TEST_F(LeaveSheetTest, AFailedSaveRestartsTheLoopWithTheSheetUnchanged) {
    RecordKeys(Script({Key::Right,
                       Key::Down,
                       Typed("7"),
                       {Key::Enter},
                       Key::F(8),
                       {'j'},
                       Typed("NODIR\\X"),
                       {Key::Enter, ' '},
                       Key::F(8),
                       {'n'}}));
    RunSheet();
    EXPECT_EQ(KeysLeft(), 0);
    // Reads: Right, Down, 7, Enter, F8, j, 7 name keys, Enter, the message, then the
    // navigation and the question again.
    ASSERT_EQ(reads.size(), 17U);
    EXPECT_EQ(Trimmed(reads[14].Row(24)), "Fehler bei Dateiöffnen! (OK?)");
    const AtRead& restarted = reads[15];
    EXPECT_EQ(restarted.cursorIndex, 0);
    EXPECT_EQ(restarted.Row(24), blankRow);
    EXPECT_EQ(restarted.Part(4, 18, 10), "7         ");
    EXPECT_EQ(restarted.Part(2, 6, 12), "KEINNAME.TAB");
    EXPECT_EQ(Trimmed(reads[16].Row(24)), "Datei geändert, abspeichern? [ESC:ABBROCH] (J/N)");
    EXPECT_EQ(Trimmed(Display("B1")), "7");
    EXPECT_EQ(sheet.modified, 1);
    EXPECT_EQ(sheet.path, "KEINNAME.TAB");
    EXPECT_TRUE(FilesHere().empty());
}

// ---- Search keys ------------------------------------------------------------

TEST_F(MainLoopTest, F3RunsTheSearchDialogAndCtrlLRepeatsIt) {
    ResetSearchState();
    PutEntry("B7", CellKind::Text, "Ziel");
    PutEntry("D7", CellKind::Text, "Ziel");
    // F3, Zelle B7; Ctrl+L jumps there again after a move; F3 Begriff Ziel, Ctrl+L.
    // The main menu of the second F3 starts on the shared choice: Home first.
    sheetView.state = ViewState::Home;
    RunLoop(Script({Key::F3,          {Key::Enter},  Key::Right,   Key::Right,       {Key::Enter},
                    Key::Del,         Key::Del,      Typed("B7"),  {Key::Enter},     Key::Down,
                    {Key::Ctrl('L')}, Key::F3,       Key::Home,    {Key::Enter},     Key::End,
                    {Key::Enter},     Typed("Ziel"), {Key::Enter}, {Key::Ctrl('L')}, {'q'}}));
    // Reads: F3 menu, ..., at B7 the Down, at B8 the Ctrl+L, at B7 the next F3.
    const auto at = [](std::size_t back) { return reads[reads.size() - back].cursorIndex; };
    EXPECT_EQ(at(1), CellIndex("D7"));  // waiting after 'q' ended the search
    EXPECT_EQ(at(2), CellIndex("D7"));  // found D7 after Ctrl+L
    EXPECT_EQ(at(3), CellIndex("B7"));  // found B7 first
    EXPECT_EQ(sheetView.index, CellIndex("D7"));
    EXPECT_EQ(KindAt(CellIndex("D7")), CellKind::Text);
    EXPECT_EQ(Trimmed(Display("D7")), "Ziel");  // 'q' was used up, not typed
}

TEST_F(MainLoopTest, LoopSetUpRestoresTheSearchOptions) {
    searchOptions =
        SearchOptions{.global = false, .wholeWord = true, .exactCase = false, .confirmReplace = false};
    std::strcpy(searchState.searchText, "bleibt");
    SetUpLoop();
    EXPECT_TRUE(searchOptions.global);
    EXPECT_FALSE(searchOptions.wholeWord);
    EXPECT_TRUE(searchOptions.exactCase);
    EXPECT_TRUE(searchOptions.confirmReplace);
    EXPECT_STREQ(searchState.searchText, "bleibt");
}

}  // namespace
