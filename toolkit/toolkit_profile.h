// What the two programs do differently with the same toolkit (help key, question
// suffix, message colours and window, start column of the line editor, hooks).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/keys.h"

// The help viewer opened from the line editor and the menus always gets this topic.
inline constexpr int editorHelpTopic = 8;

struct ToolkitProfile {
    std::uint8_t helpScanCode;        // Alt+F1 in the spreadsheet, F1 in the constants program
    bool useEditStartColumn;          // the constants program always starts editing in column 1
    std::string_view questionSuffix;  // code page 437
    std::uint8_t messageForeground;   // colours of the message line
    std::uint8_t messageBackground;
    bool messageUsesWholeScreen;  // the constants program keeps the current window
    void (*helpHook)();           // called for the help key; the program installs its viewer
    void (*breakHook)();          // called when a break is pending at a key read
};

// The spreadsheet's profile (message colours 15 on 4 until its colour set-up changes them).
ToolkitProfile SpreadsheetProfile();
// The constants program's profile; its message colours depend on the display.
ToolkitProfile ConstantsProfile(bool monochrome);

// The profile in force; a program sets it once at start. Starts as SpreadsheetProfile().
extern ToolkitProfile toolkitProfile;
void ResetToolkitProfile();
