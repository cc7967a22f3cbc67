/*
 * Plays scripted keys into LineEditor on a test screen and checks the buffer, the result, the
 * drawn field and the cursor against expected values. Most tests go through Edit, which loads the
 * fixture's buffer, queues the keys and runs the editor in row 5; the tests then read that buffer
 * and the screen. Tables of cases share one test body and set the fixture up again for each case.
 * Start column and help key depend on the globals EditStartColumn and toolkitProfile, which the
 * tests set before they call Edit.
 */
#include <cstring>

#include "platform/results.h"
#include "tests/support/key_script.h"
#include "tests/support/screen_fixture.h"

namespace {

constexpr int editRow = 5;
// Outside the fixture because CountHelp, a plain function without parameters, has to reach it.
int helpCalls = 0;
void CountHelp() { ++helpCalls; }

class LineEditorTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        FillChar(1, editRow, '.', 80);  // shows how far the field's blanks reach
    }
    // Runs the editor on a 128-byte buffer holding text; returns the result.
    int Edit(std::string_view text, int leftColumn, int rightColumn, int maxLength, std::vector<int> keys) {
        // The zeros end the text, as memcpy brings no terminator; a text may therefore have at
        // most 127 characters.
        std::memset(buffer, 0, sizeof buffer);
        std::memcpy(buffer, text.data(), text.size());
        Keys(std::move(keys));
        return LineEditor(leftColumn, editRow, rightColumn, buffer, maxLength);
    }
    char buffer[128];
};

}  // namespace

TEST_F(LineEditorTest, KeysEditTheTextInTheField) {
    struct Case {
        const char* name;
        std::string_view text;
        int rightColumn;  // the field starts at column 11
        int maxLength;
        // An extended key is two entries, 0 and its scan code. Each list ends with 13, 9 or 27,
        // the key that makes the editor return.
        std::vector<int> keys;
        std::string_view edited;
        int result;
        std::string field;  // columns 10 to right + 1
        int cursorColumn;   // 0: not checked
    };
    // Two scrolled cases traced: End on "abcdefghij" in columns 11 to 15 shows "fghij" with the
    // cursor on j; four times Left reaches f in column 11, and Backspace deletes the hidden e, so
    // the field still shows "fghij". Typing "abcdefg" there instead leaves the cursor behind g, so
    // the field shows "defg" and a blank. In the Ctrl+A case the literal is split after "\x01"
    // because a and b are hex digits and would join the escape.
    const Case cases[] = {
        {"text over the maximum is cut even on Esc",
         "abcdefghij",
         20,
         4,
         {27},
         "abcd",
         LeftWith::Esc,
         ".abcd      .",
         11},
        {"maximum 7 in a field of 10: the eighth character replaces the seventh", "", 20, 7,
         Script({Typed("abcdefgh"), {13}}), "abcdefh", LeftWith::Enter, ".abcdefh   .", 0},
        {"a full text takes typed characters in place", "abc", 20, 3,
         Script({Key::Home, Typed("XYZW"), {13}}), "XYW", LeftWith::Enter, ".XYW       .", 0},
        {"Backspace at the very start deletes the first character",
         "abc",
         20,
         10,
         {8, 13},
         "bc",
         LeftWith::Enter,
         ".bc        .",
         11},
        {"Backspace in the first column of a scrolled field scrolls back", "abcdefghij", 15, 20,
         Script({Key::End, Times(4, Key::Left), {8, 13}}), "abcdfghij", LeftWith::Enter, ".fghij.", 11},
        {"Right stops behind the last character", "abc", 20, 10,
         Script({Times(5, Key::Right), Typed("d"), {13}}), "abcd", LeftWith::Enter, ".abcd      .", 15},
        {"Left at the start stays in column 1", "abc", 20, 10,
         Script({Times(2, Key::Left), Typed("z"), {13}}), "zabc", LeftWith::Enter, ".zabc      .", 12},
        {"End on a longer text shows its last characters", "abcdefghij", 15, 20, Script({Key::End, {13}}),
         "abcdefghij", LeftWith::Enter, ".fghij.", 15},
        {"End on a shorter text stands behind it", "abc", 20, 10, Script({Key::End, {13}}), "abc",
         LeftWith::Enter, ".abc       .", 14},
        {"End in a field as long as the text stands on its last character", "abcde", 15, 20,
         Script({Key::End, Typed("X"), {13}}), "abcdXe", LeftWith::Enter, ".bcdXe.", 15},
        {"Ctrl+End and Ctrl+Home act as End and Home",
         "abcdefghij",
         15,
         20,
         {0, int(ScanCode::CtrlEnd), 0, int(ScanCode::CtrlHome), 13},
         "abcdefghij",
         LeftWith::Enter,
         ".abcde.",
         11},
        {"control codes are ignored, Ctrl+A is typed",
         "ab",
         20,
         10,
         {10, 11, 12, 26, 3, 1, 13},
         "\x01"
         "ab",
         LeftWith::Enter,
         ".☺ab       .",
         12},
        {"typing moves the text left under a full field", "", 15, 20, Script({Typed("abcdefg"), {13}}),
         "abcdefg", LeftWith::Enter, ".defg .", 15},
        {"Home shows the start again", "", 15, 20, Script({Typed("abcdefg"), Key::Home, {13}}), "abcdefg",
         LeftWith::Enter, ".abcde.", 11},
        {"Right scrolls at the field's end", "abcdefghij", 15, 20, Script({Times(6, Key::Right), {13}}),
         "abcdefghij", LeftWith::Enter, ".cdefg.", 15},
        {"Left scrolls at the field's start", "abcdefghij", 15, 20,
         Script({Key::End, Times(5, Key::Left), {13}}), "abcdefghij", LeftWith::Enter, ".efghi.", 11},
        {"Del removes the character under the cursor", "abc", 20, 10, Script({Key::Right, Key::Del, {13}}),
         "ac", LeftWith::Enter, ".ac        .", 12},
        {"Del behind the end changes nothing", "abc", 20, 10, Script({Key::End, Key::Del, {13}}), "abc",
         LeftWith::Enter, ".abc       .", 14},
        {"Tab leaves the editor and keeps the edit",
         "ab",
         20,
         10,
         {'c', 9},
         "cab",
         LeftWith::Tab,
         ".cab       .",
         12},
        {"Esc leaves the editor and keeps the edit",
         "ab",
         20,
         10,
         {'c', 27},
         "cab",
         LeftWith::Esc,
         ".cab       .",
         12},
        {"unknown extended keys do nothing",
         "ab",
         20,
         10,
         {0, int(ScanCode::F1), 0, int(ScanCode::PgUp), 'c', 13},
         "cab",
         LeftWith::Enter,
         ".cab       .",
         12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest calls SetUp once per test, not per case. Without fresh dots, column 16 would
        // still hold the field of a case that reached to column 20.
        SetUp();
        EXPECT_EQ(Edit(c.text, 11, c.rightColumn, c.maxLength, c.keys), c.result);
        // The view ends at the first zero, so this also checks that the editor terminated the
        // text.
        EXPECT_EQ(std::string_view(buffer), c.edited);
        EXPECT_EQ(KeysLeft(), 0);
        // Columns 10 to right + 1 are right - 8 columns, 12 for a right column of 20. The dot on
        // either side shows that the editor stayed inside its field.
        EXPECT_EQ(RowPart(editRow, 10, c.rightColumn - 8), c.field);
        if (c.cursorColumn != 0) {
            EXPECT_EQ(CursorColumn(), c.cursorColumn);
        }
        EXPECT_EQ(CursorRow(), editRow);
        EXPECT_EQ(Row(editRow + 1), std::string(80, ' '));
    }
}

TEST_F(LineEditorTest, StartColumnPlacesTheCursorBehindAFirstCharacter) {
    EditStartColumn = 2;
    EXPECT_EQ(Edit("a", 11, 20, 76, Script({Typed("b"), {13}})), LeftWith::Enter);
    EXPECT_EQ(std::string_view(buffer), "ab");

    toolkitProfile = ConstantsProfile(false);  // always starts in column 1
    EXPECT_EQ(Edit("a", 11, 20, 76, Script({Typed("b"), {13}})), LeftWith::Enter);
    EXPECT_EQ(std::string_view(buffer), "ba");

    // Under the constants profile the cursor would start in column 1 and the next edit would give
    // "cab".
    toolkitProfile = SpreadsheetProfile();
    EditStartColumn = 9;  // beyond the text: the cursor stands behind it
    EXPECT_EQ(Edit("ab", 11, 20, 76, Script({Typed("c"), {13}})), LeftWith::Enter);
    EXPECT_EQ(std::string_view(buffer), "abc");
}

TEST_F(LineEditorTest, HelpKeyBelongsToTheProgram) {
    struct Case {
        bool constants;
        ScanCode scanCode;
        int calls;
    };
    // Each profile answers to one help key and ignores the other's: Alt+F1 for the spreadsheet, F1
    // for the constants.
    const Case cases[] = {{false, ScanCode::AltF1, 1},
                          {false, ScanCode::F1, 0},
                          {true, ScanCode::F1, 1},
                          {true, ScanCode::AltF1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.constants << " " << int(c.scanCode));
        SetUp();
        toolkitProfile = c.constants ? ConstantsProfile(false) : SpreadsheetProfile();
        // Set after the profile, as assigning a whole profile replaces its hook too.
        toolkitProfile.helpHook = CountHelp;
        helpCalls = 0;
        EXPECT_EQ(Edit("ab", 11, 20, 76, {0, int(c.scanCode), 'x', 13}), LeftWith::Enter);
        EXPECT_EQ(helpCalls, c.calls);
        EXPECT_EQ(std::string_view(buffer), "xab");  // editing went on
    }
}

TEST_F(LineEditorTest, DrawsInTheCurrentAttributeAndRestoresTheWindow) {
    SetWindow(5, 3, 50, 20);
    SetAttribute(0x0F);
    EXPECT_EQ(Edit("abc", 11, 20, 76, {13}), LeftWith::Enter);
    EXPECT_EQ(Attr(11, editRow), 0x0F);
    EXPECT_EQ(Attr(20, editRow), 0x0F);
    // Column 21 is the first one behind the field and must not take the new attribute.
    EXPECT_EQ(Attr(21, editRow), 7);
    EXPECT_EQ(GetAttribute(), 0x0F);
    const WindowRect window = GetWindow();
    EXPECT_EQ(window.left, 5);
    EXPECT_EQ(window.top, 3);
    EXPECT_EQ(window.right, 50);
    EXPECT_EQ(window.bottom, 20);
}

TEST_F(LineEditorTest, NeverWritesBeyondTheBuffer) {
    char small[5] = {'a', 'b', 'c', 'd', 'e'};  // not even terminated
    Keys(Script({Typed("xyz"), {13}}));
    // The span's 4 bytes limit the text, not the maximum of 76: three characters and the
    // terminator fit. "abcd" is cut to "abc", which is full, so x, y and z replace its characters
    // in place.
    EXPECT_EQ(LineEditor(11, editRow, 20, std::span<char>(small, 4), 76), LeftWith::Enter);
    EXPECT_EQ(std::string_view(small), "xyz");
    // The fifth byte lies outside the span and shows any write past its end.
    EXPECT_EQ(small[4], 'e');
}
