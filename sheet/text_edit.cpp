// In-place edits of a zero-terminated text: one character out or in.
#include <algorithm>
#include <cstring>

#include "sheet/sheet.h"

int DeleteCharAt(char* text, int position) {
    const int length = static_cast<int>(std::strlen(text));
    // A position outside the text, or an empty text, changes nothing.
    if (position < 0 || position >= length) {
        return length;
    }
    // The count includes the terminating zero: position 1 in "abc" moves two bytes, "c" and the
    // zero.
    std::memmove(text + position, text + position + 1, static_cast<std::size_t>(length - position));
    return length - 1;
}

int InsertCharAt(char* text, int position, char ch) {
    const int length = static_cast<int>(std::strlen(text));
    // A negative position inserts at the front.
    position = std::clamp(position, 0, length);
    // Moved before the write, which would otherwise overwrite a character still needed.
    std::memmove(text + position + 1, text + position, static_cast<std::size_t>(length - position + 1));
    text[position] = ch;
    return length + 1;
}
