// Records the screen at every key read: the test console's ReadKey is wrapped so
// that each read first copies the console grid and the sheet cursor into `reads`,
// then hands out the next scripted key. Rows and columns are 1-based screen
// positions, as on the screen.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/cp437.h"
#include "sheet_view/display.h"

// The screen and the cursor cell as they stood when a key was read.
struct AtRead {
    ConsoleGrid grid;
    int cursorIndex = 0;

    // Row n from column `from`, `width` characters, as UTF-8.
    std::string Part(int n, int from, int width) const {
        std::string bytes;
        for (int column = from; column < from + width; ++column) {
            bytes += static_cast<char>(grid.cells[n - 1][column - 1].ch);
        }
        return Cp437ToUtf8(bytes);
    }
    std::string Row(int n) const { return Part(n, 1, screenColumns); }
    int Attr(int column, int row) const { return grid.cells[row - 1][column - 1].attr; }
};

inline std::vector<AtRead> reads;
inline PcKey (*scriptedReadKey)() = nullptr;

inline PcKey RecordingReadKey() {
    reads.push_back({.grid = consoleGrid, .cursorIndex = sheetView.index});
    return scriptedReadKey();
}

// Installs the key script (PC codes as ReadKey returns them) on the test console
// and records the screen at every read. Earlier records are kept.
inline void RecordKeys(std::vector<int> script, int displayMode = 3) {
    InstallTestConsole(std::move(script), displayMode);
    scriptedReadKey = console.readKey;
    console.readKey = RecordingReadKey;
}
