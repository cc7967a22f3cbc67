// Line editor: edits a zero-terminated text in place inside a one-row field; the text
// scrolls sideways when the field is narrower. Field positions are 1-based screen positions.
#pragma once

#include <cstdint>
#include <span>

// Cursor column within the field at which the next edit starts (1-based).
extern std::uint8_t EditStartColumn;
void ResetLineEditor();

// Edits the text in buffer (at most maxLength characters; never more than the buffer
// holds with its terminator). LeftWith::Enter 1, LeftWith::Tab 2, LeftWith::Esc 0; the edited
// text stays in the buffer in every case.
int LineEditor(int left, int row, int right, std::span<char> buffer, int maxLength);
