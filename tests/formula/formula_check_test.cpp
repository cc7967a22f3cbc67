// Calculations as typed: normalisation, the syntax rules, function calls, the
// limits of the work text, references and their replacement by cell texts.
#include "formula/formula_check.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/support/formula_test_support.h"
#include "tests/support/sheet_cells.h"

namespace {

// Runs whole calculations as a user types them and checks the result text, the error number and
// the way the error arrives. Calculate covers normalisation, syntax rules, function calls and the
// final evaluation, while ParseCellRef and SubstituteReferences are tested as the step before it,
// in which cell references are turned into display texts. Both of these change the text they are
// given, so the tests pass them copies. Angle mode, number format and used area are read from the
// shared sheet, which a test must set before it calculates.
struct CalcCase {
    const char* text;
    const char* result;  // expected text when error is None
    int error = ErrorNumber::None;
    bool raised = false;  // the error arrives as FormulaAbort rather than as the result
};

// The result text is compared only when no error is expected, so the empty strings in the error
// rows are not checked. The raised flag is compared in every case, because a refused text and an
// abort during evaluation can carry the same number, as 5** 3 without its blank and 5*+ do with
// Syntax.
void ExpectCalc(const CalcCase& c) {
    SCOPED_TRACE(c.text);
    const Outcome outcome = Calculate(c.text);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_EQ(outcome.raised, c.raised);
    if (c.error == ErrorNumber::None) {
        EXPECT_EQ(outcome.text, c.result);
    }
}

class EvaluateFormulaTest : public FormulaTest {};

// One trailing operator or E is dropped, so 5+3* gives 8. In (5))+(3 there are two parentheses of
// each kind, so the text is accepted and reading ends after the first complete expression. Nine
// integer digits switch the result to exponent form. Very small values are less regular: 1E-9 is
// written with 8 decimals and becomes 0, while 1E-10 appears as an exponent text.
TEST_F(EvaluateFormulaTest, NormalisationAndSignRules) {
    const CalcCase cases[] = {
        {"3*2", "6"},
        {"", ""},
        {"2*PI", "6.2831853"},
        {"pi", "3.14159265"},
        {"sin 30", "0.5"},
        {".5+5.", "5.5"},
        {"5.+.3", "5.3"},
        {"5++3", "8"},
        {"5--3", "8"},
        {"5+-3", "2"},
        {"(+5)", "5"},
        {"-5*-2", "10"},
        {"5+3+", "8"},
        {"5+3*", "8"},
        {"5+3E", "8"},
        {"2E+3-1E-1", "1999.9"},
        {"1.5.3", "1.5"},
        {"(5))+(3", "5"},
        {"1/3", "0.33333333"},
        {"123456789", "1.23456789E+008"},
        {"0.0000000001", "1.00000000E-010"},
        {"0.000000001", "0"},
        {"1E-300*1E-300", "0"},
    };
    for (const CalcCase& c : cases) {
        ExpectCalc(c);
    }
}

// These checks are stricter than the evaluator on its own: EvaluateExpression accepts an unclosed
// parenthesis, but here ((3) is refused with RightParenMissing. All rows but the last report the
// error as a result; in 5*+ only the final sign is dropped, and the remaining 5* aborts during
// evaluation.
TEST_F(EvaluateFormulaTest, RefusedTexts) {
    const CalcCase cases[] = {
        {"2PI", "", ErrorNumber::Syntax},         // PI is no whole word; its letters become empty calls
        {"TEXT", "", ErrorNumber::BadCharacter},  // T and X are no code letters
        {"Hallo", "", ErrorNumber::Syntax},       // H, A, L, O are code letters with empty parentheses
        {"ACOS(0.5)", "", ErrorNumber::Syntax},
        {"A5", "", ErrorNumber::BadCharacter},  // an unreplaced reference: an isolated letter
        {"AB5", "", ErrorNumber::Syntax},
        {"5,5", "", ErrorNumber::BadCharacter},
        {"=5", "", ErrorNumber::BadCharacter},
        {"5 \x84", "", ErrorNumber::BadCharacter},  // a code-page-437 letter is outside the language
        {"5**3", "", ErrorNumber::Syntax},
        {"5*/3", "", ErrorNumber::Syntax},
        {"*5", "", ErrorNumber::Syntax},
        {"E5", "", ErrorNumber::Syntax},
        {"(5)3", "", ErrorNumber::Syntax},
        {"5(3)", "", ErrorNumber::Syntax},
        {"(.)", "", ErrorNumber::Syntax},
        {"SIN", "", ErrorNumber::Syntax},
        {"(&3)", "", ErrorNumber::BitOperand},
        {"(|3)", "", ErrorNumber::BitOperand},
        {"5|*3", "", ErrorNumber::Syntax},
        {"()", "", ErrorNumber::Parenthesis},
        {"((3)", "", ErrorNumber::RightParenMissing},
        {"(3))", "", ErrorNumber::LeftParenMissing},
        {"5*+", "", ErrorNumber::Syntax, true},  // the evaluator meets the end where an operand belongs
    };
    for (const CalcCase& c : cases) {
        ExpectCalc(c);
    }
}

// A name may be followed directly by its number and even a sign, so SIN-30 is SIN(-30). Calls are
// resolved from the inside out: COS(0) gives 1, and SIN(1) in degrees gives 0.01745241. TAN(90),
// SQR(-1), LN(0) and FAC(171) return their error, whereas ASN(2) and EXP(1000) raise it. FAC(170)
// still fits a double, but a hundred times that, about 7.26E308, exceeds the largest one.
TEST_F(EvaluateFormulaTest, FunctionCalls) {
    const CalcCase cases[] = {
        {"SIN(30)", "0.5"},
        {"SIN30", "0.5"},
        {"SIN-30", "-0.5"},
        {"sin(30)+cos(60)", "1"},
        {"SIN(COS(0))", "0.01745241"},
        {"SIN((30))", "0.5"},
        {"SIN((10)+(20))", "0.5"},
        {"2*ROUND(SQR(16)+0.5)", "10"},
        {"ABS-5", "5"},
        {"LN2", "0.69314718"},
        {"LOG(1E3)", "3"},
        {"FAC(170)", "7.25741562E+306"},
        {"FAC(170)*100", "", ErrorNumber::FloatingPoint, true},
        {"SIN(1E-11)", "0"},  // the argument is written with 10 decimals
        {"SIN(1E-12)", "1.74532925E-014"},
        {"ASN(SIN(30))", "30"},
        {"TAN(90)", "", ErrorNumber::Trigonometric},
        {"SQR(-1)", "", ErrorNumber::SquareRoot},
        {"LN(0)", "", ErrorNumber::Logarithm},
        {"FAC(171)", "", ErrorNumber::OutOfRange},
        {"ASN(2)", "", ErrorNumber::OutOfRange, true},
        {"EXP(1000)", "", ErrorNumber::OutOfRange, true},
        {"SIN(5/0)", "", ErrorNumber::DivideByZero, true},
        {"3000000000%7", "", ErrorNumber::IntegerRange, true},
        {"1E300*1E300", "", ErrorNumber::FloatingPoint, true},
        {"0^-1", "", ErrorNumber::Pole, true},
    };
    for (const CalcCase& c : cases) {
        ExpectCalc(c);
    }
}

TEST_F(EvaluateFormulaTest, AngleModesReachTheFunctions) {
    sheet.angleMode = AngleMode::Radian;
    ExpectCalc({"COS(PI)", "-1"});
    sheet.angleMode = AngleMode::Grad;
    ExpectCalc({"SIN(100)", "1"});
    // 100 grad is a right angle, yet unlike TAN(90) in degrees it is not refused. The result is
    // some huge number whose digits are not worth fixing, so only its exponent form is checked.
    const Outcome tan100 = Calculate("TAN(100)");
    EXPECT_EQ(tan100.error, ErrorNumber::None);
    EXPECT_NE(tan100.text.find("E+0"), std::string::npos) << tan100.text;
}

TEST_F(EvaluateFormulaTest, TheSheetFormatWritesTheResult) {
    // With three integer digits allowed, 1234 no longer fits the fixed form and is written by the
    // exponent pattern. Trailing zeros are removed afterwards, which is why 10/4 shows 2.5 and not
    // 2.50.
    sheet.numberFormat.intDigits = 3;
    // The doubled percent sign is needed because snprintf itself reads this string; the pattern
    // stored is %.2lf.
    std::snprintf(sheet.numberFormat.fixedPattern, sizeof sheet.numberFormat.fixedPattern, "%%.2lf");
    std::snprintf(sheet.numberFormat.expPattern, sizeof sheet.numberFormat.expPattern, "%%.3E");
    ExpectCalc({"10/4", "2.5"});
    ExpectCalc({"1/3", "0.33"});
    ExpectCalc({"1234", "1.234E+003"});
    // Function arguments keep the argument mode's 10 decimals whatever the format.
    ExpectCalc({"SIN(30.000001)*1E6", "5.000E+005"});
}

// Twenty innermost calls at one time are resolved, twenty-one are refused.
TEST_F(EvaluateFormulaTest, GroupLimit) {
    std::string twenty = "SIN30";
    for (int i = 1; i < 20; ++i) {
        twenty += "+SIN30";
    }
    // Twenty times SIN30 is 20 * 0.5 = 10.
    ExpectCalc({twenty.c_str(), "10"});
    const std::string twentyOne = twenty + "+SIN30";
    ExpectCalc({twentyOne.c_str(), "", ErrorNumber::TooManyGroups});
    // Nested calls count one level at a time.
    ExpectCalc({("SIN(" + twenty + ")").c_str(), "0.17364818"});
}

TEST_F(EvaluateFormulaTest, WorkTextLimits) {
    // 349 characters are evaluated, 350 are not.
    std::string text = "1";
    // Each round adds two characters, so 174 rounds lead from 1 to 349 characters and 175 ones.
    while (text.size() < 349) {
        text += "+1";
    }
    ASSERT_EQ(text.size(), 349u);
    ExpectCalc({text.c_str(), "175"});
    // The added 0 turns the last 1 into 10, so the text stays well formed and only its length can
    // be the reason for the refusal.
    ExpectCalc({(text + "0").c_str(), "", ErrorNumber::TextTooLong, true});
    // PI grows by 10 characters each.
    std::string pis = "PI";
    // The loop ends with 25 PIs in 74 characters. Replacing them adds 250, and the resulting 324
    // characters still fit.
    while (pis.size() + 3 <= 76) {
        pis += "+PI";
    }
    const Outcome short_pis = Calculate(pis);
    EXPECT_EQ(short_pis.error, ErrorNumber::None);
    std::string many_pis = pis;
    // The typed text ends at 347 characters and would pass the limit by itself; the 116
    // replacements are what make it too long.
    while (many_pis.size() + 3 <= 349) {
        many_pis += "+PI";
    }
    ExpectCalc({many_pis.c_str(), "", ErrorNumber::TextTooLong, true});
}

// A function result must fit beside the work text: length plus result above 350.
TEST_F(EvaluateFormulaTest, FunctionResultRoomInTheWorkText) {
    // Each prefix step adds two characters, so the sum of length and result goes from 350 straight
    // to 352. The typed texts have 340 and 342 characters, so the plain length limit is not what
    // decides here.
    const auto withPrefix = [](int ones) {
        std::string text;
        for (int i = 0; i < ones; ++i) {
            text += "1+";
        }
        return text + "SIN(1)";  // becomes A(1), whose result has 12 characters
    };
    EXPECT_EQ(Calculate(withPrefix(167)).error, ErrorNumber::None);  // 338 + 12 = 350
    const Outcome tooLong = Calculate(withPrefix(168));              // 340 + 12 = 352
    EXPECT_EQ(tooLong.error, ErrorNumber::TextTooLong);
    EXPECT_TRUE(tooLong.raised);
}

// The order matters: each failing text is followed at once by a valid one that uses the same
// function, so anything left over from the aborted calculation would show in the second result.
TEST_F(EvaluateFormulaTest, AnAbortLeavesTheNextCalculationIntact) {
    ExpectCalc({"SIN(30)+1E300*1E300", "", ErrorNumber::FloatingPoint, true});
    ExpectCalc({"SIN(30)+1", "1.5"});
    ExpectCalc({"ASN(2)", "", ErrorNumber::OutOfRange, true});
    ExpectCalc({"ASN(1)", "90"});
}

class ParseCellRefTest : public FormulaTest {};

TEST_F(ParseCellRefTest, FormsAndResults) {
    // The column and row are compared only if the result is not cellRefInvalid. A reference beyond
    // the used area must therefore still deliver its position.
    struct Case {
        const char* text;
        CellRefForm form;
        int result;
        int column;
        int row;
    };
    // Indices start at 0, so columns 0 to 29 and rows 0 to 9 count as used: row 9 is valid and row
    // 10 lies beyond. The highest index accepted at all is 125.
    sheet.usedColumns = 30;
    sheet.usedRows = 10;
    // Two letters count as 26 * (first + 1) + second with A as 0, so DV is 26 * 4 + 21 = 125 and
    // DW is already invalid. The Column form ignores what follows the letters, as in B7x. The Cell
    // form refuses a letter after the row, as in A1B, but stops at the point in B12.5 and takes
    // row 12.
    const Case cases[] = {
        {"A", CellRefForm::Column, cellRefValid, 0, 0},
        {"z", CellRefForm::Column, cellRefValid, 25, 0},
        {"AA", CellRefForm::Column, cellRefValid, 26, 0},
        {"AZ", CellRefForm::Column, cellRefBeyondUsed, 51, 0},
        {"DV", CellRefForm::Column, cellRefBeyondUsed, 125, 0},
        {"DW", CellRefForm::Column, cellRefInvalid, 0, 0},
        {"B7x", CellRefForm::Column, cellRefValid, 1, 0},
        {"1", CellRefForm::Column, cellRefInvalid, 0, 0},
        {"", CellRefForm::Column, cellRefInvalid, 0, 0},
        {"0", CellRefForm::Row, cellRefValid, 0, 0},
        {"9", CellRefForm::Row, cellRefValid, 0, 9},
        {"10", CellRefForm::Row, cellRefBeyondUsed, 0, 10},
        {"125", CellRefForm::Row, cellRefBeyondUsed, 0, 125},
        {"126", CellRefForm::Row, cellRefInvalid, 0, 0},
        {"-1", CellRefForm::Row, cellRefInvalid, 0, 0},
        {"x1", CellRefForm::Row, cellRefInvalid, 0, 0},
        {"", CellRefForm::Row, cellRefInvalid, 0, 0},
        {"A 1", CellRefForm::Cell, cellRefValid, 0, 1},
        {"a1", CellRefForm::Cell, cellRefValid, 0, 1},
        {"AD0", CellRefForm::Cell, cellRefValid, 29, 0},
        {"AE0", CellRefForm::Cell, cellRefValid, 30, 0},  // the column is not compared with usedColumns
        {"DV125", CellRefForm::Cell, cellRefBeyondUsed, 125, 125},
        {"ZZ1", CellRefForm::Cell, cellRefInvalid, 0, 0},
        {"A", CellRefForm::Cell, cellRefInvalid, 0, 0},
        {"ABC1", CellRefForm::Cell, cellRefInvalid, 0, 0},
        {"A1B", CellRefForm::Cell, cellRefInvalid, 0, 0},
        {"1A", CellRefForm::Cell, cellRefInvalid, 0, 0},
        {"B12.5", CellRefForm::Cell, cellRefBeyondUsed, 1, 12},
        {"SIN30", CellRefForm::Cell, cellRefInvalid, 0, 0},
        {"LN2", CellRefForm::Cell, cellRefInvalid, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        // -5 is no possible index, so a member that the call leaves unwritten is noticed. The
        // Column and Row forms must set the other member to 0.
        CellRef ref{.column = -5, .row = -5};
        EXPECT_EQ(ParseCellRef(text, c.form, ref), c.result);
        if (c.result != cellRefInvalid) {
            EXPECT_EQ(ref.column, c.column);
            EXPECT_EQ(ref.row, c.row);
        }
    }
}

TEST_F(ParseCellRefTest, RemovesTheBlanksOfItsText) {
    // With 126 columns and rows in use, even index 125 gives cellRefValid and not
    // cellRefBeyondUsed.
    sheet.usedColumns = sheet.usedRows = 126;
    std::string text = " B 1 2 ";
    CellRef ref;
    EXPECT_EQ(ParseCellRef(text, CellRefForm::Cell, ref), cellRefValid);
    EXPECT_EQ(text, "B12");
    // A character array is shortened in place just like a string, so it must be writable and not a
    // literal.
    char buffer[] = "D V 3";
    EXPECT_EQ(ParseCellRef(buffer, CellRefForm::Cell, ref), cellRefValid);
    EXPECT_STREQ(buffer, "DV3");
    EXPECT_EQ(ref.column, 125);
    EXPECT_EQ(ref.row, 3);
}

TEST(WordSeparators, LettersDigitsAndCodePageLetters) {
    // The characters in both lists sit at the edges of the ranges: \x9A is still a letter and \x9B
    // is not, and \xE0 to \xEF is bounded by \xDF and \xF0. In the same way @ and [ are the
    // neighbours of A and Z.
    for (const char c : {'A', 'z', '5', '\x80', '\x84', '\x9A', '\xE0', '\xE1', '\xEF'}) {
        // Plain char may be signed, so without the inner cast \x80 could appear in the trace as
        // -128.
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c)));
        EXPECT_FALSE(IsWordSeparator(c));
    }
    for (const char c : {' ', '+', '(', '_', '\0', '@', '[', '\x7F', '\x9B', '\xDF', '\xF0', '\xFF'}) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c)));
        EXPECT_TRUE(IsWordSeparator(c));
    }
}

using SubstituteTest = FormulaTest;

TEST_F(SubstituteTest, ReplacesReferencesByDisplayTexts) {
    PutCell("A1", CellKind::Value, "5");
    // A1 is also the beginning of A11, so replacing it without looking at the next character would
    // turn A11 into 51.
    PutCell("A11", CellKind::Value, "7");
    // The display text goes into the formula, not the cell's own formula 1+1.
    PutCell("B2", CellKind::Formula, "    2.5", "1+1");  // alignment blanks are part of the text
    PutCell("P1", CellKind::Value, "3");
    PutCell("DV125", CellKind::Value, "-1");
    // Short exponent texts hold what looks like a reference (E5, E10).
    PutCell("C0", CellKind::Value, "1E5");
    PutCell("C1", CellKind::Value, "-2.5E10");
    // E5 must hold a value for the test to mean anything: if the inserted 1E5 were searched again,
    // its E5 would become 2 and the number would turn into 12.
    PutCell("E5", CellKind::Value, "2");
    PutCell("E1", CellKind::Value, "7");
    struct Case {
        const char* text;
        const char* substituted;
        int count;
    };
    const Case cases[] = {
        {"A1+A11", "5+7", 2},
        {"a1 * a1", "5*5", 2},
        {"B2*2", "    2.5*2", 1},
        {"(A1)-DV125", "(5)--1", 2},
        {"EXP1*P1", "EX3*P1", 1},  // P1 is found first inside EXP1
        {"C0+E5", "1E5+2", 2},     // but never inside a text already put in
        {"C1/E1+E1", "-2.5E10/7+7", 3},
        {"C0*C0-E5", "1E5*1E5-2", 3},
        {"A5*2", "A5*2", 0},  // an empty cell leaves the token
        {"SIN30+LN2", "SIN30+LN2", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        // The return value counts the replacements made, so a reference used twice counts twice,
        // and 0 means that the text is unchanged.
        EXPECT_EQ(SubstituteReferences(text), c.count);
        EXPECT_EQ(text, c.substituted);
    }
}

TEST_F(SubstituteTest, TextAndNonNumericCellsAreRefused) {
    PutCell("A0", CellKind::Value, "5");
    // The kind of the cell decides here, since its text 12 would pass as a number. C0 is the
    // opposite case, a value cell whose text is no number.
    PutCell("B0", CellKind::Text, "12");
    PutCell("C0", CellKind::Value, "Summe");
    for (const char* formula : {"A0+B0", "C0*2", "B0"}) {
        SCOPED_TRACE(formula);
        std::string text = formula;
        // -1 keeps a refusal apart from 0, which means that nothing was replaced. What is left in
        // the text after a refusal is not checked.
        EXPECT_EQ(SubstituteReferences(text), -1);
    }
}

// The way of a typed formula: references become texts, then the text is computed.
TEST_F(SubstituteTest, SubstitutedTextsEvaluate) {
    PutCell("A0", CellKind::Value, "3");
    PutCell("A1", CellKind::Value, "5");
    PutCell("A11", CellKind::Value, "7");
    PutCell("P1", CellKind::Value, "3");
    // The alignment blanks enter the formula along with the number and must not disturb the
    // calculation: 1E+005 / 5 = 20000.
    PutCell("B2", CellKind::Formula, "     1E+005", "1+1");
    PutCell("C0", CellKind::Value, "1E5");
    PutCell("E5", CellKind::Value, "2");
    struct Case {
        const char* text;
        const char* result;
        int error;
    };
    const Case cases[] = {
        {"A0*2", "6", ErrorNumber::None},         {"A1+A11", "12", ErrorNumber::None},
        {"B2/A1", "20000", ErrorNumber::None},    {"EXP1*P1", "", ErrorNumber::BadCharacter},
        {"SIN(A0*10)", "0.5", ErrorNumber::None}, {"C0+E5", "100002", ErrorNumber::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        // At least one replacement is demanded first, so that a later error cannot come from a
        // text in which no reference was found.
        EXPECT_GE(SubstituteReferences(text), 1);
        const Outcome outcome = Calculate(text);
        EXPECT_EQ(outcome.error, c.error);
        // The text is compared for the failing row too, so an error must come with an empty
        // result.
        EXPECT_EQ(outcome.text, c.result);
    }
}

// The check of a formula as text: references stand for numbers whatever their
// cells hold, so only faults of the text itself are refused.
TEST_F(SubstituteTest, TheTextCheckRefusesOnlyFaultsOfTheText) {
    PutCell("A0", CellKind::Text, "Summe");  // a text cell would stop the substitution
    const std::pair<const char*, int> cases[] = {
        {"A0*3", ErrorNumber::None},
        {"B7+C9", ErrorNumber::None},      // empty cells
        {"1/(A0-1)", ErrorNumber::None},   // division by zero is the values' fault
        {"SQR(A0-2)", ErrorNumber::None},  // so is a function's range
        {"A0+", ErrorNumber::None},        // a trailing operator is dropped
        {"sin(a0) + 2*pi", ErrorNumber::None},
        {"SUM(A1:A3)", ErrorNumber::BadCharacter},
        {"A0**2", ErrorNumber::Syntax},
        {"((A0)", ErrorNumber::RightParenMissing},
        {"A0)", ErrorNumber::LeftParenMissing},
        {"(&A0)", ErrorNumber::BitOperand},
        {"Hallo", ErrorNumber::Syntax},
    };
    for (const auto& [formula, error] : cases) {
        SCOPED_TRACE(formula);
        EXPECT_EQ(CheckFormulaText(formula), error);
    }
    // The check must leave the cell contents alone, so the text cell is still a text cell
    // afterwards.
    EXPECT_EQ(CellAt(0)->kind, CellKind::Text);
}

}  // namespace

namespace {

// A result goes to the cell through FitNumberText, whose width arithmetic counts on
// exactly three exponent digits.
TEST_F(EvaluateFormulaTest, ResultsFitTheCellWidth) {
    struct Case {
        const char* text;
        const char* fitted;
    };
    // The width is 10 characters. An exponent such as E+012 takes five of them, which leaves five
    // for 1.235; a minus sign costs one more, hence -1.23. Fixed texts lose decimals instead, and
    // 0.33333333 fits exactly and stays as it is. Rounding happens twice for the small negative
    // value, first to 8 decimals and then to 7.
    const Case cases[] = {
        {"123.456789012", "123.456789"},
        {"-0.000012345678", "-0.0000124"},  // the result text -0.00001235,
                                            // then 7 decimals
        {"1234567890123", "1.235E+012"},
        {"-1234567890123", "-1.23E+012"},
        {"1/3", "0.33333333"},
        {"FAC(170)", "7.257E+306"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Outcome outcome = Calculate(c.text);
        ASSERT_EQ(outcome.error, ErrorNumber::None);
        char display[numberTextCapacity] = {};
        // The copy member function of a string writes no terminating zero. The array is zeroed
        // beforehand and its last byte is left out, so the text is always terminated, even if it
        // had to be cut.
        outcome.text.copy(display, sizeof display - 1);
        FitNumberText(display, 10);
        EXPECT_STREQ(display, c.fitted);
    }
}

}  // namespace
