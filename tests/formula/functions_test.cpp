// The seventeen functions in the three angle modes, checked against long double
// computations, and the number writer against the C library's formatted output.
#include "formula/functions.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/formula_test_support.h"

namespace {

// The literal carries more digits than a long double keeps, so the only rounding in this constant
// is that of the type itself.
constexpr long double pi = 3.141592653589793238462643383279502884L;

// Applies a function to x as the engine hands it over (written in argument mode)
// and reads the result back as a number. error receives a returned number or the
// number of an abort.
double Apply(char code, double x, int& error) {
    // Argument and result both travel as text, so a number read back here carries only what
    // argument mode writes; the tolerance in the table test allows for that.
    NumberText text = FormatNumber(x, NumberMode::Argument);
    try {
        // The result is written over the argument in text. Some errors come back as the return
        // value and others as an exception, and both end in the same variable.
        error = ApplyFunction(code, text);
    } catch (const FormulaAbort& abort) {
        error = abort.number;
    }
    double r = 0;
    // from_chars leaves r untouched where the text holds no number, so r stays 0 then; look at
    // error before using the returned value.
    std::from_chars(text.chars.data(), text.chars.data() + text.length, r);
    return r;
}

// Radians per unit of the mode: an angle argument is multiplied by it and an angle result is
// divided by it. 180 degrees become pi, and asin(1) = pi/2 divided by pi/200 becomes 100 grads.
long double AngleFactor(AngleMode mode) {
    switch (mode) {
        case AngleMode::Radian:
            return 1;
        case AngleMode::Degree:
            return pi / 180;
        case AngleMode::Grad:
            return pi / 200;
    }
    return 1;
}

// Tells which side of a function is an angle and so depends on the mode: the number going in, the
// number coming out, or neither, where all three modes must give the same result.
enum class AngleUse { None, Argument, Result };

struct FunctionCheck {
    char code;
    const char* name;
    // Works in radians on long double; Expected does the conversion around it, so plain C library
    // functions fit here.
    long double (*expected)(long double);
    AngleUse angle;
    // These run in all three modes and must succeed in each, so a number that raises in one mode
    // has no place here: 90 is missing from the TAN row because it is an error in degrees.
    std::vector<double> arguments;
};

long double Factorial(long double x) {
    long double product = 1;
    // The fraction is cut before multiplying, so 5.7 gives 2*3*4*5 = 120, while 0 and 1 skip the
    // loop and leave 1. The cast to int needs a small x; the table stops at 170, the last
    // factorial a double can hold.
    for (int i = 2; i <= static_cast<int>(truncl(x)); ++i) {
        product *= i;
    }
    return product;
}

const std::vector<FunctionCheck>& Checks() {
    // Built at the first call and handed out by reference afterwards. The codes leave out C and E,
    // which ErrorsReturnedAndRaised expects to be syntax errors.
    static const std::vector<FunctionCheck> checks = {
        {'A', "SIN", sinl, AngleUse::Argument, {30, -45, 0.5, 123.25, 1000, 180, 200, 360}},
        {'B', "COS", cosl, AngleUse::Argument, {60, -45, 0.5, 123.25, 1000, 90, 100, 0}},
        {'D', "TAN", tanl, AngleUse::Argument, {45, -30, 0.5, 123.25, 1000, 50}},
        {'F', "SQR", sqrtl, AngleUse::None, {0, 2, 16, 0.0001, 12345.678}},
        {'G', "CUR", cbrtl, AngleUse::None, {27, -8, 2, -0.001, 1E9, 0}},
        {'H', "EXP", expl, AngleUse::None, {1, -2, 10.5, 0, 700}},
        {'I', "LN", logl, AngleUse::None, {2, 0.5, 1E-5, 1E300}},
        {'J', "LOG", log10l, AngleUse::None, {1000, 0.5, 2, 1E-9}},
        {'K', "ASN", asinl, AngleUse::Result, {1, -0.5, 0.3, 0}},
        {'L', "ACS", acosl, AngleUse::Result, {1, -0.5, 0.3, 0, -1}},
        {'M', "ATN", atanl, AngleUse::Result, {1, -0.5, 30, 1E6}},
        {'N', "SNH", sinhl, AngleUse::None, {1, -2.5, 30, 0}},
        {'O', "CSH", coshl, AngleUse::None, {1, -2.5, 30, 0}},
        {'P', "TNH", tanhl, AngleUse::None, {1, -0.25, 30}},
        {'Q', "FAC", Factorial, AngleUse::None, {0, 1, 5.7, 20, 100, 170}},
        {'R', "ROUND", roundl, AngleUse::None, {2.5, -2.5, -2.4, 2.49, 0.5, -0.5, 1234567.5}},
        {'S', "ABS", fabsl, AngleUse::None, {-3.25, 0, 7}},
    };
    return checks;
}

long double Expected(const FunctionCheck& check, AngleMode mode, double x) {
    const long double factor = AngleFactor(mode);
    switch (check.angle) {
        case AngleUse::None:
            return check.expected(x);
        case AngleUse::Result:
            // asin(1) is pi/2, and dividing by pi/180 turns it into 90 degrees.
            return check.expected(x) / factor;
        case AngleUse::Argument: {
            // The rounded pi makes the sine of 180 degrees a tiny number instead of 0, which would
            // be written in exponent form if it were kept. Code D, the tangent, is exempt from the
            // cut below.
            const long double r = check.expected(x * factor);
            // Sine and cosine results below 1E-15 are flushed to 0.
            return check.code != 'D' && fabsl(r) < 1E-15L ? 0 : r;
        }
    }
    return 0;
}

class FunctionsTest : public FormulaTest {};

TEST_F(FunctionsTest, AllFunctionsInEveryAngleModeMatchAnIndependentComputation) {
    for (const AngleMode mode : {AngleMode::Radian, AngleMode::Degree, AngleMode::Grad}) {
        // ApplyFunction takes no mode of its own and reads it from the shared sheet, so it has to
        // be set before the first call of the round.
        sheet.angleMode = mode;
        for (const FunctionCheck& check : Checks()) {
            for (const double x : check.arguments) {
                SCOPED_TRACE(std::string(check.name) + "(" + std::to_string(x) + ") in mode " +
                             std::to_string(static_cast<int>(mode)));
                int error = -1;
                const double r = Apply(check.code, x, error);
                // Stops at an error, since the number read back after one says nothing about the
                // function.
                ASSERT_EQ(error, ErrorNumber::None);
                const long double expected = Expected(check, mode, x);
                // The result text carries 10 decimals, or 10 mantissa decimals in
                // exponent form.
                const long double tolerance = 6E-11L * std::max(1.0L, fabsl(expected));
                // Half a unit of the tenth decimal is 5E-11, and 6E-11 leaves a little for double
                // arithmetic. Up to 1 the bound is absolute, above it relative, as the exponent
                // form needs: for exp(700), about 1.01E304, it is about 6E293.
                EXPECT_LE(fabsl(r - expected), tolerance)
                    << "got " << r << ", expected " << static_cast<double>(expected);
            }
        }
    }
}

// Compares the text itself, which the tolerance check cannot do: a cosine of 90 degrees left at
// 6.1E-17 would pass there and fails here.
TEST_F(FunctionsTest, ExactResultsOfTheFlushesAndConversions) {
    struct Case {
        AngleMode mode;
        char code;
        double x;
        const char* text;
    };
    // 3.14159265 misses pi by about 3.6E-9, which moves the cosine by only some 6E-18, so -1 is
    // right. The last row is the counterpart to the flushes: a sine of 1E-12 lies well above the
    // 1E-15 cut and must come through.
    const Case cases[] = {
        {AngleMode::Degree, 'A', 30, "0.5"},
        {AngleMode::Degree, 'A', 180, "0"},
        {AngleMode::Degree, 'B', 90, "0"},
        {AngleMode::Degree, 'D', 45, "1"},
        {AngleMode::Degree, 'K', 1, "90"},
        {AngleMode::Grad, 'A', 100, "1"},
        {AngleMode::Grad, 'K', 1, "100"},
        {AngleMode::Radian, 'B', 3.14159265, "-1"},
        {AngleMode::Degree, 'Q', 0, "1"},
        {AngleMode::Degree, 'Q', 5.7, "120"},
        {AngleMode::Degree, 'Q', 170, "7.2574156153E+306"},
        {AngleMode::Degree, 'G', 27, "3"},
        {AngleMode::Degree, 'G', -8, "-2"},
        {AngleMode::Degree, 'R', 2.5, "3"},
        {AngleMode::Degree, 'R', -2.5, "-3"},
        {AngleMode::Degree, 'R', -2.4, "-2"},
        {AngleMode::Degree, 'R', 2.49, "2"},
        {AngleMode::Radian, 'A', 1E-12, "1.0000000000E-012"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.code) + "(" + std::to_string(c.x) + ")");
        sheet.angleMode = c.mode;
        NumberText text = FormatNumber(c.x, NumberMode::Argument);
        ASSERT_EQ(ApplyFunction(c.code, text), ErrorNumber::None);
        EXPECT_EQ(text.View(), c.text);
    }
}

// Apply folds returned and raised errors into one number, so this table fixes which error comes
// but not by which way.
TEST_F(FunctionsTest, ErrorsReturnedAndRaised) {
    struct Case {
        AngleMode mode;
        char code;
        double x;
        int error;
    };
    // The rows sit close to the limits where they can: 170! fits a double, but 171! is about
    // 1.24E309 and does not. The exponential is refused at both ends, for exp(1000) overflows and
    // exp(-1000) would underflow to 0.
    const Case cases[] = {
        {AngleMode::Degree, 'D', 90, ErrorNumber::Trigonometric},
        {AngleMode::Degree, 'D', -270, ErrorNumber::Trigonometric},
        {AngleMode::Degree, 'D', 270, ErrorNumber::Trigonometric},
        {AngleMode::Degree, 'F', -1, ErrorNumber::SquareRoot},
        {AngleMode::Degree, 'I', 0, ErrorNumber::Logarithm},
        {AngleMode::Degree, 'J', -5, ErrorNumber::Logarithm},
        {AngleMode::Degree, 'Q', 171, ErrorNumber::OutOfRange},
        {AngleMode::Degree, 'Q', -1, ErrorNumber::OutOfRange},
        {AngleMode::Degree, 'Q', 1E300, ErrorNumber::OutOfRange},
        {AngleMode::Degree, 'K', 2, ErrorNumber::OutOfRange},
        {AngleMode::Degree, 'L', -1.5, ErrorNumber::OutOfRange},
        {AngleMode::Degree, 'H', 1000, ErrorNumber::OutOfRange},
        {AngleMode::Degree, 'H', -1000, ErrorNumber::OutOfRange},
        {AngleMode::Degree, 'N', 1000, ErrorNumber::OutOfRange},
        {AngleMode::Degree, 'O', -1000, ErrorNumber::OutOfRange},
        {AngleMode::Degree, 'C', 1, ErrorNumber::Syntax},
        {AngleMode::Degree, 'E', 1, ErrorNumber::Syntax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.code) + "(" + std::to_string(c.x) + ")");
        sheet.angleMode = c.mode;
        int error = 0;
        Apply(c.code, c.x, error);
        EXPECT_EQ(error, c.error);
    }
}

// The right-angle test belongs to degrees only.
TEST_F(FunctionsTest, TangentOfRightAnglesOutsideDegrees) {
    int error = -1;
    sheet.angleMode = AngleMode::Grad;
    // 100 grads are a right angle as well, but here the tangent of the rounded pi/2 is simply
    // computed, giving a huge finite number and no error.
    EXPECT_GT(std::fabs(Apply('D', 100, error)), 1E15);
    EXPECT_EQ(error, ErrorNumber::None);
    sheet.angleMode = AngleMode::Radian;
    Apply('D', 90, error);
    EXPECT_EQ(error, ErrorNumber::None);
    sheet.angleMode = AngleMode::Degree;
    // 180 is an even multiple of 90 and 90.5 is no multiple at all. A test that first cut the
    // angle to whole degrees would take 90.5 for 90 and refuse it.
    Apply('D', 180, error);
    EXPECT_EQ(error, ErrorNumber::None);
    Apply('D', 90.5, error);
    EXPECT_EQ(error, ErrorNumber::None);
}

class FormatNumberTest : public FormulaTest {};

// The NumberText is a temporary that ends with this statement, so its characters are copied into a
// string instead of being returned as a view.
std::string Format(double value, NumberMode mode) { return std::string(FormatNumber(value, mode).View()); }

TEST_F(FormatNumberTest, SheetModeWithTheStartUpFormat) {
    struct Case {
        double value;
        const char* text;
    };
    // Eight places count on both sides of the point. 1E-9 gives -9 + 1 = -8, stays in fixed form
    // and rounds to 0 at eight decimals, while the smaller 1E-10 gives -9, changes to exponent
    // form and is visible again. The smallest normal double is written as 0 and its upper
    // neighbour is not. The largest double raises, so the row near it uses the neighbour below.
    const Case cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {-2.5, "-2.5"},
        {3, "3"},
        {100, "100"},
        {1.0 / 3, "0.33333333"},
        {12345678, "12345678"},
        {99999999, "99999999"},
        {99999999.5, "99999999.5"},
        {100000000, "1.00000000E+008"},
        {123456789, "1.23456789E+008"},
        {-123456789, "-1.23456789E+008"},
        {0.00000001, "0.00000001"},
        {0.000000001, "0"},
        {0.0000000001, "1.00000000E-010"},
        {5E-10, "5.00000000E-010"},
        {1E-320, "0"},
        {2.2250738585072014E-308, "0"},
        {2.2250738585072019E-308, "2.22507386E-308"},
        {1.7976931348623155E+308, "1.79769313E+308"},
        {7.257415615307994E+306, "7.25741562E+306"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Format(c.value, NumberMode::Sheet), c.text);
    }
}

TEST_F(FormatNumberTest, ArgumentModeCarriesTenDecimals) {
    struct Case {
        double value;
        const char* text;
    };
    // The same change of form with ten places instead of eight: 9999999999 is still fixed, 1E-11
    // gives -10 and rounds to 0, and 1E-12 gives -11 and takes the exponent form.
    const Case cases[] = {
        {2.5, "2.5"},
        {1E-11, "0"},
        {1E-12, "1.0000000000E-012"},
        {123456789000, "1.2345678900E+011"},
        {9999999999, "9999999999"},
        {1.0 / 3, "0.3333333333"},
        {1E-320, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Format(c.value, NumberMode::Argument), c.text);
    }
}

// The argument form read back from its text, as the text path reads it.
double ArgumentTextValue(double x) {
    const NumberText text = FormatNumber(x, NumberMode::Argument);
    double value = 0;
    // from_chars ignores the locale and rounds to the nearest double, so each text has one
    // definite value to compare with.
    std::from_chars(text.chars.data(), text.chars.data() + text.length, value);
    return value;
}

// ArgumentValue computes on the number what writing and reading the text gives,
// bit for bit: exact ties of the tenth decimal (odd multiples of 2^-11 and
// 2^-12), the doubles beside them, the neighbours of x.xxxxxxxxxx5, the edges of
// the computed range, and random numbers of every size and sign.
TEST_F(FormatNumberTest, ArgumentValueReadsAsTheArgumentText) {
    std::vector<double> values = {0.00048828125,
                                  0.00146484375,
                                  0.000244140625,
                                  1E-10,
                                  9E5,
                                  899999.99999999988,
                                  1.00000000005,
                                  2.12345678905,
                                  0.99999999995,
                                  123456.78901234565,
                                  5E-11,
                                  3E-11,
                                  1E-11,
                                  0,
                                  1E-320,
                                  2.5,
                                  1.0 / 3,
                                  12345.678901234567,
                                  999999.99999999995};
    // An odd k over 2048 has exactly eleven decimals, the last a 5, as in 1/2048 = 0.00048828125,
    // so the tenth decimal hangs on the tie rule alone.
    for (int k = 1; k < 4096; k += 2) {
        values.push_back(k / 2048.0);
        values.push_back(k / 4096.0 + 7);
    }
    // The fixed seed draws the same numbers in every run, so a difference can be reproduced.
    std::mt19937_64 random(7);
    for (int i = 0; i < 200000; ++i) {
        const int exponent = static_cast<int>(random() % 80) - 45;
        // 53 random bits over 2^53 give a fraction from 0 to just under 1. With exponents from -45
        // to 34 the values reach from below 3E-14 up to 1.7E10, past both points where argument
        // mode changes its form.
        values.push_back(std::ldexp(static_cast<double>(random() >> 11) / 9007199254740992.0, exponent));
    }
    // Walks over a copy, because push_back may move the storage of the vector that is being
    // extended.
    for (const double base : std::vector<double>(values)) {
        values.push_back(std::nextafter(base, 0.0));
        values.push_back(std::nextafter(base, 1E6));
    }
    int differences = 0;
    for (const double v : values) {
        for (const double x : {v, -v}) {
            const double text = ArgumentTextValue(x);
            const double computed = ArgumentValue(x);
            // Comparing the bytes also tells 0 from -0, which == would call equal. Every
            // difference is counted but only the first nine are printed.
            if (std::memcmp(&text, &computed, sizeof text) != 0 && ++differences < 10) {
                ADD_FAILURE() << std::hexfloat << x << ": text " << text << ", computed " << computed;
            }
        }
    }
    EXPECT_EQ(differences, 0);
    EXPECT_THROW(ArgumentValue(DBL_MAX), FormulaAbort);
    EXPECT_THROW(ArgumentValue(std::nan("")), FormulaAbort);
}

TEST_F(FormatNumberTest, OverflowLimitRaises) {
    for (const double v : {DBL_MAX, -DBL_MAX, HUGE_VAL, std::nan("")}) {
        SCOPED_TRACE(v);
        try {
            FormatNumber(v, NumberMode::Sheet);
            // Reached only if nothing was raised; without it a missing abort would pass unnoticed.
            ADD_FAILURE() << "no abort";
        } catch (const FormulaAbort& abort) {
            EXPECT_EQ(abort.number, ErrorNumber::OutOfRange);
        }
    }
}

// The C library's text for a pattern: trailing zeros of the fixed form trimmed,
// the exponent widened to three digits.
std::string LibraryText(double value, int decimals, bool exponentForm) {
    char text[64];
    std::snprintf(text, sizeof text, exponentForm ? "%.*E" : "%.*f", decimals, value);
    std::string s = text;
    if (exponentForm) {
        // The library writes at least two exponent digits. For 1.5E+08, e + 2 steps over the E and
        // the sign, and one 0 in front of 08 gives 1.5E+008; three-digit exponents stay as they
        // are.
        const std::size_t e = s.find('E');
        std::string digits = s.substr(e + 2);
        while (digits.size() < 3) {
            digits.insert(0, "0");
        }
        return s.substr(0, e + 2) + digits;
    }
    // Only a text with a point may lose zeros, or 100 written without decimals would become 1.
    // 2.500 becomes 2.5, and 3.00 becomes 3 once the bare point is dropped too.
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') {
            s.pop_back();
        }
    }
    return s;
}

// Sets the counts together with the patterns that repeat them, so the two agree: 2 fixed and 3
// exponent decimals give %.2lf and %.3E.
void SetFormat(int intDigits, int fixedDecimals, int expDecimals) {
    NumberFormat& f = sheet.numberFormat;
    f.intDigits = static_cast<std::int16_t>(intDigits);
    f.fixedDecimals = static_cast<std::int16_t>(fixedDecimals);
    f.expDecimals = static_cast<std::int16_t>(expDecimals);
    std::snprintf(f.fixedPattern, sizeof f.fixedPattern, "%%.%dlf", fixedDecimals);
    std::snprintf(f.expPattern, sizeof f.expPattern, "%%.%dE", expDecimals);
}

// Every format the format menu can set writes what the C library writes for its
// patterns, over values across the fixed/exponent boundary.
TEST_F(FormatNumberTest, EveryMenuFormatMatchesTheLibraryPatterns) {
    std::vector<double> values;
    // The factor 7.3 walks through about 25 powers of ten with changing leading digits, so each
    // tested intDigits meets values on both sides of its boundary.
    for (double v = 1.2345678912345E-12; v < 1E13; v *= 7.3) {
        values.push_back(v);
        values.push_back(-v);
    }
    values.insert(values.end(), {2.125, 0.5, 9.5, 99.995, 1E10, 1E-10, 999999.9999999});
    for (int intDigits = 1; intDigits <= 10; intDigits += 3) {
        for (int decimals = 0; decimals <= 10; ++decimals) {
            // The exponent decimals run against the fixed ones, so a writer that mixed up the two
            // counts would fail everywhere except at 5 and 5.
            SetFormat(intDigits, decimals, 10 - decimals);
            for (const double v : values) {
                const double magnitude = std::fabs(v);
                // Places before the point: 123.4 has a logarithm of 2.09, so e is 3; 0.05 has
                // -1.3, rounded down to -2, so e is -1. The size of e alone decides the form, for
                // long and for small numbers. The values must not contain 0, which has no finite
                // logarithm.
                const int e = static_cast<int>(std::floor(std::log10(magnitude))) + 1;
                const bool exponentForm = std::abs(e) > intDigits;
                const std::string expected =
                    LibraryText(v, exponentForm ? 10 - decimals : decimals, exponentForm);
                SCOPED_TRACE(expected);
                EXPECT_EQ(Format(v, NumberMode::Sheet), expected);
            }
        }
    }
}

TEST_F(FormatNumberTest, LongestTextsFitTheLimit) {
    SetFormat(10, 10, 10);
    for (const double v :
         {-9999999999.9999, -1.2345678901234E-300, -1.7976931348623155E+308, -0.0000000001}) {
        SCOPED_TRACE(v);
        // With this format the fixed form needs at most a sign, ten digits, the point and ten
        // decimals, 22 characters; the exponent form needs at most 18.
        EXPECT_LE(Format(v, NumberMode::Sheet).size(), 23u);
    }
}

// A pattern that is not one the format menu builds never reaches the output; the
// decimals kept beside it are used instead.
TEST_F(FormatNumberTest, ForeignPatternsFallBackToTheDecimals) {
    NumberFormat& f = sheet.numberFormat;
    f.fixedDecimals = 2;
    f.expDecimals = 3;
    // Handed to a printf function, this pattern would use pointers that were not passed.
    std::snprintf(f.fixedPattern, sizeof f.fixedPattern, "%%s%%n");
    // The copy fills the array to its last byte, so whoever checks the pattern must stop at the
    // size of the array.
    std::memcpy(f.expPattern, "%.123456E", sizeof f.expPattern);  // no terminator
    EXPECT_EQ(Format(1.234, NumberMode::Sheet), "1.23");
    EXPECT_EQ(Format(123456789, NumberMode::Sheet), "1.235E+008");
    f.intDigits = 500;
    // 1E300 has 301 digits, fewer than 500, so an unlimited count would choose a fixed text far
    // beyond the 23 characters. The count has to be limited before it decides the form.
    EXPECT_EQ(Format(1E300, NumberMode::Sheet), "1.000E+300");
}

}  // namespace
