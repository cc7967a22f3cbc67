// Message line and yes/no question. Positions are 1-based; the spreadsheet's messages
// use the whole screen as the window, the constants program's its current window.
#include "toolkit/message_line.h"

#include <algorithm>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/results.h"
#include "toolkit/screen.h"

namespace {

constexpr auto acknowledgeSuffix = " (OK?)"_cp437;

std::string_view SuffixOf(MessageMode mode) {
    switch (mode) {
        case MessageMode::Acknowledge:
            return acknowledgeSuffix;
        case MessageMode::Question:
            return toolkitProfile.questionSuffix;
        case MessageMode::Notice:
        case MessageMode::RemoveNotice:
            break;
    }
    return std::string_view("", 0);
}

// Writes text and suffix centred on the area; an over-long text loses its end so
// that the suffix stays visible.
void DrawMessageText(int left, int row, int right, std::string_view text, std::string_view suffix) {
    const int area = right - left + 1;
    const int room = std::max(area - static_cast<int>(suffix.size()), 0);
    if (static_cast<int>(text.size()) > room) {
        text = text.substr(0, static_cast<std::size_t>(room));
    }
    const int total = static_cast<int>(text.size() + suffix.size());
    const int column = std::max((left + right - total) / 2, left);
    PutString(column, row, text);
    if (!suffix.empty()) {
        PutStringAtCursor(suffix);
    }
}

// Waits for J/j (1), N/n (0) or Esc (-1); other keys are dropped.
int WaitForYesNo() {
    for (;;) {
        switch (WaitKeyAscii()) {
            case 'J':
            case 'j':
                return Answer::Yes;
            case 'N':
            case 'n':
                return Answer::No;
            case KeyChar::Esc:
                return Answer::Cancel;
            default:
                break;
        }
    }
}

}  // namespace

MessageLineState messageLineState;

void ResetMessageLine() { messageLineState = MessageLineState{}; }

int MessageLine(int left, int row, int right, std::string_view text, MessageMode mode) {
    const ScreenStateGuard guard;
    if (toolkitProfile.messageUsesWholeScreen) {
        SetWindow(1, 1, 80, 25);
    }
    if (text.data() == nullptr) {
        text = std::string_view("", 0);
    }
    if (mode != MessageMode::RemoveNotice) {
        SaveRect(left, row, right, row, messageLineState.saved);
    }
    SetColors(toolkitProfile.messageForeground, toolkitProfile.messageBackground);
    ClearRect(left, row, right, row);
    int result = 0;
    switch (mode) {
        case MessageMode::Acknowledge:
            DrawMessageText(left, row, right, text, SuffixOf(mode));
            result = WaitKeyAscii();
            break;
        case MessageMode::Question:
            DrawMessageText(left, row, right, text, SuffixOf(mode));
            result = WaitForYesNo();
            break;
        case MessageMode::Notice:
            DrawMessageText(left, row, right, text, SuffixOf(mode));
            // A notice stands while a longer operation runs, which reads no key:
            // the terminal must show it now.
            PresentConsole();
            break;
        case MessageMode::RemoveNotice:
            break;
    }
    if (mode != MessageMode::Notice) {
        RestoreRect(left, row, right, row, messageLineState.saved);
    }
    return result;
}

int YesNoPrompt(int left, int row, int right, std::string_view text) {
    return MessageLine(left, row, right, text, MessageMode::Question);
}
