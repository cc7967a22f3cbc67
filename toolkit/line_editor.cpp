// Line editor over a one-row field. The field is given in 1-based screen positions;
// while editing it is the output window, so the editor draws at window column 1 on.
#include "toolkit/line_editor.h"

#include <algorithm>
#include <cstring>

#include "platform/results.h"
#include "toolkit/screen.h"

std::uint8_t EditStartColumn = 1;

void ResetLineEditor() { EditStartColumn = 1; }

namespace {

// One edit: the text, the field width W, the shown offset S, cursor column X and index I.
struct LineEditState {
    char* text;
    int length;  // L
    int maxLength;
    int width;   // W, as passed
    int offset;  // S
    int column;  // X, 1-based in the field
    int index;   // I, 0-based in the text
    bool redraw;
    int result;  // -1 while editing
};

void DrawLineEditor(LineEditState& edit) {
    const int from = std::min(edit.offset, edit.length);
    PutField(1, 1, edit.width,
             std::string_view(edit.text + from, static_cast<std::size_t>(edit.length - from)));
    edit.redraw = false;
}

void DeleteAtCursor(LineEditState& edit) {
    if (edit.index < edit.length) {
        std::memmove(edit.text + edit.index, edit.text + edit.index + 1,
                     static_cast<std::size_t>(edit.length - edit.index));
        --edit.length;
    }
    edit.redraw = true;
}

void MoveHome(LineEditState& edit) {
    edit.index = 0;
    edit.offset = 0;
    edit.column = 1;
    edit.redraw = true;
}

// Shows the end of the text: all of it behind a short text, or the last W characters
// with the cursor on the last one.
void MoveEnd(LineEditState& edit) {
    if (edit.length < edit.width) {
        edit.offset = 0;
        edit.column = edit.length + 1;
        edit.index = edit.length;
    } else {
        edit.column = edit.width;
        edit.index = edit.length - 1;
        edit.offset = edit.length - edit.width;
    }
    edit.redraw = true;
}

void MoveLeft(LineEditState& edit) {
    edit.index = std::max(edit.index - 1, 0);
    if (edit.offset > 0 && edit.column == 1) {
        --edit.offset;
        edit.redraw = true;
    } else {
        --edit.column;
    }
}

// One step right, stopping behind the last character; the text scrolls under a full field.
void MoveRight(LineEditState& edit) {
    ++edit.column;
    ++edit.index;
    if (edit.index > edit.length) {
        edit.index = edit.length;
        edit.column = edit.length - edit.offset + 1;
    }
    if (edit.length < edit.width) {
        return;
    }
    if (edit.index < edit.maxLength && edit.column > edit.width && edit.index <= edit.length) {
        ++edit.offset;
        edit.column = edit.width;
    }
    edit.redraw = true;
}

// Backspace removes the character left of the cursor, or the one under it at the very
// start; in the first column of a scrolled field the text moves back by one.
void Backspace(LineEditState& edit) {
    --edit.column;
    edit.index = std::max(edit.index - 1, 0);
    DeleteAtCursor(edit);
    if (edit.column == 0) {
        edit.offset = std::max(edit.offset - 1, 0);
    }
}

// Inserts the character, or replaces the one under the cursor when the text is full.
void TypeCharacter(LineEditState& edit, char ch) {
    if (edit.maxLength <= 0) {
        return;
    }
    if (edit.length < edit.maxLength) {
        std::memmove(edit.text + edit.index + 1, edit.text + edit.index,
                     static_cast<std::size_t>(edit.length - edit.index));
        edit.text[edit.index] = ch;
        ++edit.length;
    } else {
        // Behind the end of a full text the last character is the one replaced.
        edit.text[std::min(edit.index, edit.maxLength - 1)] = ch;
    }
    ++edit.column;
    if (edit.column > edit.width && edit.index < edit.maxLength - 1 && edit.index <= edit.length) {
        ++edit.offset;
    }
    edit.index = std::min(edit.index + 1, edit.maxLength - 1);
    edit.text[edit.length] = '\0';
    edit.redraw = true;
}

bool IsIgnoredControl(int code) { return code == 3 || code == 10 || code == 11 || code == 12 || code == 26; }

void HandleLineEditorScan(LineEditState& edit, int scan) {
    if (scan == toolkitProfile.helpScanCode) {
        toolkitProfile.helpHook();
        return;
    }
    switch (static_cast<ScanCode>(scan)) {
        case ScanCode::Home:
        case ScanCode::CtrlHome:
            MoveHome(edit);
            break;
        case ScanCode::End:
        case ScanCode::CtrlEnd:
            MoveEnd(edit);
            break;
        case ScanCode::Left:
            MoveLeft(edit);
            break;
        case ScanCode::Right:
            MoveRight(edit);
            break;
        case ScanCode::Del:
            DeleteAtCursor(edit);
            break;
        default:
            break;
    }
}

void HandleLineEditorKey(LineEditState& edit, int code) {
    switch (code) {
        case 0:
            HandleLineEditorScan(edit, ReadKey());
            break;
        case KeyChar::Enter:
            edit.result = LeftWith::Enter;
            break;
        case KeyChar::Tab:
            edit.result = LeftWith::Tab;
            break;
        case KeyChar::Esc:
            edit.result = LeftWith::Esc;
            break;
        case KeyChar::Backspace:
            Backspace(edit);
            break;
        default:
            if (!IsIgnoredControl(code)) {
                TypeCharacter(edit, static_cast<char>(code));
            }
            break;
    }
}

}  // namespace

int LineEditor(int left, int row, int right, std::span<char> buffer, int maxLength) {
    if (buffer.empty()) {
        return LeftWith::Esc;
    }
    const ScreenStateGuard guard;
    SetWindow(1, 1, 80, 25);
    // The text never outgrows the buffer, whatever length the caller asks for.
    maxLength = std::clamp(maxLength, 0, static_cast<int>(buffer.size()) - 1);
    LineEditState edit{
        .text = buffer.data(),
        .length = static_cast<int>(strnlen(buffer.data(), buffer.size() - 1)),
        .maxLength = maxLength,
        .width = std::max(right - left + 1, 1),
        .offset = 0,
        .column = toolkitProfile.useEditStartColumn ? EditStartColumn : 1,
        .index = 0,
        .redraw = true,
        .result = -1,
    };
    edit.length = std::min(edit.length, maxLength);
    edit.text[edit.length] = '\0';
    const int editRight = edit.width > maxLength ? left + maxLength - 1 : right;
    SetWindow(left, row, editRight, row);
    edit.index = std::clamp(edit.column - 1, 0, edit.length);
    while (edit.result < 0) {
        edit.column = std::clamp(edit.column, 1, std::max(edit.width, 1));
        if (edit.redraw) {
            DrawLineEditor(edit);
        }
        SetCursor(edit.column, 1);
        HandleLineEditorKey(edit, ReadKey());
    }
    return edit.result;
}
