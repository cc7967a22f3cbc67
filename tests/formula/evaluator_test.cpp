// The expression reader: precedence, the integer operators and the floating-point
// errors.
#include "formula/evaluator.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <string>

namespace {

struct ExpressionCase {
    const char* text;
    double value;
    int error;  // 0: value expected, else the number FormulaAbort carries
};

// Evaluates and reports either the value or the abort number.
void ExpectExpression(const ExpressionCase& c) {
    SCOPED_TRACE(c.text);
    try {
        const double value = EvaluateExpression(c.text);
        EXPECT_EQ(c.error, 0) << "got value " << value;
        EXPECT_DOUBLE_EQ(value, c.value);
    } catch (const FormulaAbort& abort) {
        EXPECT_EQ(abort.number, c.error);
    }
}

TEST(Evaluator, PrecedenceAndAssociativity) {
    const ExpressionCase cases[] = {
        {"1+2*3", 7, 0},          {"(1+2)*3", 9, 0},     {"2*3^2", 18, 0},
        {"-2^2", -4, 0},          {"2^3^2", 64, 0},      {"2^-2", 0.25, 0},
        {"2^-3^2", 1.0 / 512, 0}, {"8-3-2", 3, 0},       {"24/4/2", 3, 0},
        {"1|2&3", 3, 0},          {"1+1&3", 2, 0},       {"6!3&1", 7, 0},
        {"5 + 3", 8, 0},          {"+5", 5, 0},          {"--5", 5, 0},
        {"-(2+3)*2", -10, 0},     {"(5", 5, 0},          {"((2+3", 5, 0},
        {".5", 0.5, 0},           {"2E3", 2000, 0},      {"2E+3", 2000, 0},
        {"2E-3", 0.002, 0},       {"1E-320", 1E-320, 0}, {"1E-400", 0, 0},
        {"1E-300*1E-300", 0, 0},
    };
    for (const ExpressionCase& c : cases) {
        ExpectExpression(c);
    }
}

// Whatever follows the first complete expression is not read.
TEST(Evaluator, StopsAfterTheFirstExpression) {
    const ExpressionCase cases[] = {
        {"(5))+(3", 5, 0},
        {"1.5.3", 1.5, 0},
        {"2 3", 2, 0},
    };
    for (const ExpressionCase& c : cases) {
        ExpectExpression(c);
    }
}

TEST(Evaluator, UnexpectedTokensAreSyntaxErrors) {
    const ExpressionCase cases[] = {
        {"5*", 0, 11},  {"", 0, 11},     {"*5", 0, 11},  {"(5*)", 0, 11}, {"()", 0, 11},
        {"5+a", 0, 11}, {"A(3)", 0, 11}, {"(5]", 0, 11}, {"2E", 0, 11},   {"5,5", 0, 11},
    };
    for (const ExpressionCase& c : cases) {
        ExpectExpression(c);
    }
}

TEST(Evaluator, RemainderAndIntegerQuotient) {
    const ExpressionCase cases[] = {
        {"7%3", 1, 0},           {"-7%3", -1, 0},
        {"7\\2", 3, 0},          {"-7\\2", -3, 0},
        {"7.9%2.5", 1, 0},       {"7.9\\2.5", 3, 0},
        {"2147483647%10", 7, 0}, {"-2147483647\\2", -1073741823, 0},
        {"7%0.5", 0, 3},         {"7%-2", 0, 3},
        {"7\\0", 0, 3},          {"5/0", 0, 3},
        {"0/0", 0, 3},           {"3000000000%7", 0, 34},
        {"7%3000000000", 0, 34}, {"-2147483648\\3", 0, 34},
        {"1E19%7", 0, 18},
    };
    for (const ExpressionCase& c : cases) {
        ExpectExpression(c);
    }
}

// Operands are truncated to 64 bits and used as their low 32 bits, signed.
TEST(Evaluator, BitwiseOperatorsUseTheLow32Bits) {
    const ExpressionCase cases[] = {
        {"6&3", 2, 0},
        {"6|3", 7, 0},
        {"5!3", 6, 0},
        {"5&-3", 5, 0},
        {"6.9&3.9", 2, 0},
        {"-6.9|0", -6, 0},
        {"4294967297&3", 1, 0},
        {"2147483648|0", -2147483648.0, 0},
        {"9223372036854774784|0", -1024, 0},  // 2^63 - 1024, the largest double below 2^63
        {"9223372036854775808|0", 0, 18},
        {"-9223372036854775808&1", 0, 18},
    };
    for (const ExpressionCase& c : cases) {
        ExpectExpression(c);
    }
}

TEST(Evaluator, FloatingPointAndLibraryErrors) {
    const ExpressionCase cases[] = {
        {"1E300*1E300", 0, 18}, {"1E308+1E308", 0, 18}, {"-1E308-1E308", 0, 18}, {"1E300/1E-300", 0, 18},
        {"1E400", 0, 18},       {"0^-1", 0, 32},        {"(-8)^0.5", 0, 2},      {"10^400", 0, 2},
        {"10^-400", 0, 2},      {"0^0", 1, 0},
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
    std::feraiseexcept(FE_OVERFLOW);
    EXPECT_DOUBLE_EQ(EvaluateExpression("2*3"), 6);
}

TEST(Evaluator, DeepNestingIsBoundedNotAStackOverflow) {
    const std::string nested = std::string(340, '(') + "1" + std::string(340, ')');
    EXPECT_DOUBLE_EQ(EvaluateExpression(nested), 1);
    const std::string signs = std::string(340, '-') + "1";
    EXPECT_DOUBLE_EQ(EvaluateExpression(signs), 1);
    try {
        EvaluateExpression(std::string(100000, '('));
        ADD_FAILURE() << "no abort";
    } catch (const FormulaAbort& abort) {
        EXPECT_EQ(abort.number, 33);
    }
}

TEST(Evaluator, TruncateToIntegerLimits) {
    EXPECT_EQ(TruncateToInteger(-7.9), -7);
    EXPECT_EQ(TruncateToInteger(9223372036854774784.0), 9223372036854774784);
    EXPECT_THROW(TruncateToInteger(9223372036854775808.0), FormulaAbort);
    EXPECT_THROW(TruncateToInteger(-9223372036854775808.0), FormulaAbort);
    EXPECT_THROW(TruncateToInteger(std::nan("")), FormulaAbort);
}

}  // namespace
