// Feeds arbitrary bytes to the counted-line reader as a help file, checks that every
// line read is terminated within its block, then moves through the text in the viewer
// with keys taken from the same bytes and checks that the cursor stays on the text.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "toolkit/screen.h"
#include "toolkit/text_viewer.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The viewer's own keys, as script values (0 then the scan code).
constexpr std::array<int, 10> viewerScans = {
    int(ScanCode::Home),     int(ScanCode::Up),       int(ScanCode::PgUp), int(ScanCode::Left),
    int(ScanCode::Right),    int(ScanCode::End),      int(ScanCode::Down), int(ScanCode::PgDn),
    int(ScanCode::CtrlPgDn), int(ScanCode::CtrlPgUp),
};

std::vector<int> KeysFrom(const std::uint8_t* data, std::size_t size) {
    std::vector<int> keys;
    for (std::size_t i = 0; i < size && keys.size() < 64; i += 7) {
        keys.push_back(0);
        keys.push_back(viewerScans[data[i] % viewerScans.size()]);
    }
    keys.push_back(27);
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = "/tmp/help_file_fuzz_" + std::to_string(getpid()) + ".inf";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    std::array<char*, helpLineSlots> lines{};
    const int count = ReadLineFile(path.c_str(), lines, 0, helpLineSlots - 1);
    std::remove(path.c_str());
    Require(count >= -1 && count <= helpLineSlots);
    for (int i = 0; i < helpLineSlots; ++i) {
        Require((lines[static_cast<std::size_t>(i)] != nullptr) == (i < count));
    }

    if (count > 0) {
        ResetConsoleGrid();
        ResetToolkit();
        InstallTestConsole(KeysFrom(data, size), 3);
        // A window of any size on the screen, from the last bytes; the help's
        // marked contents and start position.
        const std::uint8_t shape = size > 0 ? data[size - 1] : 0;
        TextViewerState state;
        state.windowLeft = 1 + shape % 40;
        state.windowTop = 1 + (shape >> 4) % 12;
        state.windowRight = state.windowLeft + (shape * 7) % 40;
        state.windowBottom = state.windowTop + (shape * 3) % 13;
        state.marked = (shape & 1) != 0;
        state.firstMarked = 14;
        state.lastMarked = 28;
        state.line = 14;
        state.row = 15;
        Require(TextViewer(state, lines, count, nullptr, {13, 'd', 'D', 257}) == 27);
        Require(state.line >= 0 && state.line < count);
        const int height = state.windowBottom - state.windowTop + 1;
        const int width = state.windowRight - state.windowLeft + 1;
        Require(state.row >= 1 && state.row <= state.visibleRows && state.visibleRows <= height);
        Require(state.line == state.top + state.row - 1);
        Require(state.column >= 1 && state.column <= width);
    }
    ReleaseLines(lines);
    return 0;
}
