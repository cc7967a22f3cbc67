// The expression reader: precedence, the integer operators and the floating-point
// errors.
#include "formula/evaluator.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <string>

namespace {

// Feeds expression texts to EvaluateExpression and compares either the returned value or the
// number carried by the thrown FormulaAbort with a table row. The table tests pass their rows to
// ExpectExpression, which adds the text to the failure trace. A row without an error number
// expects a value, and in a row with one the value column plays no part once the abort arrives.
// Conditions that no row can express, such as floating-point flags, generated nesting and the
// limits of TruncateToInteger, are tested by direct calls.
struct ExpressionCase {
    const char* text;
    double value;
    int error = ErrorNumber::None;  // None: value expected, else the number FormulaAbort carries
};

// Evaluates and reports either the value or the abort number.
void ExpectExpression(const ExpressionCase& c) {
    SCOPED_TRACE(c.text);
    try {
        // A value returned where an abort was due fails on the next check, and an abort where a
        // value was due fails in the handler, so neither outcome passes unnoticed.
        const double value = EvaluateExpression(c.text);
        EXPECT_EQ(c.error, ErrorNumber::None) << "got value " << value;
        EXPECT_DOUBLE_EQ(value, c.value);
    } catch (const FormulaAbort& abort) {
        EXPECT_EQ(abort.number, c.error);
    }
}

// Powers group from the left, so 2^3^2 is (2^3)^2 = 64, but a sign in an exponent covers the power
// after it: 2^-3^2 is 2^-(3^2) = 1/512. The & operator binds tighter than !, since 6!(3&1) = 6!1 =
// 7 while (6!3)&1 would be 1. Parentheses still open at the end of the text are accepted.
TEST(Evaluator, PrecedenceAndAssociativity) {
    const ExpressionCase cases[] = {
        {"1+2*3", 7},          {"(1+2)*3", 9},     {"2*3^2", 18},
        {"-2^2", -4},          {"2^3^2", 64},      {"2^-2", 0.25},
        {"2^-3^2", 1.0 / 512}, {"8-3-2", 3},       {"24/4/2", 3},
        {"1|2&3", 3},          {"1+1&3", 2},       {"6!3&1", 7},
        {"5 + 3", 8},          {"+5", 5},          {"--5", 5},
        {"-(2+3)*2", -10},     {"(5", 5},          {"((2+3", 5},
        {".5", 0.5},           {"2E3", 2000},      {"2E+3", 2000},
        {"2E-3", 0.002},       {"1E-320", 1E-320}, {"1E-400", 0},
        {"1E-300*1E-300", 0},
    };
    for (const ExpressionCase& c : cases) {
        ExpectExpression(c);
    }
}

// Whatever follows the first complete expression is not read.
TEST(Evaluator, StopsAfterTheFirstExpression) {
    const ExpressionCase cases[] = {
        {"(5))+(3", 5},
        {"1.5.3", 1.5},
        {"2 3", 2},
    };
    for (const ExpressionCase& c : cases) {
        ExpectExpression(c);
    }
}

TEST(Evaluator, UnexpectedTokensAreSyntaxErrors) {
    const ExpressionCase cases[] = {
        {"5*", 0, ErrorNumber::Syntax},   {"", 0, ErrorNumber::Syntax},    {"*5", 0, ErrorNumber::Syntax},
        {"(5*)", 0, ErrorNumber::Syntax}, {"()", 0, ErrorNumber::Syntax},  {"5+a", 0, ErrorNumber::Syntax},
        {"A(3)", 0, ErrorNumber::Syntax}, {"(5]", 0, ErrorNumber::Syntax}, {"2E", 0, ErrorNumber::Syntax},
        {"5,5", 0, ErrorNumber::Syntax},
    };
    for (const ExpressionCase& c : cases) {
        ExpectExpression(c);
    }
}

TEST(Evaluator, RemainderAndIntegerQuotient) {
    const ExpressionCase cases[] = {
        {"7%3", 1},
        {"-7%3", -1},
        {"7\\2", 3},
        {"-7\\2", -3},
        {"7.9%2.5", 1},
        {"7.9\\2.5", 3},
        {"2147483647%10", 7},
        {"-2147483647\\2", -1073741823},
        {"7%0.5", 0, ErrorNumber::DivideByZero},
        {"7%-2", 0, ErrorNumber::DivideByZero},
        {"7\\0", 0, ErrorNumber::DivideByZero},
        {"5/0", 0, ErrorNumber::DivideByZero},
        {"0/0", 0, ErrorNumber::DivideByZero},
        {"3000000000%7", 0, ErrorNumber::IntegerRange},
        {"7%3000000000", 0, ErrorNumber::IntegerRange},
        {"-2147483648\\3", 0, ErrorNumber::IntegerRange},
        {"1E19%7", 0, ErrorNumber::FloatingPoint},
    };
    for (const ExpressionCase& c : cases) {
        ExpectExpression(c);
    }
}

// Operands are truncated to 64 bits and used as their low 32 bits, signed.
TEST(Evaluator, BitwiseOperatorsUseTheLow32Bits) {
    // 4294967297 is 2^32 + 1, so its low half is 1 and &3 gives 1. 2147483648 has only bit 31 set,
    // which reads as the negative limit. The ! operator is exclusive or: 101 and 011 in binary
    // give 110, which is 6.
    const ExpressionCase cases[] = {
        {"6&3", 2},
        {"6|3", 7},
        {"5!3", 6},
        {"5&-3", 5},
        {"6.9&3.9", 2},
        {"-6.9|0", -6},
        {"4294967297&3", 1},
        {"2147483648|0", -2147483648.0},
        {"9223372036854774784|0", -1024},  // 2^63 - 1024, the largest double below 2^63
        {"9223372036854775808|0", 0, ErrorNumber::FloatingPoint},
        {"-9223372036854775808&1", 0, ErrorNumber::FloatingPoint},
    };
    for (const ExpressionCase& c : cases) {
        ExpectExpression(c);
    }
}

// Underflow depends on the operator: 10^-400 aborts with OutOfRange, whereas the product
// 1E-300*1E-300 in the precedence table quietly gives 0.
TEST(Evaluator, FloatingPointAndLibraryErrors) {
    const ExpressionCase cases[] = {
        {"1E300*1E300", 0, ErrorNumber::FloatingPoint},  {"1E308+1E308", 0, ErrorNumber::FloatingPoint},
        {"-1E308-1E308", 0, ErrorNumber::FloatingPoint}, {"1E300/1E-300", 0, ErrorNumber::FloatingPoint},
        {"1E400", 0, ErrorNumber::FloatingPoint},        {"0^-1", 0, ErrorNumber::Pole},
        {"(-8)^0.5", 0, ErrorNumber::OutOfRange},        {"10^400", 0, ErrorNumber::OutOfRange},
        {"10^-400", 0, ErrorNumber::OutOfRange},         {"0^0", 1},
    };
    for (const ExpressionCase& c : cases) {
        ExpectExpression(c);
    }
}

// An abort leaves nothing behind that a later calculation would trip over, and a
// flag raised elsewhere before the calculation does not count against it.
TEST(Evaluator, NextCalculationAfterAnAbortIsNormal) {
    EXPECT_THROW(EvaluateExpression("1E300*1E300"), FormulaAbort);
    EXPECT_EQ(std::fetestexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO), 0);
    EXPECT_DOUBLE_EQ(EvaluateExpression("1+1"), 2);
    // A raised flag stays set until something clears it, so this one is still pending when the
    // next expression starts.
    std::feraiseexcept(FE_OVERFLOW);
    EXPECT_DOUBLE_EQ(EvaluateExpression("2*3"), 6);
}

TEST(Evaluator, DeepNestingIsBoundedNotAStackOverflow) {
    // The text has 681 characters, so what is bounded here is the depth of nesting and not a
    // length of 350.
    const std::string nested = std::string(340, '(') + "1" + std::string(340, ')');
    EXPECT_DOUBLE_EQ(EvaluateExpression(nested), 1);
    // An even number of signs cancels out, which is why the result is 1 and not -1.
    const std::string signs = std::string(340, '-') + "1";
    EXPECT_DOUBLE_EQ(EvaluateExpression(signs), 1);
    try {
        EvaluateExpression(std::string(100000, '('));
        // Without this line a call that returned normally would let the test pass.
        ADD_FAILURE() << "no abort";
    } catch (const FormulaAbort& abort) {
        EXPECT_EQ(abort.number, ErrorNumber::TextTooLong);
    }
}

TEST(Evaluator, TruncateToIntegerLimits) {
    // Truncation goes towards zero; rounding down would give -8.
    EXPECT_EQ(TruncateToInteger(-7.9), -7);
    EXPECT_EQ(TruncateToInteger(9223372036854774784.0), 9223372036854774784);
    EXPECT_THROW(TruncateToInteger(9223372036854775808.0), FormulaAbort);
    // -2^63 would fit a signed 64-bit integer but is refused all the same, so the accepted range
    // is symmetric.
    EXPECT_THROW(TruncateToInteger(-9223372036854775808.0), FormulaAbort);
    EXPECT_THROW(TruncateToInteger(std::nan("")), FormulaAbort);
}

}  // namespace
