// The colour scheme of the spreadsheet screen: one PC colour number (0-15) for
// each screen element, the sixteen colour names the menus show, and the default
// colours for colour and monochrome displays.
#pragma once

#include <cstdint>
#include <string_view>

struct ColorScheme {
    std::uint8_t gridBackground = 1;    // every grid cell, the kind indicator
    std::uint8_t textColour = 15;       // Text cells, empty cells, "TEXT", "LEER"
    std::uint8_t valueColour = 11;      // Value cells, "WERT"
    std::uint8_t formulaColour = 14;    // Formula cells, the formula on the indicator line
    std::uint8_t cursorBackground = 4;  // the cursor cell
    std::uint8_t matchForeground = 15;  // found text in the cursor cell while searching
    std::uint8_t frameForeground = 0;   // frame, scroll marks, status fields, cell name
    std::uint8_t frameBackground = 15;
    std::uint8_t headerForeground = 0;  // column names and row numbers
    std::uint8_t headerBackground = 15;
    std::uint8_t menuForeground = 0;  // menu bar, menus, input line; highlight swaps the pair
    std::uint8_t menuBackground = 15;
    std::uint8_t keyLabelColour = 4;  // F1 ... F8, "F9", "F10", on menuBackground
    std::uint8_t messageForeground = 4;
    std::uint8_t messageBackground = 15;
};

// The scheme in force; lives for the whole run and is not stored in sheet files.
extern ColorScheme colorScheme;

// Restores the start-up state (the colour-display defaults, message colours
// untouched).
void ResetColours();

// Sets the default scheme: the monochrome column when the display mode is 7,
// the colour column otherwise. The message line takes its colours from it.
void SetDefaultColours();

// The menu name of colour 0-15, nine characters with its brackets ("[Blau   ]");
// an empty text for a number outside 0-15.
std::string_view ColourName(int colour);

inline constexpr int colourCount = 16;
