/*
 * Checks what MessageLine and YesNoPrompt leave on the screen and what they return in the modes
 * Question, Acknowledge, Notice and RemoveNotice. The fixture paints row 24 with a known pattern;
 * a test then feeds a key script and reads characters, attributes, cursor and leftover keys back
 * from the test console. A script that runs out throws KeyScriptExhausted, which freezes a message
 * while it still waits. Expected start columns follow (left + right - length) / 2, held at the
 * left edge of the area.
 */
#include "platform/results.h"
#include "tests/support/screen_fixture.h"

namespace {

class MessageLineTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // A menu bar line under the message row, in its own colours.
        SetAttribute(0x1E);
        // The row is filled from edge to edge, so columns 1, 79 and 80, which lie outside the
        // usual area of 2 to 78, show whether a message spills over.
        FillChar(1, 24, 'x', 80);
        SetAttribute(7);
    }
};

// Runs a message whose key script runs out while it waits, so the screen can be
// looked at as the user sees it during the wait.
void ShowWhileWaiting(std::string_view text, MessageMode mode, std::vector<int> keys = {}) {
    InstallTestConsole(std::move(keys));
    EXPECT_THROW(MessageLine(2, 24, 78, text, mode), KeyScriptExhausted);
}

}  // namespace

TEST_F(MessageLineTest, QuestionStandsCentredWithItsSuffix) {
    ShowWhileWaiting("Datei existiert, überschreiben?"_cp437, MessageMode::Question, {'x'});
    // Text and suffix take 31 + 20 = 51 characters, so they start at (2 + 78 - 51) / 2 = 14 and
    // end at 64. The scripted 'x' was dropped without ending the wait.
    EXPECT_EQ(Row(24), "x" + std::string(12, ' ') + "Datei existiert, überschreiben? [ESC:ABBROCH] (J/N)" +
                           std::string(14, ' ') + "xx");
    EXPECT_EQ(RowPart(24, 14, 5), "Datei");
    EXPECT_EQ(Attr(2, 24), 0x4F);
    EXPECT_EQ(Attr(78, 24), 0x4F);
    EXPECT_EQ(Attr(1, 24), 0x1E);
    EXPECT_EQ(Attr(79, 24), 0x1E);
    EXPECT_EQ(CursorColumn(), 14 + 51);
    EXPECT_EQ(CursorRow(), 24);
}

TEST_F(MessageLineTest, QuestionAnswers) {
    struct Case {
        std::vector<int> keys;
        int result;
    };
    const Case cases[] = {
        {{'J'}, Answer::Yes},
        {{'j'}, Answer::Yes},
        {{'N'}, Answer::No},
        {{'n'}, Answer::No},
        {{27}, Answer::Cancel},
        {{'x', 13, 0, int(ScanCode::Up), 'J'},
         Answer::Yes},  // other keys, extended ones included, are dropped
    };
    const std::string before = Row(24);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.front());
        Keys(c.keys);
        EXPECT_EQ(YesNoPrompt(2, 24, 78, "Datei geändert, abspeichern?"_cp437), c.result);
        EXPECT_EQ(KeysLeft(), 0);
        EXPECT_EQ(Row(24), before);
        EXPECT_EQ(Attr(40, 24), 0x1E);
    }
    // The last case feeds 'x', Enter and Up, none of them an answer, and the prompt drops them
    // without a beep, unlike the popup menu.
    EXPECT_EQ(Beeps(), 0);
}

TEST_F(MessageLineTest, AcknowledgeReturnsTheKeyAndRestoresTheRow) {
    ShowWhileWaiting("Zelle ist leer"_cp437, MessageMode::Acknowledge);
    EXPECT_EQ(RowPart(24, 29, 22), " Zelle ist leer (OK?) ");
    EXPECT_EQ(Attr(30, 24), 0x4F);

    // The exception left the message above standing, so the row is painted afresh before it is
    // recorded as the state to come back to.
    SetUp();
    const std::string before = Row(24);
    Keys({0, int(ScanCode::Down)});
    EXPECT_EQ(MessageLine(2, 24, 78, "Zelle ist leer"_cp437, MessageMode::Acknowledge), 0);
    EXPECT_EQ(KeysLeft(), 0);  // the arrow key's scan code is consumed too
    EXPECT_EQ(Row(24), before);
    Keys({'q'});
    EXPECT_EQ(MessageLine(2, 24, 78, "Zelle ist leer"_cp437, MessageMode::Acknowledge), 'q');
}

TEST_F(MessageLineTest, NoticeStaysUntilItIsRemoved) {
    const ConsoleGrid before = consoleGrid;
    MessageLine(2, 24, 78, "Speichern..."_cp437, MessageMode::Notice);
    EXPECT_EQ(RowPart(24, 1, 80), "x" + std::string(32, ' ') + "Speichern..." + std::string(33, ' ') + "xx");
    EXPECT_EQ(Attr(2, 24), 0x4F);
    MessageLine(2, 24, 78, ""_cp437, MessageMode::RemoveNotice);
    // Grid indexes start at 0, so cells[23] is screen row 24. Attributes are compared too, because
    // restoring characters alone would leave the message colours behind.
    for (int column = 0; column < 80; ++column) {
        ASSERT_EQ(consoleGrid.cells[23][column].ch, before.cells[23][column].ch);
        ASSERT_EQ(consoleGrid.cells[23][column].attr, before.cells[23][column].attr);
    }
}

TEST_F(MessageLineTest, MessageDuringANoticeTakesOverTheSaveBuffer) {
    MessageLine(2, 24, 78, "Sortieren..."_cp437, MessageMode::Notice);
    const std::string withNotice = Row(24);
    Keys({13});
    // The acknowledgement saves the row as it finds it, notice included, over what the notice had
    // saved.
    MessageLine(2, 24, 78, "Zu viele Zeilen"_cp437, MessageMode::Acknowledge);
    EXPECT_EQ(Row(24), withNotice);
    MessageLine(2, 24, 78, ""_cp437, MessageMode::RemoveNotice);
    EXPECT_EQ(Row(24), withNotice);  // the notice comes back, not the row under it
}

TEST_F(MessageLineTest, AttributeAndWindowSurviveEveryMode) {
    const MessageMode modes[] = {MessageMode::Acknowledge, MessageMode::Question, MessageMode::Notice,
                                 MessageMode::RemoveNotice};
    for (const MessageMode mode : modes) {
        SCOPED_TRACE(static_cast<int>(mode));
        SetWindow(5, 3, 60, 20);
        SetAttribute(0x2A);
        // One 'n' serves both waiting modes: it answers the question with No and acknowledges the
        // message.
        Keys({'n'});
        MessageLine(2, 24, 78, "Fehler"_cp437, mode);
        EXPECT_EQ(GetAttribute(), 0x2A);
        const WindowRect window = GetWindow();
        EXPECT_EQ(window.left, 5);
        EXPECT_EQ(window.top, 3);
        EXPECT_EQ(window.right, 60);
        EXPECT_EQ(window.bottom, 20);
        SetWindow(1, 1, 80, 25);
    }
}

TEST_F(MessageLineTest, OverlongTextKeepsItsSuffixInsideTheArea) {
    // An area of 30 columns: the text loses its end, the suffix stays whole.
    EXPECT_THROW(MessageLine(11, 10, 40, "abcdefghijklmnopqrstuvwxyz"_cp437, MessageMode::Question),
                 KeyScriptExhausted);
    // 30 columns less 20 for the suffix leave room for 10 letters. The centring sum gives (11 + 40
    // - 30) / 2 = 10, so the start is held at column 11.
    EXPECT_EQ(RowPart(10, 10, 32), " abcdefghij [ESC:ABBROCH] (J/N) ");
}

TEST_F(MessageLineTest, ConstantsProgramKeepsItsWindowSuffixAndColours) {
    struct Case {
        bool monochrome;
        int attribute;
    };
    for (const Case c : {Case{false, 0x34}, Case{true, 0x70}}) {
        SCOPED_TRACE(c.monochrome);
        SetUp();
        toolkitProfile = ConstantsProfile(c.monochrome);
        // Coordinates count from this window, so area columns 1 to 76 are screen columns 3 to 78
        // and column 2 keeps the menu bar's attribute.
        SetWindow(3, 2, 78, 24);  // window row 23 is screen row 24
        Keys({});
        EXPECT_THROW(MessageLine(1, 23, 76, "Bibliothek löschen?"_cp437, MessageMode::Question),
                     KeyScriptExhausted);
        // (1 + 76 - 39) / 2 = 19 in the window, screen column 21
        EXPECT_EQ(RowPart(24, 20, 41), " Bibliothek löschen? [ESC:ABBRECH] (J/N) ");
        EXPECT_EQ(Attr(21, 24), c.attribute);
        EXPECT_EQ(Attr(3, 24), c.attribute);
        EXPECT_EQ(Attr(2, 24), 0x1E);
    }
}
