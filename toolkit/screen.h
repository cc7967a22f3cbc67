// Screen and keyboard primitives over the console grid: output window, remembered
// cursor, current attribute, rectangles, colours and PC key reading. Every position
// is 1-based and relative to the current window, except SetWindow's (1-based screen).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "toolkit/toolkit_profile.h"

inline constexpr int videoModeUnknown = 126;
inline constexpr int videoModeQuery = 100;
inline constexpr int videoModeMonochrome = 7;
// Results of InitVideo.
inline constexpr int videoModeSet = 0;
inline constexpr int videoModeRefused = -1;  // no text mode

// Bytes a save buffer needs for a rectangle: two per cell (character, attribute).
constexpr int SaveBufferSize(int width, int height) { return 2 * width * height; }
inline constexpr int screenSaveBufferSize = SaveBufferSize(80, 25);

struct ToolkitState {
    int videoMode = videoModeUnknown;  // 126: ask the console at first use
    int pageSize = 4096;               // bytes; kept for the geometry the programs may read
    int rowStride = 160;               // bytes per screen row
    int screenRight = 79;              // 0-based last column (39 in 40-column modes)
    int screenBottom = 24;             // 0-based last row
    int windowLeft = 0;                // current window, 0-based screen positions
    int windowTop = 0;
    int windowRight = 79;
    int windowBottom = 24;
    int windowWidth = 80;
    int windowHeight = 25;
    int cursorColumn = 1;  // remembered cursor, 1-based, window-relative
    int cursorRow = 1;
    std::uint8_t attribute = 7;
    std::uint8_t lastForeground = 15;
    std::uint8_t lastBackground = 0;
    std::uint8_t cursorStart = 11;
    std::uint8_t cursorEnd = 12;
    int pendingScanCode = -1;  // scan code ReadKey hands out after its 0, or -1
};

extern ToolkitState toolkit;
void ResetToolkit();

// A window in 1-based screen coordinates.
struct WindowRect {
    int left;
    int top;
    int right;
    int bottom;
};

struct CursorPosition {
    int column;
    int row;
};

struct CursorShape {
    int start;
    int end;
};

// Saves the attribute and the output window and puts both back when it goes out of
// scope, also when a recovery exception passes through.
struct ScreenStateGuard {
    ScreenStateGuard();
    ~ScreenStateGuard();
    ScreenStateGuard(const ScreenStateGuard&) = delete;
    ScreenStateGuard& operator=(const ScreenStateGuard&) = delete;
    std::uint8_t savedAttribute;
    WindowRect savedWindow;
};

// Video and window. InitVideo(100) asks the console for its mode; returns
// videoModeSet, or videoModeRefused for a mode other than 0, 1, 2, 3 or 7.
int InitVideo(int mode);
// Sets the window (right limited to the screen's width); returns the previous one.
WindowRect SetWindow(int left, int top, int right, int bottom);
WindowRect GetWindow();
CursorShape SetCursorShape(int start, int end);

// Cursor. SetCursor returns the previously remembered position.
CursorPosition SetCursor(int column, int row);
int GetCursorColumn();
int GetCursorRow();

// Output in the current attribute. A text whose data() is null is absent (see PutString).
void FillChar(int column, int row, std::uint8_t ch, int count);
int PutString(int column, int row, std::string_view text);
int PutStringAtCursor(std::string_view text);
int PutField(int left, int row, int right, std::string_view text);
int PutColoredString(int column, int row, int foreground, int background, std::string_view text);
void DrawFrame(int left, int top, int right, int bottom);

// Blanking and scrolling.
void ScrollUp(int lines, int left, int top, int right, int bottom);
void ClearRect(int left, int top, int right, int bottom);
void ClearWindow();
void DeleteLine(int row);
void InsertLine(int row);

// Rectangles: save-buffer layout is row after row, character then attribute per cell.
// Both return the bytes copied, never more than the buffer holds.
int SaveRect(int left, int top, int right, int bottom, std::span<std::uint8_t> buffer);
int RestoreRect(int left, int top, int right, int bottom, std::span<const std::uint8_t> buffer);
std::uint8_t ReadAttribute(int column, int row);

// Colours. SetColor's which: 0 foreground, 1 background. Each returns the attribute before.
int SetColor(int colour, int which);
int SetColors(int foreground, int background);
int GetAttribute();
int SetAttribute(int attribute);

// Keyboard. ReadKey gives a character code 1-255, or 0 and then the scan code at the
// next call; it presents the screen before it waits and acts on a pending break.
int ReadKey();
bool KeyPressed();
// Reads one whole key: its character code, 0 for a key without one.
int WaitKeyAscii();
void Beep();
// Acts on a pending break (clears it, calls the profile's break hook); long loops call it.
void PollBreak();
