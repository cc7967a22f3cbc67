// The default colour scheme on colour and monochrome displays, the message colours
// it hands to the message line, and the colour names of the menus.

#include "sheet_view/colours.h"

#include <gtest/gtest.h>

#include "tests/support/screen_fixture.h"

namespace {

// Checks the numbers written into the global colorScheme and follows them outward, to
// toolkitProfile and to the attribute byte on the screen. Each test starts from SetUp, which runs
// the base fixture first and then resets the colours, so a scheme altered by one test does not
// carry into the next. Tests that depend on the display script the keys and the mode with Keys,
// call ResetToolkit and then SetDefaultColours before they look at a result. The colour-name test
// skips those steps and calls ColourName directly.
class ColoursTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        ResetColours();
    }
};

// One display mode with the full scheme expected for it. Designated initialisers set members left
// out to zero, and zero is a real colour here (frameForeground is 0), so a forgotten member looks
// like a deliberate black.
struct SchemeCase {
    int displayMode;
    ColorScheme expected;
};

TEST_F(ColoursTest, DefaultsFollowTheDisplayMode) {
    const SchemeCase cases[] = {
        {.displayMode = 3,
         .expected = {.gridBackground = 1,
                      .textColour = 15,
                      .valueColour = 11,
                      .formulaColour = 14,
                      .cursorBackground = 4,
                      .matchForeground = 15,
                      .frameForeground = 0,
                      .frameBackground = 15,
                      .headerForeground = 0,
                      .headerBackground = 15,
                      .menuForeground = 0,
                      .menuBackground = 15,
                      .keyLabelColour = 4,
                      .messageForeground = 4,
                      .messageBackground = 15}},
        {.displayMode = 7,
         .expected = {.gridBackground = 0,
                      .textColour = 15,
                      .valueColour = 15,
                      .formulaColour = 1,
                      .cursorBackground = 15,
                      .matchForeground = 0,
                      .frameForeground = 0,
                      .frameBackground = 15,
                      .headerForeground = 0,
                      .headerBackground = 15,
                      .menuForeground = 0,
                      .menuBackground = 15,
                      .keyLabelColour = 15,
                      .messageForeground = 15,
                      .messageBackground = 4}},
    };
    for (const SchemeCase& c : cases) {
        SCOPED_TRACE(c.displayMode);
        // The mode has to be in place before SetDefaultColours, since the expected scheme depends
        // on it: valueColour is 11 in mode 3 but 15 in mode 7.
        Keys({}, c.displayMode);
        ResetToolkit();
        // Start from a scheme that differs everywhere, so every member must be set.
        colorScheme = {.gridBackground = 9,
                       .textColour = 9,
                       .valueColour = 9,
                       .formulaColour = 9,
                       .cursorBackground = 9,
                       .matchForeground = 9,
                       .frameForeground = 9,
                       .frameBackground = 9,
                       .headerForeground = 9,
                       .headerBackground = 9,
                       .menuForeground = 9,
                       .menuBackground = 9,
                       .keyLabelColour = 9,
                       .messageForeground = 9,
                       .messageBackground = 9};
        SetDefaultColours();
        const ColorScheme& s = colorScheme;
        const ColorScheme& e = c.expected;
        // Comparing member by member makes a failure name the member. One added to ColorScheme
        // must also be added here, to both expected schemes and to the filler above, or it goes
        // unchecked.
        EXPECT_EQ(s.gridBackground, e.gridBackground);
        EXPECT_EQ(s.textColour, e.textColour);
        EXPECT_EQ(s.valueColour, e.valueColour);
        EXPECT_EQ(s.formulaColour, e.formulaColour);
        EXPECT_EQ(s.cursorBackground, e.cursorBackground);
        EXPECT_EQ(s.matchForeground, e.matchForeground);
        EXPECT_EQ(s.frameForeground, e.frameForeground);
        EXPECT_EQ(s.frameBackground, e.frameBackground);
        EXPECT_EQ(s.headerForeground, e.headerForeground);
        EXPECT_EQ(s.headerBackground, e.headerBackground);
        EXPECT_EQ(s.menuForeground, e.menuForeground);
        EXPECT_EQ(s.menuBackground, e.menuBackground);
        EXPECT_EQ(s.keyLabelColour, e.keyLabelColour);
        EXPECT_EQ(s.messageForeground, e.messageForeground);
        EXPECT_EQ(s.messageBackground, e.messageBackground);
        // The message line takes its pair from the scheme.
        EXPECT_EQ(toolkitProfile.messageForeground, e.messageForeground);
        // The two modes expect mirrored pairs, 4 on 15 and 15 on 4, so swapping foreground and
        // background on the way to the toolkit fails the test.
        EXPECT_EQ(toolkitProfile.messageBackground, e.messageBackground);
    }
}

TEST_F(ColoursTest, MessageLineShowsTheDefaultColours) {
    Keys({'x'}, 3);
    ResetToolkit();
    SetDefaultColours();
    // No colours are passed in, so the byte read below has to come from state that
    // SetDefaultColours left behind.
    MessageLine(2, 24, 78, "Test"_cp437, MessageMode::Notice);
    // Red on light grey (a background of 15 shows as 7).
    EXPECT_EQ(Attr(40, 24), 0x74);
}

TEST_F(ColoursTest, ColourNamesAreNineCharactersWide) {
    struct Case {
        int colour;
        const char* name;
    };
    // clang-format off
    const Case cases[] = {
        {.colour = 0, .name = "[Schwarz]"}, {.colour = 1, .name = "[Blau   ]"},  {.colour = 2, .name = "[Gruen  ]"},
        {.colour = 3, .name = "[Tuerkis]"}, {.colour = 4, .name = "[Rot    ]"},  {.colour = 5, .name = "[Violett]"},
        {.colour = 6, .name = "[Braun  ]"}, {.colour = 7, .name = "[Helgrau]"},  {.colour = 8, .name = "[Grau   ]"},
        {.colour = 9, .name = "[HelBlau]"}, {.colour = 10, .name = "[Grass  ]"}, {.colour = 11, .name = "[Meer   ]"},
        {.colour = 12, .name = "[Pink   ]"}, {.colour = 13, .name = "[Lila   ]"}, {.colour = 14, .name = "[Gelb   ]"},
        {.colour = 15, .name = "[Weiss  ]"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        // The comparison is by content, so the padding counts: "[Blau   ]" is two brackets, four
        // letters and three blanks.
        EXPECT_EQ(ColourName(c.colour), c.name);
    }
    // The nearest values on either side of 0 to 15 give an empty name, not a padded one.
    EXPECT_TRUE(ColourName(-1).empty());
    EXPECT_TRUE(ColourName(16).empty());
}

}  // namespace
