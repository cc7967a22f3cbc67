// Terminal output: the model of what the terminal shows and the diff that brings
// it to the grid in few bytes (a band of rows moved by the terminal's own
// scrolling, relative cursor moves, attribute changes by difference, repeated
// cells, blanks erased). It does no I/O. Rows and columns are 0-based grid positions.
#pragma once

#include <cstdint>
#include <string>

#include "platform/console.h"

// What the terminal description promises beyond plain ANSI positioning, the
// scroll region and the colours.
struct TerminalAbilities {
    int displayMode = 3;  // 3 colour, 7 monochrome
    int colours = 8;
    bool backColourErase = false;  // erased cells take the current background
    bool eraseCharacters = false;  // CSI n X
};

struct TerminalModel {
    ScreenCell shown[screenRows][screenColumns];
    bool stale[screenRows][screenColumns];  // true: the cell may show anything
    int attribute = -1;                     // attribute in effect on the terminal, -1 unknown
    bool cursorKnown = false;
    int cursorRow = 0;
    int cursorColumn = 0;    // screenColumns: after the last column, a wrap pending
    int cursorVisible = -1;  // -1 unknown
};

// A full screen where every cell changes colour: position, attributes, glyph.
inline constexpr int terminalOutputCapacity = screenRows * screenColumns * 40 + 1024;

struct TerminalBytes {
    char bytes[terminalOutputCapacity];
    int length = 0;
};

// The terminal may show anything: every cell stale, attribute and cursor unknown.
void ForgetTerminalModel(TerminalModel& model);

// Appends what brings the terminal from the model to the grid's cells and cursor,
// and updates the model. Returns true when any cell was sent.
bool AppendGridChanges(TerminalModel& model, const TerminalAbilities& abilities, const ConsoleGrid& grid,
                       TerminalBytes& out);

// Appends the UTF-8 glyph of a code page 437 byte; 0 shows as a blank.
void AppendGlyphBytes(TerminalBytes& out, std::uint8_t ch);

// The select-graphic-rendition sequence that shows a PC attribute byte: in
// display mode 7 as the monochrome display did, else in colours (bright ones as
// 90-97 when the terminal has 16 or more colours, as bold otherwise).
std::string AttributeSgr(std::uint8_t attr, int displayMode, int colours);
