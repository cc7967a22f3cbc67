// Search and replace on the test console: the F3 dialog and its prompts and
// options, jumps, the text search with its options, replace runs and their
// messages. Screen rows and columns are 1-based; cells are named as on screen
// (A0 top left).
#include "editing/search.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/results.h"
#include "sheet/sheet.h"
#include "sheet_view/colours.h"
#include "sheet_view/display.h"
#include "sheet_view/navigation.h"
#include "tests/support/key_script.h"
#include "tests/support/sheet_cells.h"
#include "tests/support/sheet_screen_fixture.h"

namespace {

// Shared by the tests through CountBreak, which takes no argument that could carry a counter.
// SetUp sets it back to zero, so a count from one test can't leak into the next.
int breakCalls = 0;
// What a break hook throws to leave the interrupted operation.
struct LeftByBreak {};
// A hook that returns normally, so the interrupted scan carries on afterwards; throwing
// LeftByBreak is the other way out that the tests try.
void CountBreak() { ++breakCalls; }

// The text without its trailing blanks.
std::string WithoutTrailingBlanks(const std::string& text) {
    // The index of the last non-blank is one less than the length to keep: "ab  " gives 1 and so
    // "ab". An empty or all-blank text has no such index and yields "".
    const auto last = text.find_last_not_of(' ');
    return last == std::string::npos ? "" : text.substr(0, last + 1);
}

const std::string blankRow(80, ' ');

// Two ways lead into the code under test. Dialog plays keys through SearchDialog, which only
// leaves a request in searchState; SearchFor and ReplaceBy write such a request directly, and Run
// then carries it out. While keys are taken, the screen is recorded in reads, one entry per key
// and not per key code, so reads[i] shows what stood there just before key i of the script was
// used. Adding or removing a key in a script therefore shifts the indexes of the checks after it.
class SearchTest : public SheetScreenFixture {
protected:
    // The base fixture comes first, then search state, options and colours go back to their
    // defaults, so tests can change these globals freely. The drawing step comes last because it
    // needs the layout; several tests read sheetView.columnX afterwards to find a cell on the
    // screen.
    void SetUp() override {
        SheetScreenFixture::SetUp();
        ResetSearchState();
        ResetSearchOptions();
        breakCalls = 0;
        SetDefaultColours();
        SetUpLayout();
        // Draw the window once, as the main loop does, so the column table is set.
        sheetView.interactive = 0;
        Navigate(sheetView, KeyList{keyListEnd});
        sheetView.interactive = 1;
    }

    // Runs the dialog to its end; the script must hold exactly its keys.
    static int Dialog(std::vector<int> script) {
        // A key left over means the dialog ended earlier than the script assumes. The check is an
        // EXPECT, so the result still reaches the caller and both mismatches are reported.
        RecordKeys(std::move(script));
        const int result = SearchDialog();
        EXPECT_EQ(KeysLeft(), 0);
        return result;
    }

    // The main loop's F3 and Ctrl+L path after the request is set.
    static void Run(std::vector<int> script) {
        // PrepareSearch has to come before RunSearch, which works on the state it prepares. An
        // empty script is valid too: a jump, or a call with no request, must finish without taking
        // a key.
        RecordKeys(std::move(script));
        PrepareSearch();
        RunSearch();
        EXPECT_EQ(KeysLeft(), 0);
    }

    // Leaves the same request that the dialog sets when a term is confirmed with Enter. It doesn't
    // touch replacing or the cursor, so the search begins wherever the cursor was put.
    static void SearchFor(const char* text) {
        std::strcpy(searchState.searchText, text);
        searchState.request = SearchRequest::Text;
    }
    // Adds the replacement and the replacing flag on top of the text request, matching the state
    // the replace menu leaves. An empty replacement is allowed and deletes the found texts.
    static void ReplaceBy(const char* search, const char* replacement) {
        SearchFor(search);
        std::strcpy(searchState.replacementText, replacement);
        searchState.replacing = 1;
    }
    static void CursorTo(const char* name) { ShowCell(sheetView, CellIndex(name)); }

    // The attribute SetColors gives for the pair.
    static int Colours(int foreground, int background) {
        // SetColors hands back the attribute that was in force. Putting it back afterwards keeps
        // this helper from changing the colour of whatever is drawn next.
        const int saved = SetColors(foreground, background);
        const int attribute = GetAttribute();
        SetAttribute(saved);
        return attribute;
    }
    static int MenuColours() { return Colours(colorScheme.menuForeground, colorScheme.menuBackground); }
};

// ---- The dialog -------------------------------------------------------------

TEST_F(SearchTest, MainMenuAndEscBlankTheDialogRowsOnly) {
    // Taken before the dialog opens, to be compared after it closes: the dialog may use rows 23
    // and 24 but must leave row 25 as it was.
    const std::string menuBar = Row(25);
    EXPECT_EQ(Dialog({Key::Esc}), Completion::NotDone);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(WithoutTrailingBlanks(reads[0].Row(23)), "     Suchen   Wechseln  Optionen");
    // The selected item has the menu colours swapped. Column 5 is the blank in front of "Suchen"
    // and belongs to its bar, while column 15 is the W of "Wechseln", which isn't selected.
    EXPECT_EQ(reads[0].Attr(5, 23), Colours(colorScheme.menuBackground, colorScheme.menuForeground));
    EXPECT_EQ(reads[0].Attr(15, 23), MenuColours());
    // Offset 4 is column 5, so 74 characters reach to column 78, the same two ends whose colours
    // are checked below.
    EXPECT_EQ(Row(23).substr(4, 74), std::string(74, ' '));
    EXPECT_EQ(Row(24).substr(4, 74), std::string(74, ' '));
    EXPECT_EQ(Attr(5, 24), MenuColours());
    EXPECT_EQ(Attr(78, 23), MenuColours());
    EXPECT_EQ(Row(25), menuBar);
    EXPECT_EQ(searchState.request, SearchRequest::None);
}

TEST_F(SearchTest, SearchMenuShowsItsLabelsAndTheContinueHint) {
    // Enter opens the search menu, the first Esc goes back one level and the second leaves the
    // dialog, hence three reads: main menu, search menu, main menu.
    EXPECT_EQ(Dialog({Key::Enter, Key::Esc, Key::Esc}), Completion::NotDone);
    ASSERT_EQ(reads.size(), 3u);
    const AtRead& menu = reads[1];
    EXPECT_EQ(WithoutTrailingBlanks(menu.Row(23)), "    Suchen nach:  Spalt   Reihe   Zelle   Begriff");
    EXPECT_EQ(WithoutTrailingBlanks(menu.Row(24)), "    Weiter suchen:  CTRL+L");
    // Column 21 is the C of "CTRL+L", where the key colour begins; column 19 in the same row is
    // still a blank in plain menu colours. In row 23, column 19 is the S of the selected "Spalt".
    EXPECT_EQ(menu.Attr(21, 24), Colours(1, colorScheme.menuBackground));
    EXPECT_EQ(menu.Attr(19, 24), MenuColours());
    EXPECT_EQ(menu.Attr(19, 23), Colours(colorScheme.menuBackground, colorScheme.menuForeground));
    // Esc went back to the main menu.
    EXPECT_EQ(WithoutTrailingBlanks(reads[2].Row(23)), "     Suchen   Wechseln  Optionen");
    EXPECT_EQ(reads[2].Row(24).substr(4, 74), std::string(74, ' '));
}

// Covers the whole way of a jump: the dialog stores the reference, then PrepareSearch and
// RunSearch move the cursor. A column jump keeps the row and a row jump keeps the column, so from
// B4 "c" leads to C4 and 125 to B125.
TEST_F(SearchTest, JumpPromptsReadTheirReferenceAndMoveTheCursor) {
    struct Case {
        const char* name;
        int item;  // Spalt 0, Reihe 1, Zelle 2
        std::vector<int> edit;
        const char* prompt;  // row 24 at the first field read
        // 1-based column of the first character of the input field; the column before it must
        // still have the menu colours.
        int fieldColumn;
        SearchRequest request;
        const char* target;
    };
    // The Del keys clear the reference already in the field before the new one is typed. The last
    // case shows that lower case and a blank inside the reference are accepted: "a 1" is A1.
    const Case cases[] = {
        {"column", 0, Script({Key::Del, Key::Del, Typed("c")}), "    Spalt-Nr: A", 15, SearchRequest::Column,
         "C4"},
        {"two-letter column", 0, Script({Key::Del, Key::Del, Typed("DV")}), "    Spalt-Nr: A", 15,
         SearchRequest::Column, "DV4"},
        {"row", 1, Script({Key::Del, Typed("125")}), "    Reihe-Nr: 0", 15, SearchRequest::Row, "B125"},
        {"cell", 2, Script({Key::Del, Key::Del, Typed("B7")}), "    Spalt und Reihe-Nr (z.B. A1): A0", 35,
         SearchRequest::Cell, "B7"},
        {"cell with blanks", 2, Script({Key::Del, Key::Del, Typed("a 1")}),
         "    Spalt und Reihe-Nr (z.B. A1): A0", 35, SearchRequest::Cell, "A1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The prompts are expected to offer the defaults A, 0 and A0 in every case, so what the
        // preceding case entered has to be gone.
        ResetSearchState();
        reads.clear();
        menuSettings.choice = 0;  // the menus share their last choice
        CursorTo("B4");
        std::vector<int> keys = {Key::Enter};
        for (int i = 0; i < c.item; ++i) {
            // An arrow key is a sequence of codes and is appended as a range, whereas Enter is a
            // single code. A whole sequence still counts as one entry in reads.
            keys.insert(keys.end(), Key::Right.begin(), Key::Right.end());
        }
        keys.push_back(Key::Enter);
        keys.insert(keys.end(), c.edit.begin(), c.edit.end());
        keys.push_back(Key::Enter);
        EXPECT_EQ(Dialog(keys), Completion::Done);
        ASSERT_GE(reads.size(), 4u);
        // One read for the main menu, one for each Right, one for the Enter that picks the item,
        // then the field. For "Zelle", item 2, these are reads 0 to 3, and the field is first seen
        // in reads[4].
        const AtRead& field = reads[2 + c.item];
        EXPECT_EQ(WithoutTrailingBlanks(field.Row(24)), c.prompt);
        EXPECT_EQ(field.Attr(c.fieldColumn, 24), Colours(0, 15));
        EXPECT_EQ(field.Attr(c.fieldColumn - 1, 24), MenuColours());
        EXPECT_EQ(searchState.request, c.request);
        EXPECT_EQ(Row(24).substr(4, 74), std::string(74, ' '));
        // No keys are queued: carrying out a jump must neither ask nor wait, and must not leave a
        // search active for Ctrl+L to continue.
        RecordKeys({});
        PrepareSearch();
        RunSearch();
        EXPECT_EQ(sheetView.index, CellIndex(c.target));
        EXPECT_EQ(searchState.active, 0);
        EXPECT_EQ(Beeps(), 0);
    }
}

TEST_F(SearchTest, RejectedNumbersKeepThePromptAndEscReturnsToTheSearchMenu) {
    // Reihe 200 beeps and asks again with the old row; Esc goes to the menu on "Reihe".
    EXPECT_EQ(Dialog(Script({{Key::Enter},
                             Key::Right,
                             {Key::Enter},
                             Key::Del,
                             Typed("200"),
                             {Key::Enter},
                             {Key::Esc},
                             {Key::Esc},
                             {Key::Esc}})),
              Completion::NotDone);
    EXPECT_EQ(Beeps(), 1);
    // The Enter after "200" is read 7, so read 8 is the prompt shown again and read 9 the search
    // menu after Esc. Column 27 there is the R of "Reihe", still selected.
    EXPECT_EQ(WithoutTrailingBlanks(reads[8].Row(24)), "    Reihe-Nr: 0");
    EXPECT_EQ(reads[9].Attr(27, 23), Colours(colorScheme.menuBackground, colorScheme.menuForeground));
    // The rejected number must not have reached the stored row.
    EXPECT_EQ(searchState.row, 0);

    // A cell that does not read: the prompt again, without a beep.
    reads.clear();
    menuSettings.choice = 0;
    // "7B" has the digit before the letter and so is no cell name. With one more Right and one
    // more Del than above, the repeated prompt is read 9.
    EXPECT_EQ(Dialog(Script({{Key::Enter},
                             Key::Right,
                             Key::Right,
                             {Key::Enter},
                             Key::Del,
                             Key::Del,
                             Typed("7B"),
                             {Key::Enter},
                             {Key::Esc},
                             {Key::Esc},
                             {Key::Esc}})),
              Completion::NotDone);
    EXPECT_EQ(Beeps(), 0);
    EXPECT_EQ(WithoutTrailingBlanks(reads[9].Row(24)), "    Spalt und Reihe-Nr (z.B. A1): A0");
}

// End goes to the last item, "Begriff", so its field is first seen in read 3, after Enter, End and
// Enter.
TEST_F(SearchTest, SearchTermPromptEndings) {
    // Enter with a text asks for the search.
    EXPECT_EQ(Dialog(Script({{Key::Enter}, Key::End, {Key::Enter}, Typed("mai"), {Key::Enter}})),
              Completion::Done);
    EXPECT_EQ(searchState.request, SearchRequest::Text);
    EXPECT_STREQ(searchState.searchText, "mai");
    EXPECT_EQ(WithoutTrailingBlanks(reads[3].Row(24)), "    Begriff:");
    EXPECT_EQ(searchState.replacing, 0);

    // Tab goes back to the "Suchen nach:" menu, an empty Enter to the main menu.
    ResetSearchState();
    reads.clear();
    // Tab leaves the field but keeps the typed "x" and the selection on "Begriff". Hence the next
    // Enter opens the same field, and one Del is needed to empty it before the last Enter.
    EXPECT_EQ(Dialog(Script({{Key::Enter},
                             Key::End,
                             {Key::Enter},
                             Typed("x"),
                             {Key::Tab},
                             {Key::Enter},
                             Key::Del,
                             {Key::Enter},
                             {Key::Esc}})),
              Completion::NotDone);
    EXPECT_EQ(WithoutTrailingBlanks(reads[5].Row(23)), "    Suchen nach:  Spalt   Reihe   Zelle   Begriff");
    EXPECT_EQ(WithoutTrailingBlanks(reads.back().Row(23)), "     Suchen   Wechseln  Optionen");
    EXPECT_EQ(searchState.request, SearchRequest::None);
}

// The Right in the main menu leaves the shared choice at 1, so the replace menu opens on its
// second item and the first field filled is "Ändern in:". Confirming it with "7" can't start
// anything yet. Up then leads to "Suche nach" for the "5", and confirming the replacement once
// more, now with both texts present, ends the dialog with Done.
TEST_F(SearchTest, ReplaceFieldsShowTheirTextsAndStartAReplaceRun) {
    // "Ändern in: " without a search text shows the menu again.
    EXPECT_EQ(Dialog(Script({Key::Right,
                             {Key::Enter},
                             {Key::Enter},
                             Typed("7"),
                             {Key::Enter},
                             Key::Up,
                             {Key::Enter},
                             Typed("5"),
                             {Key::Enter},
                             Key::Down,
                             {Key::Enter},
                             {Key::Enter}})),
              Completion::Done);
    const AtRead& menu = reads[2];
    EXPECT_EQ(WithoutTrailingBlanks(menu.Row(23)), "    Suche nach");
    EXPECT_EQ(WithoutTrailingBlanks(menu.Row(24)), "    Ändern in:");
    // After the replacement field: its text in the menu colours, the menu again.
    const AtRead& again = reads[5];
    EXPECT_EQ(WithoutTrailingBlanks(again.Row(24)), "    Ändern in:   7");
    // Column 18 is where the field's text starts, here the 7.
    EXPECT_EQ(again.Attr(18, 24), MenuColours());
    EXPECT_EQ(searchState.replacing, 1);
    EXPECT_EQ(searchState.request, SearchRequest::Text);
    EXPECT_STREQ(searchState.searchText, "5");
    EXPECT_STREQ(searchState.replacementText, "7");
    EXPECT_EQ(searchState.count, 0);
    EXPECT_EQ(WithoutTrailingBlanks(reads[9].Row(23)), "    Suche nach   5");
}

TEST_F(SearchTest, LongReplaceFieldTextsStayInsideTheirFieldAndLeaveNothingBehind) {
    // 71 characters; the field from column 18 to 77 shows 60 of them.
    const std::string longText(71, 'x');
    EXPECT_EQ(
        Dialog(Script(
            {Key::Right, {Key::Enter}, {Key::Enter}, Typed(longText), {Key::Enter}, {Key::Esc}, {Key::Esc}})),
        Completion::NotDone);
    EXPECT_STREQ(searchState.replacementText, longText.c_str());
    // The last two reads belong to the two Esc keys, so the last but one is the replace menu drawn
    // again after the long text was confirmed. The text is stored whole, all 71 characters; only
    // its display is cut.
    const AtRead& shown = reads[reads.size() - 2];
    EXPECT_EQ(shown.Part(24, 18, 60), std::string(60, 'x'));
    EXPECT_EQ(shown.Part(24, 78, 3), "   ");
    // Compares the full 80 columns, not just 5 to 78, so that a character drawn past the field's
    // end and left there would be noticed.
    for (int row = 23; row <= 24; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(GridRowUtf8(row - 1), blankRow);  // 0-based
    }
}
// The four options stand two by two and are numbered row by row: Bereiche 0, GanzWort 1,
// Buchstäbl. 2, WechselAbfrag 3. From item 2 the script visits 3, 1 and 0, and each Enter flips
// the option it is on. The read after that Enter shows the new value, which gives the indexes 4,
// 6, 8 and 10.
TEST_F(SearchTest, OptionsShowTheirValuesAndFlip) {
    // The options menu starts on the shared choice, here "Buchstäbl." (item 2).
    EXPECT_EQ(Dialog(Script({Key::Right,
                             Key::Right,
                             {Key::Enter},
                             {Key::Enter},
                             Key::Right,
                             {Key::Enter},
                             Key::Up,
                             {Key::Enter},
                             Key::Left,
                             {Key::Enter},
                             {Key::Esc},
                             {Key::Esc}})),
              Completion::NotDone);
    ASSERT_EQ(reads.size(), 12u);
    const AtRead& start = reads[3];
    EXPECT_EQ(WithoutTrailingBlanks(start.Row(23)), "    Bereiche       Global  GanzWort       Nein");
    EXPECT_EQ(WithoutTrailingBlanks(start.Row(24)), "    Buchstäbl.     Ja      WechselAbfrag  Ja");
    EXPECT_EQ(start.Attr(20, 23), Colours(colorScheme.keyLabelColour, colorScheme.menuBackground));
    EXPECT_EQ(start.Attr(43, 24), Colours(colorScheme.keyLabelColour, colorScheme.menuBackground));
    EXPECT_EQ(start.Attr(5, 24), Colours(colorScheme.menuBackground, colorScheme.menuForeground));
    EXPECT_EQ(reads[4].Part(24, 20, 4), "Nein");  // Buchstäbl. off
    EXPECT_EQ(reads[6].Part(24, 43, 4), "Nein");  // WechselAbfrag off
    // GanzWort on also turns Buchstäbl. on again.
    EXPECT_EQ(reads[8].Part(23, 43, 4), "Ja  ");
    // The two blanks after "Ja" are part of the check: the shorter value has to cover the whole of
    // the earlier "Nein".
    EXPECT_EQ(reads[8].Part(24, 20, 4), "Ja  ");
    EXPECT_EQ(reads[10].Part(23, 20, 6), "Fortl.");
    EXPECT_FALSE(searchOptions.global);
    EXPECT_TRUE(searchOptions.wholeWord);
    EXPECT_TRUE(searchOptions.exactCase);
    EXPECT_FALSE(searchOptions.confirmReplace);
    EXPECT_EQ(searchState.request, SearchRequest::None);
}

// ---- Searching --------------------------------------------------------------

class TextSearchTest : public SearchTest {
protected:
    // The base SetUp has to run first, since it resets the colours, the options and the search
    // state that are changed here. The three texts lie in the order of the scan, and the match
    // begins at character 0 in A0 and B3 but at 3 in C5.
    void SetUp() override {
        SearchTest::SetUp();
        colorScheme.matchForeground = 10;  // tell the found text from the cell text
        PutText("A0", "Mai");
        PutText("B3", "Maisfeld");
        PutText("C5", "im Mai");
        SearchFor("mai");
        searchOptions.exactCase = false;
    }
    // The found text lies in the cursor cell, so it differs from the rest of that cell by its
    // foreground only.
    int MatchColours() const { return Colours(colorScheme.matchForeground, colorScheme.cursorBackground); }
};

// The first match is in the cursor cell itself, since a fresh search starts at that cell's first
// character. Each Ctrl+L then goes one match further, and the fourth read is back at A0.
TEST_F(TextSearchTest, CtrlLWalksTheMatchesAndGlobalWrapsToA0) {
    CursorTo("A0");
    Run({Key::Ctrl('L'), Key::Ctrl('L'), Key::Ctrl('L'), 'x'});
    ASSERT_EQ(reads.size(), 4u);
    const char* const found[] = {"A0", "B3", "C5", "A0"};
    for (std::size_t i = 0; i < reads.size(); ++i) {
        SCOPED_TRACE(found[i]);
        EXPECT_EQ(reads[i].cursorIndex, CellIndex(found[i]));
    }
    EXPECT_STREQ(searchState.searchText, "MAI");  // prepared for the case rule
    // The found characters in the match colours, the rest of the cursor cell as it is.
    const int x = sheetView.columnX[0];
    // With the window at the top left, sheet row n is drawn on screen row n + 3, so A0 is on row 3
    // and C5 on row 8. "Mai" fills x to x + 2 in A0; in "im Mai" it starts at offset 3, which
    // leaves offset 2, the blank, in the cell's own colours.
    EXPECT_EQ(reads[0].Attr(x, 3), MatchColours());
    EXPECT_EQ(reads[0].Attr(x + 2, 3), MatchColours());
    EXPECT_EQ(reads[0].Attr(x + 3, 3), Colours(colorScheme.textColour, colorScheme.cursorBackground));
    const int c5 = sheetView.columnX[2];
    EXPECT_EQ(reads[2].Attr(c5 + 2, 8), Colours(colorScheme.textColour, colorScheme.cursorBackground));
    EXPECT_EQ(reads[2].Attr(c5 + 3, 8), MatchColours());
    // The key that leaves ends the search, is used up and the highlight is gone.
    EXPECT_EQ(searchState.active, 0);
    EXPECT_EQ(Attr(x, 3), Colours(colorScheme.textColour, colorScheme.cursorBackground));
    EXPECT_EQ(sheetView.state, ViewState::RedrawRequest);
    EXPECT_EQ(Beeps(), 0);
}

// Each lap over the sheet wraps back to A0, and so does a new search after one that
// already wrapped.
TEST_F(TextSearchTest, GlobalSearchWrapsOnEveryLap) {
    CursorTo("A0");
    Run({Key::Ctrl('L'), Key::Ctrl('L'), Key::Ctrl('L'), Key::Ctrl('L'), Key::Ctrl('L'), Key::Ctrl('L'),
         Key::Esc});
    const char* const found[] = {"A0", "B3", "C5", "A0", "B3", "C5", "A0"};
    ASSERT_EQ(reads.size(), std::size(found));
    for (std::size_t i = 0; i < reads.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reads[i].cursorIndex, CellIndex(found[i]));
    }
    reads.clear();
    // No new SearchFor is needed: the text and request of the first run still stand, and Run
    // starts a fresh search with them at the cursor, so C5 is found first.
    CursorTo("C5");
    Run({Key::Ctrl('L'), Key::Esc});
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].cursorIndex, CellIndex("C5"));
    EXPECT_EQ(reads[1].cursorIndex, CellIndex("A0"));
    EXPECT_EQ(Beeps(), 0);
}

TEST_F(TextSearchTest, OnwardScopeStopsAtTheLastCell) {
    searchOptions.global = false;
    CursorTo("B3");
    // The second Ctrl+L finds nothing behind C5. This beeps and shows a message that waits for a
    // key, which is what the blank at the end of the script is for.
    Run({Key::Ctrl('L'), Key::Ctrl('L'), ' '});
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads[0].cursorIndex, CellIndex("B3"));
    EXPECT_EQ(reads[1].cursorIndex, CellIndex("C5"));
    EXPECT_EQ(Beeps(), 1);
    // Messages are centred: the blanks in front are (78 - length) / 2, rounded down. This one has
    // 33 characters, which gives 22; the other indents expected in the tests below follow the same
    // sum.
    EXPECT_EQ(WithoutTrailingBlanks(reads[2].Row(24)),
              std::string(22, ' ') + "Suchbegriff Nicht gefunden! (OK?)");
    // Nothing found leaves the search in progress, behind the last found text.
    EXPECT_EQ(searchState.active, 1);
}

TEST_F(TextSearchTest, WholeWordPassesOverWordParts) {
    // In "Maisfeld" the match is followed by a letter, so B3 is left out and the Ctrl+L after C5
    // wraps straight to A0.
    searchOptions.wholeWord = true;
    CursorTo("A0");
    Run({Key::Ctrl('L'), Key::Ctrl('L'), Key::Esc});
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads[0].cursorIndex, CellIndex("A0"));
    EXPECT_EQ(reads[1].cursorIndex, CellIndex("C5"));  // Maisfeld passed over
    EXPECT_EQ(reads[2].cursorIndex, CellIndex("A0"));
}

TEST_F(TextSearchTest, ExactCaseAndWordSeparators) {
    struct Case {
        const char* text;
        const char* search;
        bool exactCase;
        bool wholeWord;
        // 0-based position in the code-page text, where an umlaut counts as one character. In
        // "ÄMai Mai" the first "Mai" touches the Ä and is refused, so the second one, at 5, is
        // expected.
        int start;  // -1: not found
    };
    const Case cases[] = {
        {"Mai", "mai", true, false, -1},
        {"MAI", "mai", false, false, 0},
        {"mäi", "MÄI", false, false, -1},  // only a-z fold
        {"mäi", "MäI", false, false, 0},
        {"Maisfeld Mai", "Mai", true, true, 9},
        {"x-Mai.", "Mai", true, true, 2},
        {"ÄMai Mai", "Mai", true, true, 5},  // code-page letters are word characters
        {"  Mai", "Mai", true, true, 2},     // alignment blanks separate
        {"abcabc", "bc", true, false, 1},
        {"", "a", true, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ResetSheet();
        // Puts the search back to its beginning; otherwise FindNext could go on from the match of
        // the preceding case.
        ResetSearchState();
        // Both texts are turned into the sheet's code page, since the UTF-8 literals hold two
        // bytes for an umlaut and would shift the expected positions.
        const std::string text = Utf8ToCp437(c.text);
        if (!text.empty()) {
            PutText("A0", text.c_str());
        }
        std::strcpy(searchState.searchText, Utf8ToCp437(c.search).c_str());
        searchOptions.exactCase = c.exactCase;
        searchOptions.wholeWord = c.wholeWord;
        RecordKeys({});
        EXPECT_EQ(FindNext(), c.start >= 0 ? Completion::Done : Completion::NotDone);
        EXPECT_EQ(searchState.found, c.start >= 0 ? 1 : 0);
        if (c.start >= 0) {
            EXPECT_EQ(searchState.index, 0);
            EXPECT_EQ(searchState.start, c.start);
            // The end is inclusive: "Mai" found at 9 ends at 9 + 3 - 1 = 11.
            EXPECT_EQ(searchState.end, c.start + static_cast<int>(std::strlen(searchState.searchText)) - 1);
        }
    }
}

// An empty term must count as not found, not as a match at every position. After the reset there
// is no request at all, so the same path must leave the cursor on C5 and neither beep nor wait for
// a key.
TEST_F(TextSearchTest, EmptySearchTextFindsNothingAndCtrlLBeforeAnyRequestDoesNothing) {
    searchState.searchText[0] = '\0';
    RecordKeys({});
    EXPECT_EQ(FindNext(), Completion::NotDone);

    ResetSearchState();
    CursorTo("C5");
    Run({});
    EXPECT_EQ(sheetView.index, CellIndex("C5"));
    EXPECT_EQ(searchState.active, 0);
    EXPECT_EQ(Beeps(), 0);
}

TEST_F(TextSearchTest, SearchAfterAJumpStartsAtTheCellsFirstCharacter) {
    searchState.request = SearchRequest::Cell;  // jump to A0
    CursorTo("C5");
    Run({});
    ASSERT_EQ(sheetView.index, CellIndex("A0"));
    SearchFor("Mai");
    // With the global scope a search that began too late could still come round to A0. Stopping at
    // the last cell means A0 is reached only if the scan really starts at its first character.
    searchOptions.global = false;
    Run({Key::Esc});
    EXPECT_EQ(reads.back().cursorIndex, CellIndex("A0"));
}

// A failed search stays in progress for Ctrl+L; a new one from the dialog used to
// begin behind the start of the cursor cell and found B3 first.
TEST_F(TextSearchTest, ANewSearchFromTheDialogAfterAFailedOneStartsAtTheCellsFirstCharacter) {
    // Without wrapping, a start behind the first character of A0 can't be hidden by a second lap.
    searchOptions.global = false;
    CursorTo("A0");
    SearchFor("zzz");
    Run({' '});  // "Suchbegriff Nicht gefunden!" waits for a key
    ASSERT_EQ(searchState.active, 1);
    // The three Del keys clear the "zzz" of the failed search, which the field still offers.
    EXPECT_EQ(Dialog(Script({{Key::Enter},
                             Key::End,
                             {Key::Enter},
                             Key::Del,
                             Key::Del,
                             Key::Del,
                             Typed("Mai"),
                             {Key::Enter}})),
              Completion::Done);
    reads.clear();
    Run({Key::Esc});
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].cursorIndex, CellIndex("A0"));
    EXPECT_EQ(searchState.start, 0);
}

TEST_F(TextSearchTest, TheScanPollsTheBreakKey) {
    RecordKeys({});
    toolkitProfile.breakHook = CountBreak;
    // Stands for a break key pressed before the scan. The scan must call the hook once, clear the
    // flag and, as CountBreak returns, go on to find its match.
    breakPending = 1;
    EXPECT_EQ(FindNext(), Completion::Done);
    EXPECT_EQ(breakCalls, 1);
    EXPECT_EQ(breakPending, 0);
}

// ---- Replacing --------------------------------------------------------------

TEST_F(SearchTest, ReplaceWithoutConfirmationReportsTheCountAndReturnsToTheStart) {
    PutCell("A0", CellKind::Value, "15");
    PutCell("A1", CellKind::Value, "55");
    // Cleared after the cells are filled, so that the 1 expected below can only come from the
    // replacing.
    sheet.modified = 0;
    searchOptions.confirmReplace = false;
    ReplaceBy("5", "7");
    CursorTo("A0");
    // Nothing is asked during this run, so the only key is the one that confirms the count: one 5
    // in A0 and two in A1 make 3.
    Run({Key::Enter});
    EXPECT_EQ(Display("A0"), "17");
    EXPECT_EQ(Display("A1"), "77");
    EXPECT_EQ(KindAt(CellIndex("A1")), CellKind::Value);  // the kind stays
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(WithoutTrailingBlanks(reads[0].Row(24)), std::string(27, ' ') + "3 Male gewechselt. (OK?)");
    EXPECT_EQ(sheet.modified, 1);
    EXPECT_EQ(sheetView.index, CellIndex("A0"));
    EXPECT_EQ(searchState.replacing, 0);
    EXPECT_EQ(searchState.count, 0);
    EXPECT_EQ(searchState.active, 0);
    EXPECT_EQ(Beeps(), 1);  // nothing more found
}

// The run starts at A1 and changes "ba" to "baa" and "a a" to "aa aa", 3 replacements. It then
// wraps to A0, 1 more, and passes A1 and A2 again, where it finds 2 and 4, which makes 10. Text
// just put in isn't searched again in the same pass, or the run would never end.
TEST_F(SearchTest, GlobalReplaceTreatsCellsFromTheCursorOnTwice) {
    PutText("A0", "a");
    PutText("A1", "ba");
    PutText("A2", "a a");
    searchOptions.confirmReplace = false;
    ReplaceBy("a", "aa");
    CursorTo("A1");
    Run({Key::Enter});
    EXPECT_EQ(Display("A0"), "aa");
    EXPECT_EQ(Display("A1"), "baaaa");
    EXPECT_EQ(Display("A2"), "aaaa aaaa");
    EXPECT_EQ(WithoutTrailingBlanks(reads[0].Row(24)), std::string(26, ' ') + "10 Male gewechselt. (OK?)");
    EXPECT_EQ(sheetView.index, CellIndex("A1"));
}

// A text longer than the cell would be cut when the sheet is saved.
TEST_F(SearchTest, ReplacementsGrowTextsToTheCellWidthAndNoFurther) {
    struct Case {
        const char* what;
        int width;
        std::string text;
        const char* search;
        std::string replacement;
        std::string result;  // the text as it was when nothing is replaced
    };
    const std::string thirtyX(30, 'x');
    const std::string seventy(70, 'y');
    // What counts is the length after replacing, less the blanks that can go. "yyyyQ" becomes 5 -
    // 1 + 6 = 10 and fits; one more y makes 11 and is refused. The centred text has 3 blanks in
    // front and 4 behind: five b add 4 characters, taking all 3 in front and 1 behind; eight b add
    // 7 and use up all of them; nine would add 8 and change nothing.
    const Case cases[] = {
        {"up to the width", 10, "yyyyQ", "Q", "ZZZZZZ", "yyyyZZZZZZ"},
        {"one past the width", 10, "yyyyyQ", "Q", "ZZZZZZ", "yyyyyQ"},
        {"30 x for b in abc", 10, "abc", "b", thirtyX, "abc"},
        {"blanks in front give way", 10, "       abc", "b", "bb", "      abbc"},
        {"blanks behind give way", 10, "abc       ", "b", "bb", "abbc      "},
        {"centred: front blanks first", 10, "   abc    ", "b", "bbbbb", "abbbbbc   "},
        {"front and back blanks both give way", 10, "   abc    ", "b", "bbbbbbbb", "abbbbbbbbc"},
        {"and no further", 10, "   abc    ", "b", "bbbbbbbbb", "   abc    "},
        {"the widest cell", 71, seventy + "Q", "Q", "Z", seventy + "Z"},
        {"one past the widest cell", 71, seventy + "Q", "Q", "ZZ", seventy + "Q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSheet();
        reads.clear();
        sheet.cellWidth = static_cast<std::uint8_t>(c.width);
        PutText("A0", c.text.c_str());
        sheet.modified = 0;
        searchOptions.confirmReplace = false;
        searchOptions.global = false;
        ReplaceBy(c.search, c.replacement.c_str());
        CursorTo("A0");
        const bool replaced = c.text != c.result;
        // A refused replacement shows its own message before the count, so it needs a second
        // Enter. The count comes last either way and is therefore looked up with reads.back().
        Run(replaced ? std::vector<int>{Key::Enter} : std::vector<int>{Key::Enter, Key::Enter});
        EXPECT_EQ(Display("A0"), c.result);
        EXPECT_EQ(sheet.modified, replaced ? 1 : 0);
        const std::string count = WithoutTrailingBlanks(reads.back().Row(24));
        EXPECT_EQ(count, std::string(27, ' ') + (replaced ? "1" : "0") + " Male gewechselt. (OK?)");
        if (!replaced) {
            ASSERT_EQ(reads.size(), 2u);
            EXPECT_EQ(WithoutTrailingBlanks(reads[0].Row(24)),
                      std::string(9, ' ') + "Nicht gewechselt wegen unzureichender Wirtstring-Länge (OK?)");
        }
    }
}

int presentations = 0;
// The presenter that was installed before. It has to be stored before CountingPresent takes its
// place, because that function calls it to have the screen shown as usual.
void (*presentBefore)() = nullptr;
void CountingPresent() {
    ++presentations;
    presentBefore();
}

// A run without confirmation presents the screen at a human rate, not once per
// replacement; a text that cannot grow stops it with the cursor on its cell.
TEST_F(SearchTest, ReplaceWithoutConfirmationPresentsRarelyAndShowsTheCellItStopsAt) {
    // Fills column B over the height of the sheet. In row 100 the ten characters would become
    // eleven, so that cell alone is refused; the other 125 of rows 0 to 125 are replaced, which is
    // the number in the final message.
    for (int row = 0; row < sheetRows; ++row) {
        PutText(("B" + std::to_string(row)).c_str(), row == 100 ? "abcdefghix" : "x");
    }
    searchOptions.confirmReplace = false;
    searchOptions.global = false;
    ReplaceBy("x", "yy");
    CursorTo("B0");
    RecordKeys({Key::Enter, Key::Enter});
    // Counting starts only after the cells are filled and the cursor is placed, so the limit of 10
    // covers just the run and its two messages.
    presentations = 0;
    presentBefore = console.present;
    console.present = CountingPresent;
    PrepareSearch();
    RunSearch();
    EXPECT_EQ(KeysLeft(), 0);
    EXPECT_LT(presentations, 10);
    EXPECT_EQ(Display("B0"), "yy");
    EXPECT_EQ(Display("B125"), "yy");
    EXPECT_EQ(Display("B100"), "abcdefghix");
    ASSERT_EQ(reads.size(), 2u);
    // The first read is the refusal with the cursor on B100. Enter lets the run go on, which is
    // why B125 is replaced as well.
    EXPECT_EQ(reads[0].cursorIndex, CellIndex("B100"));
    EXPECT_NE(reads[0].Row(24).find("Nicht gewechselt"), std::string::npos);
    EXPECT_NE(reads[1].Row(24).find("125 Male gewechselt."), std::string::npos);
}

// After front blanks gave way, the run goes on behind the replaced text.
TEST_F(SearchTest, ReplacingOnAfterFrontBlanksGaveWay) {
    sheet.cellWidth = 10;
    // Ten characters, five of them leading blanks. Each replacement adds one character and uses up
    // one blank, so the text moves left by one each time: "    bb b b", "   bb bb b", "  bb bb
    // bb". The position to go on from has to move along with it.
    PutText("A0", "     b b b");
    searchOptions.confirmReplace = false;
    searchOptions.global = false;
    ReplaceBy("b", "bb");
    CursorTo("A0");
    Run({Key::Enter});
    EXPECT_EQ(Display("A0"), "  bb bb bb");
    EXPECT_EQ(WithoutTrailingBlanks(reads.back().Row(24)), std::string(27, ' ') + "3 Male gewechselt. (OK?)");
}

// Only a text put in by other means can be that long: the highlight stays in the cell.
TEST_F(TextSearchTest, AFoundTextBeyondTheCellWidthIsNotDrawnOverTheNeighbourCell) {
    // The match starts at offset 71, far beyond the drawn part of A1. Unclipped, the highlight
    // would fall on columns of other cells, so B1 must keep its blanks and, not being the cursor
    // cell, the grid background.
    PutText("A1", (std::string(71, 'y') + "Mai").c_str());
    CursorTo("A1");
    Run({Key::Esc});
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].cursorIndex, CellIndex("A1"));
    const int b1 = sheetView.columnX[1];
    EXPECT_EQ(reads[0].Part(4, b1, 10), std::string(10, ' '));
    EXPECT_EQ(reads[0].Attr(b1, 4), Colours(colorScheme.textColour, colorScheme.gridBackground));
}

TEST_F(SearchTest, EmptyReplacementDeletesTheFoundTexts) {
    PutText("A0", "a-b-c");
    searchOptions.confirmReplace = false;
    ReplaceBy("-", "");
    Run({Key::Enter});
    EXPECT_EQ(Display("A0"), "abc");
}

// Upper-case J and lower-case n are both taken as answers. J replaces the first 5, n keeps the
// second and Esc ends the run at the third, so C9 isn't reached. The count is still reported, but
// with no beep, because the run didn't end by finding nothing more.
TEST_F(SearchTest, ConfirmedReplaceAsksAndEscStopsAtTheFoundCell) {
    PutText("A0", "5 5 5");
    PutText("C9", "5");
    ReplaceBy("5", "7");
    CursorTo("A0");
    Run({'J', 'n', Key::Esc, Key::Enter});
    EXPECT_EQ(Display("A0"), "7 5 5");
    EXPECT_EQ(Display("C9"), "5");
    ASSERT_EQ(reads.size(), 4u);
    EXPECT_EQ(WithoutTrailingBlanks(reads[0].Row(24)),
              std::string(24, ' ') + "Ersetzen?  [ESC:ABBROCH] (J/N)");
    EXPECT_EQ(WithoutTrailingBlanks(reads[3].Row(24)), std::string(27, ' ') + "1 Male gewechselt. (OK?)");
    EXPECT_EQ(sheetView.index, CellIndex("A0"));  // Esc leaves the cursor where it stopped
    EXPECT_EQ(searchState.replacing, 0);
    EXPECT_EQ(Beeps(), 0);
}

// No at the question passes over the whole found text, not only its first character.
TEST_F(SearchTest, NoAtTheQuestionSkipsTheWholeFoundText) {
    PutText("A0", "aaa");
    // One pass only: the found text is at 0 and 1, so after n a single "a" is left and no second
    // question follows. With the global scope the wrap would lead to A0 again and ask once more.
    searchOptions.global = false;
    ReplaceBy("aa", "b");
    CursorTo("A0");
    Run({'n', Key::Enter});
    EXPECT_EQ(Display("A0"), "aaa");
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(WithoutTrailingBlanks(reads[0].Row(24)),
              std::string(24, ' ') + "Ersetzen?  [ESC:ABBROCH] (J/N)");
    EXPECT_EQ(WithoutTrailingBlanks(reads[1].Row(24)), std::string(27, ' ') + "0 Male gewechselt. (OK?)");
}

TEST_F(SearchTest, ConfirmedReplaceOnOtherCellsGoesBackToTheStartWhenDone) {
    PutText("A0", "5");
    PutText("E40", "x5");
    searchOptions.global = false;
    ReplaceBy("5", "7");
    CursorTo("A0");
    // The answers n for A0 and j for E40 are followed by Enter for the count. E40 lies outside the
    // first window, so topLeft is checked as well: the view must return to the start together with
    // the cursor.
    Run({'n', 'j', Key::Enter});
    EXPECT_EQ(reads[1].cursorIndex, CellIndex("E40"));
    EXPECT_EQ(Display("A0"), "5");
    EXPECT_EQ(Display("E40"), "x7");
    EXPECT_EQ(sheetView.index, CellIndex("A0"));
    EXPECT_EQ(sheetView.topLeft, 0);
}

// The hook throws instead of returning, so RunSearch is left without reaching its normal end. The
// run must still be closed, with replacing and active at 0, or a later Ctrl+L would take it up
// again. A0 keeps its "5" because the break is noticed before the first replacement.
TEST_F(SearchTest, ABreakThatLeavesTheRunEndsIt) {
    PutText("A0", "5");
    PutText("B0", "5");
    searchOptions.confirmReplace = false;
    ReplaceBy("5", "7");
    RecordKeys({});
    toolkitProfile.breakHook = [] { throw LeftByBreak{}; };
    breakPending = 1;
    PrepareSearch();
    EXPECT_THROW(RunSearch(), LeftByBreak);
    EXPECT_EQ(searchState.replacing, 0);
    EXPECT_EQ(searchState.active, 0);
    EXPECT_EQ(Display("A0"), "5");
}

}  // namespace
