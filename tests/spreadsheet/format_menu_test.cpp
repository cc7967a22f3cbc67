// The format menu of F2 on the test console: the main line and its sub-lines, the
// modes, the cell width with the re-fitting of the sheet, the alignment and the
// number format.
#include "spreadsheet/format_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/results.h"
#include "sheet_view/navigation.h"
#include "sheet_view/recalc.h"
#include "spreadsheet/main_loop.h"
#include "tests/support/menu_test_fixture.h"
#include "tests/support/number_fit_cases.h"
#include "toolkit/toolkit_profile.h"

namespace {

using namespace menu_test;

// Drives the F2 format menu with scripted keys and checks the return value, the sheet settings and
// what was on the screen. A test puts cells or settings in place, hands the keys to the menu
// through Run, and then looks at the snapshots in reads, one for each key read. An index into
// reads is therefore the number of keys taken before that moment. Other tests set the cell width
// themselves and call FitWidth directly, to check the fitting without the menu. The sheet,
// sheetView and reads are shared globals, so loops over cases set back what the next case depends
// on.
constexpr int menuRow = 24;

// Passed to EXPECT_PRED2, so that a failure prints both the menu line and the expected start,
// which a plain EXPECT_TRUE would not.
bool StartsWith(const std::string& line, std::string_view expected) { return line.starts_with(expected); }

class FormatMenuTest : public MenuTest {
protected:
    // Runs the menu over the keys; the script must be used up exactly.
    static int Run(std::vector<int> script) {
        // The snapshots of earlier runs are not cleared here. A test that runs the menu several
        // times clears reads first, or its indices would point into an older run.
        RecordKeys(std::move(script));
        const int result = FormatMenu();
        // Keys left over mean that the menu returned earlier than the script expects. This is how
        // the tests tell whether one Esc or two were needed to get out.
        EXPECT_EQ(KeysLeft(), 0);
        return result;
    }
    // The menu line as it stood when the key with this index was read, counted from 0. Part and
    // RowPart take the row first, while Attr takes the column first.
    static std::string MenuLineAt(std::size_t read) { return reads.at(read).Part(menuRow, 5, 74); }
    static std::string MenuLine() { return RowPart(menuRow, 5, 74); }
};

TEST_F(FormatMenuTest, MainLineShowsTheFiveItemsAndEscLeavesItBlank) {
    ASSERT_EQ(Run(Script({Key::Esc})), FormatMenuResult::Escaped);
    const std::string line = MenuLineAt(0);
    EXPECT_PRED2(StartsWith, line, "InputModus  ZelleBreit  Bündigkeit  Zahlenform  Winkelmodi");
    EXPECT_EQ(reads[0].Attr(5, menuRow), AttrOf(colorScheme.menuBackground, colorScheme.menuForeground));
    EXPECT_EQ(reads[0].Attr(17, menuRow), MenuAttr());
    // This looks at the screen after the return, not at a snapshot: the menu has to wipe its own
    // line on the way out.
    EXPECT_EQ(MenuLine(), blankMenuLine);
    EXPECT_EQ(Attr(5, menuRow), MenuAttr());
}

// The highlight of the sub-line starts on its first item, not on the mode in force: the sheet
// starts in Auto, the third item, yet a single Right reaches Berechnen.
TEST_F(FormatMenuTest, InputModeLineTakesTheChosenMode) {
    ASSERT_EQ(Run(Script({Key::Enter, Key::Right, Key::Enter})), FormatMenuResult::SettingTaken);
    EXPECT_EQ(sheet.inputMode, InputMode::Calc);
    // Read 0 is the Enter on the main line, so read 1 is the first one with the sub-line on the
    // screen.
    const std::string line = MenuLineAt(1);
    EXPECT_PRED2(StartsWith, line, "F10   Textedit  Berechnen  Autodetekt");
    EXPECT_EQ(reads[1].Attr(5, menuRow), AttrOf(colorScheme.keyLabelColour, colorScheme.menuBackground));
    EXPECT_EQ(RowPart(2, 72, 6), "[CALC]");
    EXPECT_EQ(MenuLine(), blankMenuLine);
}

TEST_F(FormatMenuTest, EscInASubLineGoesBackToTheMainLineUnchanged) {
    struct Case {
        const char* what;
        std::vector<int> keys;
    };
    // The first Esc of each script leaves the sub-line and the second leaves the main line. In the
    // width case 10 goes to 11 and back to 10: what counts is the width at the end against the
    // width at the start, so this too ends as Escaped.
    const Case cases[] = {
        {"input mode", Script({Key::Enter, Key::Right, Key::Esc, Key::Esc})},
        {"alignment", Script({Key::Right, Key::Right, Key::Enter, Key::Right, Key::Esc, Key::Esc})},
        {"angle mode", Script({Key::Left, Key::Enter, Key::Left, Key::Esc, Key::Esc})},
        {"width up and down again", Script({Key::Right, Key::Enter, Key::Up, Key::Down, Key::Esc, Key::Esc})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reads.clear();
        EXPECT_EQ(Run(c.keys), FormatMenuResult::Escaped);
        EXPECT_EQ(sheet.inputMode, InputMode::Auto);
        EXPECT_EQ(sheet.alignment, Alignment::Left);
        EXPECT_EQ(sheet.angleMode, AngleMode::Degree);
        EXPECT_EQ(sheet.cellWidth, 10);
        // The main line came back, highlight on its first item again.
        EXPECT_PRED2(StartsWith, MenuLineAt(reads.size() - 1), "InputModus");
        // The last snapshot belongs to the final Esc. The highlight is back on item one even after
        // a sub-line that was opened from the third or the last item.
        EXPECT_EQ(reads.back().Attr(5, menuRow),
                  AttrOf(colorScheme.menuBackground, colorScheme.menuForeground));
        EXPECT_EQ(MenuLine(), blankMenuLine);
    }
}

// A new angle mode recalculates even in manual mode, unlike a new number format. Choosing the mode
// already in force still returns SettingTaken but leaves the cells alone.
TEST_F(FormatMenuTest, AngleModeRecalculatesOnlyWhenItChanges) {
    struct Case {
        const char* what;
        CalcMode calcMode;
        std::vector<int> keys;  // from the main line's last item
        AngleMode angle;
        bool recalculated;
    };
    // Left on the first item of the main line wraps round to the last one, the angle modes.
    const Case cases[] = {
        {"Radian in manual mode", CalcMode::Manual, Script({Key::Left, Key::Enter, Key::Enter}),
         AngleMode::Radian, true},
        {"Neugrade", CalcMode::Automatic, Script({Key::Left, Key::Enter, Key::Right, Key::Right, Key::Enter}),
         AngleMode::Grad, true},
        {"Grade again", CalcMode::Automatic, Script({Key::Left, Key::Enter, Key::Right, Key::Enter}),
         AngleMode::Degree, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sheet.angleMode = AngleMode::Degree;
        sheet.calcMode = c.calcMode;
        PutEntry("A0", CellKind::Value, "1");
        // The stored display is wrong on purpose: A0+1 gives 2, so a "7" that is still there
        // afterwards shows that nothing was recalculated.
        PutEntry("B1", CellKind::Formula, "7", "A0+1");
        reads.clear();
        EXPECT_EQ(Run(c.keys), FormatMenuResult::SettingTaken);
        EXPECT_EQ(sheet.angleMode, c.angle);
        EXPECT_PRED2(StartsWith, MenuLineAt(2), "F9   Radian      Grade     Neugrade");
        EXPECT_EQ(Display("B1") != "7", c.recalculated) << Display("B1");
        if (c.recalculated) {
            EXPECT_EQ(RowPart(2, 63, 8), Cp437ToUtf8(AngleModeTag(c.angle)));
        }
    }
}

TEST_F(FormatMenuTest, WidthCyclesWithinThreeToSeventyOne) {
    struct Case {
        int start;
        std::vector<int> keys;  // on the width line
        int width;
    };
    // From 10, three Downs give 7. The range wraps at both ends, 71 up to 3 and 3 down to 71, and
    // Enter steps up just as Up does. The single Esc is enough because a changed width ends the
    // whole menu, whereas an unchanged or refused one goes back to the main line.
    const Case cases[] = {
        {10, Script({Key::Down, Key::Down, Key::Down, Key::Esc}), 7},
        {71, Script({Key::Up, Key::Esc}), 3},
        {71, Script({Key::Enter, Key::Esc}), 3},
        {3, Script({Key::Down, Key::Esc}), 71},
        {10, Script({Key::Up, Key::Up, Key::Esc}), 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        sheet.cellWidth = static_cast<std::uint8_t>(c.start);
        // Set away from Home before each run, since the case before has left it there and the
        // check below would pass without a new layout.
        sheetView.state = ViewState::Normal;
        reads.clear();
        EXPECT_EQ(Run(Script({Key::Right, Key::Enter, c.keys})), FormatMenuResult::WidthChanged);
        EXPECT_EQ(sheet.cellWidth, c.width);
        // The layout was set up again: home state, the menu bar redrawn.
        EXPECT_EQ(sheetView.state, ViewState::Home);
        EXPECT_EQ(RowPart(25, 2, 8), "F1[FILE]");
    }
}

TEST_F(FormatMenuTest, WidthLineShowsTheWidthWithTwoDigits) {
    sheet.cellWidth = 8;
    Run(Script({Key::Right, Key::Enter, Key::Up, Key::Up, Key::Esc}));
    // Reads 0 and 1 are the Right and Enter on the main line, so read 2 shows the starting width.
    // Read 4 follows the two Ups, 8 to 9 to 10; the bracket starts at offset 12, after
    // "Zelle-Breit ".
    EXPECT_PRED2(StartsWith, MenuLineAt(2), "Zelle-Breit [ 08 ]");
    EXPECT_EQ(MenuLineAt(4).substr(12, 6), "[ 10 ]");
}

TEST_F(FormatMenuTest, LowerWidthRefitsTheNumbers) {
    PutEntry("A0", CellKind::Value, "123456.789");
    PutEntry("A1", CellKind::Formula, "0.12345678", "1/8.1");
    PutEntry("B0", CellKind::Text, "kurz");
    // Set only after the first three cells are stored, so that C0 alone carries leading blanks:
    // seven of them and "2.5" fill the ten columns.
    sheet.alignment = Alignment::Right;
    PutEntry("C0", CellKind::Value, "2.5");  // right-aligned: blanks in front
    ASSERT_EQ(Display("C0"), "       2.5");
    EXPECT_EQ(Run(Script({Key::Right, Key::Enter, Key::Down, Key::Down, Key::Down, Key::Esc})),
              FormatMenuResult::WidthChanged);
    EXPECT_EQ(sheet.cellWidth, 7);
    for (const char* name : {"A0", "A1", "C0"}) {
        SCOPED_TRACE(name);
        // C0 can only meet this if its leading blanks are given up, as seven blanks alone would
        // fill the new width.
        EXPECT_LE(Display(name).size(), 7u) << Display(name);
        EXPECT_EQ(IsNumericText(Display(name)), 1) << Display(name);
    }
    // Seven columns have no room for a decimal of this number, as "123456.8" takes eight, so it is
    // rounded to a whole number.
    EXPECT_EQ(Display("A0"), "123457");
    EXPECT_EQ(Display("B0"), "kurz");
    EXPECT_EQ(sheetView.state, ViewState::Home);
}

// A refusal is all or nothing: one cell that cannot follow keeps the old width and the old text of
// every cell, including A0, which could have been shortened.
TEST_F(FormatMenuTest, LowerWidthRefusedWhileATextWouldBeCutOrANumberHasNoText) {
    struct Case {
        const char* what;
        CellKind kind;
        const char* display;
        int downs;  // to the width tried
    };
    // One Down tries width 9 on a text of 10 characters; six Downs try width 4, where 1E100 cannot
    // be written in any form.
    const Case cases[] = {
        {.what = "a text of exactly 10 characters",
         .kind = CellKind::Text,
         .display = "zehnZeiche",
         .downs = 1},
        {.what = "1E100 at width 4", .kind = CellKind::Value, .display = "1.000E+100", .downs = 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSheet();
        reads.clear();
        PutEntry("A0", CellKind::Value, "123456.789");
        PutEntry("D7", c.kind, c.display);
        sheetView.state = ViewState::Normal;
        // Width line: Down to the width, Esc; the message waits for a key; Esc on the main line.
        EXPECT_EQ(Run(Script({Key::Right, Key::Enter, Times(c.downs, Key::Down), Key::Esc, 'x', Key::Esc})),
                  FormatMenuResult::Escaped);
        EXPECT_EQ(sheet.cellWidth, 10);
        EXPECT_EQ(Display("A0"), "123456.789");
        EXPECT_EQ(Display("D7"), c.display);
        EXPECT_EQ(sheetView.state, ViewState::Normal);
        // Right, Enter, the Downs and the Esc come before the message. With one Down they are
        // reads 0 to 3, the message is read 4 and the main line read 5, six reads in all.
        const std::size_t messageRead = 3 + static_cast<std::size_t>(c.downs);
        ASSERT_EQ(reads.size(), messageRead + 2);
        const std::string message = reads[messageRead].Part(menuRow, 1, 80);
        EXPECT_NE(message.find("Zellebreit kann nicht mehr verkleinert werden! (OK?)"), std::string::npos);
        EXPECT_PRED2(StartsWith, MenuLineAt(messageRead + 1), "InputModus");
    }
}

TEST_F(FormatMenuTest, TheStarFillOfAFormulaCellFollowsTheWidth) {
    sheet.cellWidth = 4;
    PutEntry("A0", CellKind::Value, "1");
    PutEntry("B0", CellKind::Formula, "0", "A0*1E100");
    PutEntry("C0", CellKind::Text, "****");  // a text of stars stays a text
    // 1E100 does not fit into four columns, so the formula cell is filled with stars over its
    // whole width.
    Recalculate();
    ASSERT_EQ(Display("B0"), "****");
    // FitWidth works against the width already in sheet.cellWidth, so the test sets the new one
    // first.
    sheet.cellWidth = 3;
    EXPECT_EQ(FitWidth(), Completion::NotDone);  // only the text is in the way
    FreeCell(CellIndex("C0"));
    EXPECT_EQ(FitWidth(), Completion::Done);
    EXPECT_EQ(Display("B0"), "***");
    EXPECT_EQ(Run(Script({Key::Right, Key::Enter, Key::Up, Key::Up, Key::Esc})),
              FormatMenuResult::WidthChanged);
    EXPECT_EQ(sheet.cellWidth, 5);
    // Widening has to refit as well: the three stars grow to five along with the width.
    EXPECT_EQ(Display("B0"), "*****");
}

TEST_F(FormatMenuTest, NarrowedNumbersShowFaithfullyOrTheWidthIsRefused) {
    // A width at or above the narrowest of the case must be accepted and still show the value; one
    // below it must be refused with the display untouched.
    ForEachNarrowCase([](const NumberFitCase& c, int width) {
        // Wide enough at first that the display taken as the reference is not already shortened by
        // the narrow width under test.
        sheet.cellWidth = 20;
        std::string typed = c.typed;
        NumberText result;
        ASSERT_EQ(EvaluateFormula(typed, result), ErrorNumber::None);
        PutEntry("A0", CellKind::Value, std::string(result.View()).c_str());
        const std::string wide = Display("A0");
        sheet.cellWidth = static_cast<std::uint8_t>(width);
        if (width >= c.narrowest) {
            EXPECT_EQ(FitWidth(), Completion::Done);
            EXPECT_TRUE(ShowsFaithfully(CellIndex("A0"), std::strtod(wide.c_str(), nullptr)));
        } else {
            EXPECT_EQ(FitWidth(), Completion::NotDone);
            EXPECT_EQ(Display("A0"), wide);
        }
    });
}

TEST_F(FormatMenuTest, BreakInTheWidthLineKeepsTheWidthAndTheTexts) {
    PutEntry("D7", CellKind::Text, "zehnZeiche");
    PutEntry("A0", CellKind::Value, "123456.789");
    // The break dialog answered N: back to the loop restart point.
    toolkitProfile.breakHook = [] { throw LoopRestart{}; };
    // The break comes while width 8 is on the line, too narrow for the ten characters in D7. Run
    // is not used, as FormatMenu leaves by the exception and returns no result.
    RecordKeys(Script({Key::Right, Key::Enter, Key::Down, Key::Down, testBreakKey}));
    EXPECT_THROW(FormatMenu(), LoopRestart);
    // A lower width stands only once FitWidth has accepted it.
    EXPECT_EQ(sheet.cellWidth, 10);
    EXPECT_EQ(Display("D7"), "zehnZeiche");
    EXPECT_EQ(Display("A0"), "123456.789");
}

// The blanks in front of a text count as part of it: "abc" fills all ten columns and is refused at
// nine. Numbers differ, as their blanks may be dropped.
TEST_F(FormatMenuTest, FitWidthCountsTheAlignmentBlanksOfTexts) {
    sheet.alignment = Alignment::Right;
    PutEntry("A0", CellKind::Text, "abc");  // "       abc"
    sheet.cellWidth = 9;
    EXPECT_EQ(FitWidth(), Completion::NotDone);
    EXPECT_EQ(Display("A0"), "       abc");
    sheet.cellWidth = 10;
    EXPECT_EQ(FitWidth(), Completion::Done);
    EXPECT_EQ(Display("A0"), "       abc");
    // The notice is gone again and the row is as before.
    EXPECT_EQ(RowPart(24, 1, 80), std::string(80, ' '));
}

TEST_F(FormatMenuTest, AlignmentAppliesToCellsStoredFromNowOn) {
    PutEntry("A0", CellKind::Value, "12");
    EXPECT_EQ(Run(Script({Key::Right, Key::Right, Key::Enter, Key::Right, Key::Right, Key::Enter})),
              FormatMenuResult::SettingTaken);
    EXPECT_PRED2(StartsWith, MenuLineAt(3), "Linksbündig   Rechtsbündig  Zentriert");
    EXPECT_EQ(sheet.alignment, Alignment::Centred);
    // Stored while the alignment was still left, and not laid out again by the change.
    EXPECT_EQ(Display("A0"), "12");
    PutEntry("A1", CellKind::Value, "12");
    // Centred in ten columns, two digits leave eight blanks, four of them in front.
    EXPECT_EQ(Display("A1").find("12"), 4u);
}

TEST_F(FormatMenuTest, NumberFormatCyclesAndRebuildsThePatterns) {
    struct Case {
        const char* what;
        NumberFormat start;
        std::vector<int> keys;  // on the number-format line
        int intDigits;
        int fixedDecimals;
        int expDecimals;
        const char* fixedPattern;
        const char* expPattern;
    };
    // Integer digits run from 1 to 10, both kinds of decimals from 0 to 10, and all wrap: 10 up
    // gives 1 or 0, and 0 down gives 10. A rebuilt fixed pattern carries an extra 0 before its
    // digits, "%.03lf" for 3, which printf reads as the same precision. "%.8lf" without it is the
    // default pattern, left alone when another item was stepped.
    const Case cases[] = {
        {"fixed 10 up",
         {.fixedDecimals = 10},
         Script({Key::Right, Key::Up, Key::Esc}),
         8,
         0,
         8,
         "%.00lf",
         "%.8E"},
        {"int 10 up", {.intDigits = 10}, Script({Key::Enter, Key::Esc}), 1, 8, 8, "%.8lf", "%.8E"},
        {"int 1 down", {.intDigits = 1}, Script({Key::Down, Key::Esc}), 10, 8, 8, "%.8lf", "%.8E"},
        {"fixed 2 up",
         {.fixedDecimals = 2},
         Script({Key::Right, Key::Enter, Key::Esc}),
         8,
         3,
         8,
         "%.03lf",
         "%.8E"},
        {"exp 0 down",
         {.expDecimals = 0},
         Script({Key::Right, Key::Right, Key::Down, Key::Esc}),
         8,
         8,
         10,
         "%.8lf",
         "%.10E"},
        {"exp 9 up, then fixed down",
         {.expDecimals = 9},
         Script({Key::Left, Key::Up, Key::Left, Key::Down, Key::Esc}),
         8,
         7,
         10,
         "%.07lf",
         "%.10E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sheet.numberFormat = c.start;
        reads.clear();
        EXPECT_EQ(Run(Script({Key::Right, Key::Right, Key::Right, Key::Enter, c.keys})),
                  FormatMenuResult::SettingTaken);
        const NumberFormat& f = sheet.numberFormat;
        EXPECT_EQ(f.intDigits, c.intDigits);
        EXPECT_EQ(f.fixedDecimals, c.fixedDecimals);
        EXPECT_EQ(f.expDecimals, c.expDecimals);
        EXPECT_STREQ(f.fixedPattern, c.fixedPattern);
        EXPECT_STREQ(f.expPattern, c.expPattern);
        EXPECT_EQ(MenuLine(), blankMenuLine);
    }
}

TEST_F(FormatMenuTest, NumberFormatLineShowsTheThreeNumbers) {
    sheet.numberFormat.intDigits = 10;
    sheet.numberFormat.expDecimals = 0;
    Run(Script({Key::Right, Key::Right, Key::Right, Key::Enter, Key::Enter, Key::Esc}));
    EXPECT_PRED2(StartsWith, MenuLineAt(4), " IntStellen [10]    GdezStellen [8 ]    EdezStellen [0 ]");
    // The Enter stepped 10 round to 1. The numbers are filled up with a blank on the right, not
    // with a leading zero as on the width line.
    EXPECT_EQ(MenuLineAt(5).substr(12, 4), "[1 ]");
    // The highlight stays on the item being stepped.
    EXPECT_EQ(reads[5].Attr(5, menuRow), AttrOf(colorScheme.menuBackground, colorScheme.menuForeground));
}

// The format at the end is compared with the one at the start, so a step up and down again
// recalculates nothing, though it still returns SettingTaken after one Esc.
TEST_F(FormatMenuTest, NumberFormatRecalculatesOnlyInAutomaticModeAfterAChange) {
    struct Case {
        const char* what;
        CalcMode calcMode;
        std::vector<int> keys;
        bool recalculated;
    };
    const Case cases[] = {
        {"automatic, changed", CalcMode::Automatic, Script({Key::Up, Key::Esc}), true},
        {"manual, changed", CalcMode::Manual, Script({Key::Up, Key::Esc}), false},
        {"automatic, changed back", CalcMode::Automatic, Script({Key::Up, Key::Down, Key::Esc}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sheet.calcMode = c.calcMode;
        sheet.numberFormat = NumberFormat{};
        PutEntry("B0", CellKind::Value, "1");
        // B0+1 gives 2, so the planted "7" lasts only as long as there is no recalculation.
        PutEntry("A0", CellKind::Formula, "7", "B0+1");
        reads.clear();
        EXPECT_EQ(Run(Script({Key::Right, Key::Right, Key::Right, Key::Enter, c.keys})),
                  FormatMenuResult::SettingTaken);
        EXPECT_EQ(Display("A0") != "7", c.recalculated) << Display("A0");
    }
}

}  // namespace
