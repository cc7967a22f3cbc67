// Message line and yes/no question: one text centred on a one-row area, in the
// message colours of the profile. Positions are 1-based screen positions (the whole
// screen is the window), or window-relative where the profile keeps the window.
#pragma once

#include <cstdint>
#include <string_view>

enum class MessageMode {
    Acknowledge = 0,   // " (OK?)", waits for any key, row restored
    Question = 1,      // yes/no suffix, waits for J/j, N/n or Esc, row restored
    Notice = 2,        // stays standing; the row under it is kept in the save buffer
    RemoveNotice = 3,  // puts back what the last save left in the buffer
};

// Acknowledge: the key's character code (0 for a key without one). Question:
// Answer::Yes 1, Answer::No 0, Answer::Cancel -1. Notice and RemoveNotice: 0.
int MessageLine(int left, int row, int right, std::string_view text, MessageMode mode);
int YesNoPrompt(int left, int row, int right, std::string_view text);

// The row saved under the last message; one full screen row.
struct MessageLineState {
    std::uint8_t saved[160];
};
extern MessageLineState messageLineState;
void ResetMessageLine();
