// The two programs' toolkit profiles.
#include "toolkit/toolkit_profile.h"

#include "platform/cp437.h"

namespace {

// Builds the settings that let one toolkit serve two programs, and holds the set in force. It
// starts with the spreadsheet's set, and a program assigns its own and replaces the empty hooks,
// which keep the hook pointers from being null until then.
constexpr auto spreadsheetQuestionSuffix = " [ESC:ABBROCH] (J/N)"_cp437;
constexpr auto constantsQuestionSuffix = " [ESC:ABBRECH] (J/N)"_cp437;

void NoHelp() {}
void NoBreakDialog() {}

}  // namespace

ToolkitProfile SpreadsheetProfile() {
    return ToolkitProfile{
        .helpScanCode = static_cast<std::uint8_t>(ScanCode::AltF1),
        .useEditStartColumn = true,
        .questionSuffix = spreadsheetQuestionSuffix,
        .messageForeground = 15,
        .messageBackground = 4,
        .messageUsesWholeScreen = true,
        .helpHook = NoHelp,
        .breakHook = NoBreakDialog,
    };
}

ToolkitProfile ConstantsProfile(bool monochrome) {
    return ToolkitProfile{
        .helpScanCode = static_cast<std::uint8_t>(ScanCode::F1),
        .useEditStartColumn = false,
        .questionSuffix = constantsQuestionSuffix,
        .messageForeground = static_cast<std::uint8_t>(monochrome ? 0 : 4),
        .messageBackground = static_cast<std::uint8_t>(monochrome ? 15 : 11),
        .messageUsesWholeScreen = false,
        .helpHook = NoHelp,
        .breakHook = NoBreakDialog,
    };
}

// Filled by a function call, so static objects in other files must not rely on it during their own
// initialisation.
ToolkitProfile toolkitProfile = SpreadsheetProfile();

void ResetToolkitProfile() { toolkitProfile = SpreadsheetProfile(); }
