// Editing an entry of the constant list in place on its screen row, and the
// position indicator at the right end of the title row. Positions are 1-based
// screen positions.
#include "constants/entry_editor.h"

#include <cstdio>

#include "constants/constants_window.h"
#include "constants_store/library_store.h"
#include "platform/cp437.h"
#include "platform/results.h"
#include "toolkit/line_editor.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_profile.h"

namespace {

constexpr auto outOfMemoryText = "Unzureichende Speicher"_cp437;
constexpr int editPadding = 75;  // an entry is padded to this before editing
constexpr int editBufferSize = 80;
constexpr int positionFieldsWidth = 12;  // "X[nnn]Y[nnn]"
inline constexpr int editNoBuffer = -2;

}  // namespace

int EditEntry(int library, const TextViewerState& state) {
    const ScreenStateGuard guard;
    Library& lib = libraryStore.libraries[library];
    const int slot = state.line;
    if (slot < 0 || slot >= maxSlots) {
        return LeftWith::Esc;
    }
    if (!EnsureSlotBuffer(lib, slot)) {
        ShowConstantsMessage(outOfMemoryText);
        return editNoBuffer;
    }
    if (slot >= lib.entryCount) {
        lib.entryCount = static_cast<std::int16_t>(slot + 1);
    }
    char* text = lib.slots[slot]->text;
    PadRight(text, editPadding, entryBufferSize);
    char buffer[editBufferSize];
    std::snprintf(buffer, sizeof buffer, "%s", text);
    SetColorPair(constantsColors.editLineColors);
    const int row = state.windowTop + state.row - 1;
    const int result = LineEditor(mainWindow.x1, row, mainWindow.x2, std::span(buffer), entryLimit);
    if (result == LeftWith::Esc) {
        return result;
    }
    SetSlotText(lib, slot, buffer);
    SetColorPair(constantsColors.currentEntryColors);
    PutField(mainWindow.x1, row, mainWindow.x2, text);
    return result;
}

void ShowPosition(const TextViewerState& state) {
    const ScreenStateGuard guard;
    SetWindow(1, 1, 80, 25);
    SetColorPair(constantsColors.statusColors);
    char text[32];
    std::snprintf(text, sizeof text, "X[%03i]Y[%03i]", state.columnIndex + 1, state.line + 1);
    PutString(mainWindow.x2 - positionFieldsWidth + 1, mainWindow.y1 - 1, text);
}
