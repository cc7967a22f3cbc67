// Sheet files: byte layout, writer, reader, file command and file-name prompt.
#include "sheet_file.h"

std::int16_t DeviceErrorFlag = 0;

namespace {

// Colon, backslash and point let a text with drive and path such as C:\A.B pass; a blank or "/" is
// refused.
constexpr std::string_view fileNameSpecials = "!#&%$*+-@\\:._";

bool IsFileNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           fileNameSpecials.find(c) != std::string_view::npos;
}

}  // namespace

void ResetSheetFile() { DeviceErrorFlag = 0; }

// Tests only the length and each character, not how the name is built, so an empty text gives
// true.
bool ValidFileName(std::string_view text) {
    if (text.size() > maxFileNameLength) {
        return false;
    }
    for (const char c : text) {
        if (!IsFileNameCharacter(c)) {
            return false;
        }
    }
    return true;
}
