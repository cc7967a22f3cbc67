// The file menu's sheet-file commands with their questions and messages, and the
// file-name prompt. Screen positions are 1-based; the bytes are
// sheet_file/sheet_file.h's.
#pragma once

#include <cstddef>
#include <string_view>

#include "sheet_file/sheet_file.h"

// A prompt buffer holds a file name and its zero.
inline constexpr std::size_t fileNameBufferSize = maxFileNameLength + 1;

// Saves the block first ... last under path, with every question and message.
// A saved block that leaves used cells out is an extract: the sheet keeps its
// name and stays changed (and becomes changed when it replaced its own file).
// 1 done, 0 not done.
int SaveSheetCommand(int first, int last, std::string_view path);

// Loads path, first offering to save a changed sheet. 1 done, 0 not done.
int LoadSheetCommand(std::string_view path);

// Starts an empty sheet named path, first offering to save a changed sheet.
// 1 done, 0 not done.
int NewSheetCommand(std::string_view path);

// Save ('s' the block first ... last under path), load ('l' path) or new sheet
// ('n' named path): the three commands above. 1 done, 0 not done.
int FileCommand(int first, int last, std::string_view path, char operation);

// Asks for a file name on the line from left to right of `row` until it is
// valid. `buffer` has fileNameBufferSize bytes and holds the name (blanks
// removed, letters in upper case, ".tab" added when without extension).
// 0 Esc, 1 Enter, 2 Tab (as the line editor).
int FileNamePrompt(int left, int row, int right, char* buffer);
