// Text viewer, counted-line file reader, help printing and the help viewer, run on
// the test console. Rows and columns are 1-based screen positions.
#include "toolkit/text_viewer.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/allocation.h"
#include "platform/cp437.h"
#include "platform/printer.h"
#include "platform/results.h"
#include "platform/search_path.h"
#include "tests/support/key_script.h"
#include "tests/support/screen_fixture.h"

namespace fs = std::filesystem;

namespace {

// Writes the low byte first and keeps 16 bits: 300 becomes 0x2C, 0x01.
void PutWord(std::string& out, int value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// A counted-line file image of the lines, with the count given separately.
std::string CountedLines(const std::vector<std::string>& lines, int count) {
    std::string out;
    // The count is written as given, even when it does not match the lines, so that tests can
    // build files that claim more than they hold. The single line "a" with count 1 gives the bytes
    // 1, 0, 1, 0, 'a', 0.
    PutWord(out, count);
    for (const std::string& line : lines) {
        PutWord(out, static_cast<int>(line.size()));
        out += line;
        out += '\0';
    }
    return out;
}

std::vector<std::string> NumberedLines(int n) {
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i) {
        lines.push_back("Zeile " + std::to_string(i));
    }
    return lines;
}

// Gives each test its own folder for help files and printer output, redirects the environment to
// it and owns the line slots. The fixture releases the lines and restores the environment after
// the test, even when an assertion ended it early.
class TextViewerTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        ResetAllocation();
        ResetHelpViewerHooks();
        ResetPrinter();
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/text_viewer_test_XXXXXX";
        dir_ = mkdtemp(pattern);
        for (const char* name : {"PELKAN", "PATH", "PRN", "LPT1"}) {
            const char* value = std::getenv(name);
            // The value is copied because setenv below may invalidate the pointer from getenv. An
            // empty optional marks a variable that was not set, as opposed to one set to an empty
            // text.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        setenv("PELKAN", dir_.c_str(), 1);
        setenv("PATH", "/nonexistent", 1);
        // Printer output goes to this file, which Printed reads back.
        setenv("PRN", (dir_ / "out.prn").c_str(), 1);
        unsetenv("LPT1");
        // Not the build folder, where the built help files lie beside the test.
        programLocation = {.directory = dir_.string(), .known = true};
    }
    void TearDown() override {
        ResetProgramLocation();
        ResetPrinter();
        // The lines are released before ResetAllocation below starts the allocation bookkeeping
        // afresh.
        ResetLines();
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name, value->c_str(), 1);
            } else {
                // Setting an empty value instead would leave behind a variable that did not exist
                // before the test.
                unsetenv(name);
            }
        }
        fs::remove_all(dir_);
        ResetAllocation();
    }

    std::string WriteFile(const std::string& name, const std::string& bytes) {
        const fs::path path = dir_ / name;
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before its path is handed out.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    std::string Printed() const {
        // A file that was never created reads as empty text, which lets a test check that nothing
        // was printed.
        std::ifstream in(dir_ / "out.prn", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Loads the lines into the slots as the help viewer would.
    int Load(const std::vector<std::string>& lines) {
        // The last argument is the highest slot index to fill, not a number of lines.
        return ReadLineFile(
            WriteFile("lines.inf", CountedLines(lines, static_cast<int>(lines.size()))).c_str(), slots_, 0,
            helpLineSlots - 1);
    }
    // Must run before the slots are loaded again, or the old lines would lose their only owner. It
    // also has to cope with empty slots, since TearDown calls it after tests that have already
    // released theirs.
    void ResetLines() { ReleaseLines(slots_); }

    // The help viewer's window and start position.
    static TextViewerState HelpLikeState() {
        TextViewerState state;
        state.windowLeft = 6;
        state.windowTop = 3;
        state.windowRight = 77;
        state.windowBottom = 21;
        state.marked = true;
        state.firstMarked = 14;
        state.lastMarked = 28;
        state.line = 14;
        state.row = 15;
        return state;
    }
    int View(TextViewerState& state, int count) {
        // No position callback is installed. Enter and both print letters end the viewer; Esc does
        // so without being listed.
        return TextViewer(state, slots_, count, nullptr, {13, 'd', 'D', keyListEnd});
    }

    fs::path dir_;
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
    // Starts with null pointers, which mark free slots. The strings behind the others belong to
    // the fixture until ReleaseLines frees them.
    std::array<char*, helpLineSlots> slots_{};
};

// ---- ReadLineFile ----

TEST_F(TextViewerTest, ReadsCountedLinesAndHardensAgainstBrokenFiles) {
    struct Case {
        const char* name;
        std::string bytes;
        int expected;
        std::vector<std::string> lines;
    };
    // Count 2, then length 5, the text and its zero, then length 0 and a lone zero: 2 + 2 + 5 + 1
    // + 2 + 1 = 13 bytes. The size is passed explicitly because the text would otherwise end at
    // its first zero byte.
    const std::string example("\x02\x00\x05\x00Hilfe\x00\x00\x00\x00", 13);
    // Some literals are split in two because letters such as a, b and c right after an escape like
    // \x00 would be read as further hex digits.
    const std::vector<Case> cases = {
        {"the two-line example", example, 2, {"Hilfe", ""}},
        {"count beyond the file's end", CountedLines({"a", "bc"}, 9), 2, {"a", "bc"}},
        {"last zero byte missing", std::string("\x01\x00\x03\x00xyz", 7), 1, {"xyz"}},
        {"text cut short: the line is dropped",
         std::string("\x02\x00\x01\x00q\x00\x09\x00"
                     "abc",
                     11),
         1,
         {"q"}},
        {"length beyond the file",
         std::string("\x01\x00\xFF\xFF"
                     "ab",
                     6),
         0,
         {}},
        {"no lines", std::string("\x00\x00", 2), 0, {}},
        {"empty file", "", 0, {}},
        {"half a count", std::string("\x05", 1), 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLines();
        const std::string path = WriteFile("case.inf", c.bytes);
        ASSERT_EQ(ReadLineFile(path.c_str(), slots_, 0, helpLineSlots - 1), c.expected);
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            ASSERT_NE(slots_[i], nullptr);
            EXPECT_EQ(std::string(slots_[i]), c.lines[i]);
        }
        // The slot behind the last line must stay empty: a line that was dropped as incomplete may
        // not leave a half-filled string there.
        EXPECT_EQ(slots_[c.lines.size()], nullptr);
    }
}

TEST_F(TextViewerTest, ReadsNoMoreLinesThanTheSlotsAndFailsOnAMissingFile) {
    const std::string path = WriteFile("big.inf", CountedLines(NumberedLines(500), 500));
    // The file offers 500 lines, but slots 0 to 400 take only 401. The rest is left unread and is
    // not an error.
    EXPECT_EQ(ReadLineFile(path.c_str(), slots_, 0, helpLineSlots - 1), 401);
    EXPECT_STREQ(slots_[400], "Zeile 400");
    ResetLines();
    // A last index beyond the table is limited to the table.
    EXPECT_EQ(ReadLineFile(path.c_str(), std::span<char*>(slots_).first(10), 5, 50), 5);
    EXPECT_STREQ(slots_[5], "Zeile 0");
    EXPECT_EQ(slots_[4], nullptr);
    EXPECT_EQ(ReadLineFile((dir_ / "none.inf").c_str(), slots_, 0, 400), 0);
}

TEST_F(TextViewerTest, MemoryShortageReleasesEveryLineReadSoFar) {
    const std::string path = WriteFile("five.inf", CountedLines(NumberedLines(5), 5));
    // Each line costs one allocation. Failing number 0 to 4 gives -1 in turn; with number 5 the
    // failure lies behind the last line, the read succeeds and the loop ends.
    for (long failAt = 0;; ++failAt) {
        SCOPED_TRACE(failAt);
        ResetAllocation();
        FailAllocationAt(failAt);
        const int result = ReadLineFile(path.c_str(), slots_, 0, helpLineSlots - 1);
        if (result == 5) {
            EXPECT_EQ(failAt, 5);
            break;
        }
        ASSERT_EQ(result, -1);
        // After a failure the lines read before it must be freed and their slots emptied, so a
        // caller has nothing to clean up when it gets -1.
        EXPECT_EQ(allocationControl.live, 0);
        for (char* slot : slots_) {
            ASSERT_EQ(slot, nullptr);
        }
    }
    ResetLines();
    EXPECT_EQ(allocationControl.live, 0);
}

// ---- TextViewer ----

TEST_F(TextViewerTest, OpensOnTheStartLineHighlightedAndEndsOnAcceptedKeys) {
    ASSERT_EQ(Load(NumberedLines(30)), 30);
    TextViewerState state = HelpLikeState();
    // 'x' is not in the accepted list and beeps; 'd' is and ends the viewer.
    Keys({'x', 'd'});
    EXPECT_EQ(View(state, 30), 'd');
    EXPECT_EQ(Beeps(), 1);
    // The line is padded with blanks to the full 72 columns, 7 characters and 65 spaces, so that
    // older text in the window is covered.
    EXPECT_EQ(RowPart(3, 6, 72), "Zeile 0" + std::string(65, ' '));
    EXPECT_EQ(RowPart(17, 6, 8), "Zeile 14");
    EXPECT_EQ(RowPart(21, 6, 8), "Zeile 18");
    // Backgrounds above 7 show as their dark half: 14 on 11 is 14 on 3.
    EXPECT_EQ(Attr(6, 17), 0x3E);
    EXPECT_EQ(Attr(6, 16), 0x1B);      // 11 on 1
    EXPECT_EQ(RowPart(3, 5, 1), " ");  // nothing outside the window
    EXPECT_EQ(Attr(5, 3), 0x07);
    EXPECT_EQ(CursorColumn(), 6);
    EXPECT_EQ(CursorRow(), 17);
    Keys({KeyChar::Esc});
    EXPECT_EQ(View(state, 30), 27);
    Keys(Key::Down);
    // The script runs out after Down, which leaves the window as it stood during the wait.
    EXPECT_THROW(View(state, 30), KeyScriptExhausted);
    EXPECT_EQ(Attr(6, 17), 0x1B) << "the line left behind is back in the text colours";
    EXPECT_EQ(Attr(6, 18), 0x3E);
}

TEST_F(TextViewerTest, ExtendedKeysInTheListEndViewing) {
    ASSERT_EQ(Load(NumberedLines(3)), 3);
    TextViewerState state = HelpLikeState();
    Keys(Key::F1);
    EXPECT_EQ(TextViewer(state, slots_, 3, nullptr, {0, int(ScanCode::F1), keyListEnd}), int(ScanCode::F1));
}

TEST_F(TextViewerTest, CursorKeysMoveScrollAndPage) {
    struct Case {
        const char* name;
        int count;
        int line, top, row, column;  // start
        std::vector<int> keys;
        int endLine, endTop, endRow, endColumn;
    };
    // With 100 lines and 19 rows the highest top is 81. PgDn from top 70 therefore stops at 81
    // instead of 89, and row 6 then stands on 81 + 6 - 1 = 86. End puts the cursor on the last
    // character, not behind it, so "Zeile 2" ends at column 7.
    const std::vector<Case> cases = {
        {"Down on the last row scrolls", 100, 18, 0, 19, 1, Key::Down, 19, 1, 19, 1},
        {"Down elsewhere moves the row", 100, 3, 0, 4, 1, Key::Down, 4, 0, 5, 1},
        {"Down on the last line stays", 100, 99, 81, 19, 1, Key::Down, 99, 81, 19, 1},
        {"Up on the first row scrolls", 100, 40, 40, 1, 1, Key::Up, 39, 39, 1, 1},
        {"Up on line 0 stays", 100, 0, 0, 1, 1, Key::Up, 0, 0, 1, 1},
        {"PgDn keeps the row", 100, 5, 0, 6, 1, Key::PgDn, 24, 19, 6, 1},
        {"PgDn near the end shows the last window", 100, 75, 70, 6, 1, Key::PgDn, 86, 81, 6, 1},
        {"PgUp stops at the top", 100, 12, 10, 3, 1, Key::PgUp, 2, 0, 3, 1},
        {"Ctrl+PgDn goes to the last line", 100, 5, 0, 6, 1, Key::CtrlPgDn, 99, 81, 19, 1},
        {"Ctrl+PgUp goes to the contents", 100, 60, 50, 11, 1, Key::CtrlPgUp, 14, 0, 15, 1},
        {"Ctrl+PgUp in a short text: last line", 10, 3, 0, 4, 1, Key::CtrlPgUp, 9, 0, 10, 1},
        {"End, then Home", 100, 2, 0, 3, 1, Script({Key::End}), 2, 0, 3, 7},
        {"Home", 100, 2, 0, 3, 5, Key::Home, 2, 0, 3, 1},
        {"Right past the end: next line", 100, 2, 0, 3, 7, Key::Right, 3, 0, 4, 1},
        {"Right at the end of the last line", 100, 99, 81, 19, 8, Key::Right, 99, 81, 19, 1},
        {"Left at column 1: end of the line above", 100, 12, 0, 13, 1, Key::Left, 11, 0, 12, 8},
        {"Left at column 1 of line 0: its end", 100, 0, 0, 1, 1, Key::Left, 0, 0, 1, 7},
        {"start below a short text", 10, 14, 0, 15, 1, {}, 9, 0, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLines();
        ASSERT_EQ(Load(NumberedLines(c.count)), c.count);
        TextViewerState state = HelpLikeState();
        state.line = c.line;
        state.top = c.top;
        state.row = c.row;
        state.column = c.column;
        std::vector<int> keys = c.keys;
        // Esc ends each script, so the viewer returns normally and the state can be compared.
        keys.push_back(KeyChar::Esc);
        Keys(keys);
        ASSERT_EQ(View(state, c.count), 27);
        EXPECT_EQ(state.line, c.endLine);
        EXPECT_EQ(state.top, c.endTop);
        EXPECT_EQ(state.row, c.endRow);
        EXPECT_EQ(state.column, c.endColumn);
        // The same position is kept twice, counted from 1 in column and from 0 in columnIndex, and
        // the two must move together.
        EXPECT_EQ(state.columnIndex, c.endColumn - 1);
        // What the window shows agrees with the state.
        const std::string expected = "Zeile " + std::to_string(state.line);
        // The window starts on screen row 3, so window row 1 is 2 + 1.
        EXPECT_EQ(RowPart(2 + state.row, 6, static_cast<int>(expected.size())), expected);
        EXPECT_EQ(state.bottomLine, state.top + state.visibleRows - 1);
    }
}

TEST_F(TextViewerTest, ScrollingDrawsTheNewLineAndKeepsTheOthers) {
    ASSERT_EQ(Load(NumberedLines(100)), 100);
    TextViewerState state = HelpLikeState();
    state.line = 18;
    state.row = 19;
    Keys(Script({Key::Down, Key::Down, {KeyChar::Esc}}));
    ASSERT_EQ(View(state, 100), 27);
    EXPECT_EQ(RowPart(3, 6, 8), "Zeile 2 ");
    EXPECT_EQ(RowPart(20, 6, 8), "Zeile 19");
    EXPECT_EQ(RowPart(21, 6, 8), "Zeile 20");
}

TEST_F(TextViewerTest, LongLinesAreCutAtTheWindowAndTheCursorStaysInside) {
    ASSERT_EQ(Load({std::string(100, 'a') + "b"}), 1);
    TextViewerState state = HelpLikeState();
    state.line = 0;
    state.row = 1;
    Keys(Script({Key::End, {KeyChar::Esc}}));
    ASSERT_EQ(View(state, 1), 27);
    // The line has 101 characters, but the window ends at column 72. End stops there, which is
    // screen column 6 + 72 - 1 = 77, and column 78 stays blank.
    EXPECT_EQ(state.column, 72);
    EXPECT_EQ(RowPart(3, 77, 2), "a ");
    EXPECT_EQ(CursorColumn(), 77);
}

TEST_F(TextViewerTest, PositionCallbackSeesTheStateBeforeEveryKey) {
    ASSERT_EQ(Load(NumberedLines(30)), 30);
    TextViewerState state = HelpLikeState();
    Keys(Script({Key::Down, Key::Right, {KeyChar::Esc}}));
    TextViewer(state, slots_, 30,
               [](const TextViewerState& seen) {
                   // The callback may change window and cursor. It widens the window here because
                   // PutString would otherwise count from the viewer's corner.
                   SetWindow(1, 1, 80, 25);
                   PutString(1, 1, std::to_string(seen.line) + "/" + std::to_string(seen.columnIndex + 1));
               },
               {keyListEnd});
    EXPECT_EQ(RowPart(1, 1, 5), "15/2 ");
}

// ---- PrintHelpLines ----

TEST_F(TextViewerTest, PrintsEveryLineWithLineEndsBeforeAndThreeAfter) {
    ASSERT_EQ(Load({"Eins", "", "Drei"}), 3);
    SetWindow(1, 1, 80, 25);
    PutString(1, 21, "unberührt");
    const std::string before = Row(21);
    EXPECT_EQ(PrintHelpLines(6, 21, 77, slots_, 0, 2), Completion::Done);
    // Every line is preceded by its line end, so the empty second line shows up as a bare pair
    // between its neighbours.
    EXPECT_EQ(Printed(), "\n\rEins\n\r\n\rDrei\n\r\n\r\n\r");
    // The status message covers row 21 during printing, and what stood there has to come back.
    EXPECT_EQ(Row(21), before);
}

TEST_F(TextViewerTest, PrintingStopsOnEscOrAtThePrinterTest) {
    ASSERT_EQ(Load({"Eins", "Zwei", "Drei"}), 3);
    SetWindow(1, 1, 80, 25);
    Keys({KeyChar::Esc});
    // The keyboard is looked at after a line has been sent, so the first one is already out. A
    // stop also leaves out the three closing line ends.
    EXPECT_EQ(PrintHelpLines(6, 21, 77, slots_, 0, 2), Completion::NotDone);
    EXPECT_EQ(Printed(), "\n\rEins");

    // Another key halts until the next one, which is consumed, Esc included.
    ResetPrinter();
    // The old output is deleted so that Printed returns just the text of the next run.
    fs::remove(dir_ / "out.prn");
    Keys({'x', KeyChar::Esc});
    EXPECT_EQ(PrintHelpLines(6, 21, 77, slots_, 0, 2), Completion::Done);
    EXPECT_EQ(Printed(), "\n\rEins\n\rZwei\n\rDrei\n\r\n\r\n\r");

    ResetPrinter();
    fs::remove(dir_ / "out.prn");
    // A printer that is not ready: a key gives up before anything is printed.
    printerStatusSource = [](int) { return printerNotReadyStatus; };
    Keys({'x'});
    EXPECT_EQ(PrintHelpLines(6, 21, 77, slots_, 0, 2), Completion::NotDone);
    // The key that gives up is used up here and does not reach the caller's next read.
    EXPECT_EQ(KeysLeft(), 0);
    EXPECT_EQ(Printed(), "");
}

TEST_F(TextViewerTest, PrintStatusShowsTheKeys) {
    ASSERT_EQ(Load({"Eins"}), 1);
    SetWindow(1, 1, 80, 25);
    // The printer test asks the port while the status stands.
    printerStatusSource = [](int port) {
        EXPECT_EQ(port, 2);
        // The status row is restored before PrintHelpLines returns, so it can be inspected only
        // from inside the call. The lambda captures nothing and therefore uses the fixture's
        // static readers by their full names.
        EXPECT_EQ(ScreenFixture::RowPart(21, 6, 42), "Drucken... [RETURN: Halt/Fort, ESC:: Ende]");
        EXPECT_EQ(ScreenFixture::Attr(18, 21), 0x34);  // 4 on 11 (shown as 3)
        EXPECT_EQ(ScreenFixture::Attr(6, 21), 0x30);   // 0 on 11
        return printerReadyStatus;
    };
    // The last argument is the port that the status source receives.
    EXPECT_EQ(PrintHelpLines(6, 21, 77, slots_, 0, 0, 2), Completion::Done);
}

// ---- HelpViewer ----

class HelpViewerTest : public TextViewerTest {
protected:
    void InstallHelp(int lines) {
        std::vector<std::string> text = NumberedLines(lines);
        // Index 78 exists only from 79 lines on; shorter help files go without the topic heading.
        if (lines > 78) {
            text[78] = "Thema ab Zeile 78";
        }
        WriteFile("RINDOINF.INF", CountedLines(text, lines));
    }
    // A recognisable screen under the help window.
    static void FillScreen() {
        SetWindow(1, 1, 80, 25);
        SetColors(7, 0);
        for (int row = 1; row <= 25; ++row) {
            // Neighbouring rows get different letters, so a row restored at the wrong place is
            // noticed. Row 1 is 'B' and row 2 is 'C'.
            PutString(1, row, std::string(80, static_cast<char>('A' + row % 26)));
        }
    }
    static std::vector<std::string> Grid() {
        std::vector<std::string> rows;
        for (int row = 1; row <= 25; ++row) {
            std::string attrs;
            for (int column = 1; column <= 80; ++column) {
                attrs += static_cast<char>(Attr(column, row));
            }
            // Characters and attributes go into one string per row, so a single comparison of two
            // grids covers both.
            rows.push_back(Row(row) + attrs);
        }
        return rows;
    }
};

TEST_F(HelpViewerTest, OpensOnTheContentsAndJumpsToATopic) {
    InstallHelp(300);
    FillScreen();
    Keys(Script({Key::Down, Key::Down, Key::Down, {KeyChar::Enter}}));
    EXPECT_THROW(HelpViewer(8), KeyScriptExhausted);
    EXPECT_EQ(RowPart(3, 6, 17), "Thema ab Zeile 78");
    EXPECT_EQ(RowPart(4, 6, 8), "Zeile 79");
    // The topic line lies outside the marked contents and keeps the plain text colours, although
    // the cursor stands on it.
    EXPECT_EQ(Attr(6, 3), 0x1B);
    EXPECT_EQ(RowPart(2, 24, 14), "X[001]═Y[079]═");
    EXPECT_EQ(Attr(24, 2), 0x70);  // the frame colours, 0 on 15 (shown as 7)
    EXPECT_EQ(CursorRow(), 3);
}

TEST_F(HelpViewerTest, EscRestoresTheScreenExactly) {
    InstallHelp(300);
    FillScreen();
    const std::vector<std::string> before = Grid();
    // The keys make the viewer redraw and beep before it closes, so restoring is tested on a
    // window that has changed since it opened.
    Keys(Script({Key::CtrlPgDn, {'q', KeyChar::Esc}}));
    HelpViewer(8);
    EXPECT_EQ(Beeps(), 1);
    EXPECT_EQ(Grid(), before);
    EXPECT_EQ(GetAttribute(), 7);
    // The help lines are released on the way out; a count above zero would mean that each call for
    // help keeps memory.
    EXPECT_EQ(allocationControl.live, 0);
}

TEST_F(HelpViewerTest, DrawsItsOwnFrameWhenTheSheetFrameWasMoved) {
    InstallHelp(300);
    FillScreen();
    // The reported frame differs from the help window, so the viewer cannot rely on a border
    // already standing there and draws one around 4, 2 to 79, 22.
    helpViewerHooks.context = [] {
        return HelpViewerContext{.helpWindow = {4, 2, 79, 22},
                                 .frame = {10, 5, 60, 20},
                                 .frameForeground = 0,
                                 .frameBackground = 15,
                                 .messageLeft = 2,
                                 .messageRow = 24,
                                 .messageRight = 78,
                                 .printerPort = 0};
    };
    Keys({'q'});
    EXPECT_THROW(HelpViewer(8), KeyScriptExhausted);
    EXPECT_EQ(RowPart(2, 4, 1), "╔");
    EXPECT_EQ(RowPart(22, 79, 1), "╝");
    EXPECT_EQ(RowPart(3, 5, 1), " ");
    EXPECT_EQ(RowPart(1, 4, 1), "B") << "outside the help window";
}

TEST_F(HelpViewerTest, BothPrintKeysPrintTheWholeText) {
    InstallHelp(40);
    std::string expected;
    for (const std::string& line : NumberedLines(40)) {
        expected += "\n\r" + line;
    }
    // The closing line ends follow the last line once, not each line.
    expected += "\n\r\n\r\n\r";
    for (int key : {'D', 'd'}) {
        SCOPED_TRACE(key);
        ResetPrinter();
        fs::remove(dir_ / "out.prn");
        Keys({key});
        // The exception shows that the viewer stays open after printing and waits for the next
        // key.
        EXPECT_THROW(HelpViewer(8), KeyScriptExhausted);
        EXPECT_EQ(Printed(), expected);
    }
}

TEST_F(HelpViewerTest, ReportsAMissingOrEmptyHelpFile) {
    // Three kinds of unusable file: missing, empty, and one holding nothing but a line count of 0.
    // They end in the same message.
    const std::vector<std::optional<std::string>> files = {std::nullopt, "", std::string(2, '\0')};
    for (const auto& bytes : files) {
        SCOPED_TRACE(bytes ? "bytes: " + std::to_string(bytes->size()) : "no file");
        // The exception of the previous round left its message on the screen, which would
        // otherwise satisfy the check by itself.
        ResetConsoleGrid();
        fs::remove(dir_ / "RINDOINF.INF");
        if (bytes) {
            WriteFile("RINDOINF.INF", *bytes);
        }
        // The message waits for a key, so it is seen when the script runs out there.
        Keys({});
        EXPECT_THROW(HelpViewer(8), KeyScriptExhausted);
        // The message has 53 characters, so in the area from 2 to 78 it starts at (2 + 78 - 53) /
        // 2 = 13.
        EXPECT_EQ(RowPart(24, 13, 53), "Fehler bei Öffnen der Hilfesdatei! RINDOINF.INF (OK?)");
        Keys({'x'});
        // With a key to acknowledge the message the call returns normally, having taken that one
        // key and left nothing allocated.
        HelpViewer(8);
        EXPECT_EQ(KeysLeft(), 0);
        EXPECT_EQ(allocationControl.live, 0);
    }
}

TEST_F(HelpViewerTest, TheBuiltHelpFileOpensOnItsContents) {
    const char* bin = std::getenv("SUITE_BIN_DIR");
    if (bin == nullptr) {
        GTEST_SKIP() << "run through ctest";
    }
    // Replaces the test folder set by SetUp; TearDown puts back the value from before the test.
    setenv("PELKAN", bin, 1);
    // The eighth entry is the line editor's help.
    Keys(Script(
        {Key::Down, Key::Down, Key::Down, Key::Down, Key::Down, Key::Down, Key::Down, {KeyChar::Enter}}));
    EXPECT_THROW(HelpViewer(8), KeyScriptExhausted);
    EXPECT_EQ(RowPart(3, 6, 20), " 8. Der Zeileneditor");
}

// The viewer's topic lines and the built help text agree: Enter on each entry of the
// contents (the lines below "Inhalt:", where the viewer opens) shows the heading that
// reads the same at the top.
TEST_F(HelpViewerTest, EveryContentsEntryOfTheBuiltHelpFileLeadsToItsHeading) {
    const char* bin = std::getenv("SUITE_BIN_DIR");
    if (bin == nullptr) {
        GTEST_SKIP() << "run through ctest";
    }
    setenv("PELKAN", bin, 1);
    // The file is also read into the test's own slots, so the expected headings come from the file
    // itself and not from a list kept here.
    const int count =
        ReadLineFile((std::string(bin) + "/RINDOINF.INF").c_str(), slots_, 0, helpLineSlots - 1);
    ASSERT_GT(count, 0);
    // Both sides are compared as trimmed UTF-8, so the indentation of contents entries and
    // headings plays no part. The line must be below count, since the slot is used unchecked.
    const auto text = [this](int line) {
        return Trimmed(Cp437ToUtf8(slots_[static_cast<std::size_t>(line)]));
    };
    int first = 0;
    // If the heading is not found, the search ends at count, the loop over the entries does not
    // run and the check on their number fails.
    while (first < count && text(first) != "Inhalt:") {
        ++first;
    }
    ++first;
    int entries = 0;
    for (int entry = first; entry < count && !text(entry).empty(); ++entry, ++entries) {
        // The viewer opens on the first entry, so entry number n needs n steps down: none for the
        // first, one for the second.
        Keys(Script({Times(entry - first, Key::Down), Key::Enter}));
        EXPECT_THROW(HelpViewer(8), KeyScriptExhausted);
        // The heading is looked up for the failure text alone; a number equal to count says that
        // no later line reads the same.
        int heading = entry + 1;
        while (heading < count && text(heading) != text(entry)) {
            ++heading;
        }
        EXPECT_EQ(Trimmed(RowPart(3, 6, 72)), text(entry))
            << "contents line " << entry << ": its heading is on line " << heading;
    }
    // A contents list that ended at once would pass the loop without checking anything.
    EXPECT_GT(entries, 0);
    ResetLines();
}

}  // namespace
