// Scrolling text viewer with a line-and-column cursor, the reader of counted-line
// help files, and the spreadsheet's help viewer built on both. Window positions are
// 1-based screen positions; line indexes are 0-based; the cursor row and column are
// 1-based within the viewer window.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "toolkit/popup_menu.h"
#include "toolkit/screen.h"

inline constexpr int helpLineSlots = 401;  // lines 0-400 of the spreadsheet's help file

struct TextViewerState {
    int line = 0;         // cursor line (index into the lines)
    int top = 0;          // line shown in the window's first row
    int bottomLine = 0;   // line shown in the last row, kept up to date while scrolling
    int columnIndex = 0;  // column - 1
    int column = 1;       // cursor column within the line, 1-based
    int windowLeft = 1;   // the viewer window, 1-based screen positions
    int windowTop = 1;
    int windowRight = 80;
    int windowBottom = 25;
    int row = 1;          // cursor row within the window, 1-based
    int visibleRows = 0;  // window height, or the line count if that is smaller
    std::uint8_t foreground = 11;
    std::uint8_t background = 1;
    bool marked = false;  // highlight the cursor line while it lies in firstMarked-lastMarked
    int firstMarked = 0;
    int lastMarked = 0;
    std::uint8_t markForeground = 14;
    std::uint8_t markBackground = 11;
    KeyTables keys;  // accepted keys, parsed from the caller's key list (30 of each kind)
};

// Called with the state before every key is read (the caller shows the position).
using ViewerPositionCallback = void (*)(const TextViewerState& state);

// Shows lines[0 .. count-1] in the state's window and lets the user move through them.
// Returns 27 for Esc, the character code of an accepted ordinary key, or the scan code
// of an accepted extended key; the state keeps the cursor for the next call.
int TextViewer(TextViewerState& state, std::span<char* const> lines, int count,
               ViewerPositionCallback position, KeyList keys);

// Reads a counted-line file (16-bit count, then per line a 16-bit length, the text and
// its zero byte, little-endian) into table[first .. last], each line a zero-terminated
// block of its own. Returns the number of lines read (at least 1 on success), 0 when
// the file cannot be opened or holds no complete line, -1 when memory ran out (the
// lines read by this call are released again and their slots emptied).
int ReadLineFile(const char* path, std::span<char*> table, int first, int last);

// Releases every line of the table and empties its slots.
void ReleaseLines(std::span<char*> table);

// Prints lines[first .. last] with a status on the screen row from left to right (whole
// screen window), testing the printer of the port (0-2) before every line. Returns 1
// completed, 0 stopped by Esc or at the printer test.
int PrintHelpLines(int left, int row, int right, std::span<char* const> lines, int first, int last,
                   int port = 0);

// What the program around the help viewer tells it about its screen.
struct HelpViewerContext {
    WindowRect helpWindow;  // the fixed help window (frame corners)
    WindowRect frame;       // the caller's present frame corners
    std::uint8_t frameForeground;
    std::uint8_t frameBackground;
    int messageLeft;  // message line, screen positions
    int messageRow;
    int messageRight;
    int printerPort;  // 0-2, the port the printer test watches
};

struct HelpViewerHooks {
    HelpViewerContext (*context)();  // the program's screen; the start-up sheet screen if null
};
extern HelpViewerHooks helpViewerHooks;
void ResetHelpViewerHooks();

// The message for a help file that could not be read: the fixed text, then the name
// of the file looked for (both code page 437).
std::string HelpOpenErrorText(std::string_view fileName);

// Opens the help file RINDOINF.INF (found as FindHelpFile finds it) on its table of
// contents; the topic does not change what is shown. Returns when the user presses Esc.
void HelpViewer(int topic);
