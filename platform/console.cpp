// The screen grid, the test back end and the screen hand-over dump.
#include "platform/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/cp437.h"
#include "platform/outside_file.h"

// Cell writes go into one shared grid, and calls through a table of function pointers present it
// and fetch keys. The table starts out with the scripted back end defined here, which takes key
// codes from the front of a queue and draws nothing. At the program's end the grid is presented,
// then dumped as raw bytes if the environment asks for it, and last the back end is shut down.
ConsoleGrid consoleGrid;
volatile std::sig_atomic_t breakPending = 0;

namespace {

struct TestConsoleState {
    std::deque<int> script;
    int displayMode = 3;
    int beeps = 0;
};
TestConsoleState testConsole;

int TestDisplayMode() { return testConsole.displayMode; }
void TestPresent() {}
int NextScripted() {
    if (testConsole.script.empty()) {
        throw KeyScriptExhausted{};
    }
    const int code = testConsole.script.front();
    testConsole.script.pop_front();
    return code;
}
PcKey TestReadKey() {
    const int code = NextScripted();
    if (code == testBreakKey) {
        breakPending = 1;
        return PcKey{0, 0};
    }
    if (code == 0) {
        // A 0 announces an extended key: the entries 0, 72 are both consumed and give {0, 72}. A
        // script that ends on the 0 throws here.
        return PcKey{0, static_cast<std::uint8_t>(NextScripted())};
    }
    return PcKey{static_cast<std::uint8_t>(code), 0};
}
bool TestKeyPressed() { return !testConsole.script.empty(); }
void TestBeep() { ++testConsole.beeps; }
void TestShutDown() {}

constexpr ConsoleBackEnd testBackEnd = {
    .displayMode = TestDisplayMode,
    .present = TestPresent,
    .readKey = TestReadKey,
    .keyPressed = TestKeyPressed,
    .beep = TestBeep,
    .shutDown = TestShutDown,
};

}  // namespace

ConsoleBackEnd console = testBackEnd;

void ResetConsoleGrid() { consoleGrid = ConsoleGrid{}; }

void PutGridCell(int column, int row, std::uint8_t ch, std::uint8_t attr) {
    if (column < 0 || column >= screenColumns || row < 0 || row >= screenRows) {
        return;
    }
    ScreenCell& cell = consoleGrid.cells[row][column];
    // Writing the same character and attribute again leaves cellsChanged as it is, so an identical
    // redraw does not mark the grid.
    if (cell.ch != ch || cell.attr != attr) {
        cell = ScreenCell{ch, attr};
        consoleGrid.cellsChanged = true;
    }
}

ScreenCell GetGridCell(int column, int row) {
    if (column < 0 || column >= screenColumns || row < 0 || row >= screenRows) {
        return ScreenCell{};
    }
    return consoleGrid.cells[row][column];
}

void InstallTestConsole(std::vector<int> script, int displayMode) {
    // The fresh state also drops leftover keys and the beep count of an earlier installation.
    testConsole = TestConsoleState{};
    testConsole.script.assign(script.begin(), script.end());
    testConsole.displayMode = displayMode;
    console = testBackEnd;
    breakPending = 0;
}

void AppendTestKeys(const std::vector<int>& keys) {
    testConsole.script.insert(testConsole.script.end(), keys.begin(), keys.end());
}

int TestKeysLeft() { return static_cast<int>(testConsole.script.size()); }
int TestBeepCount() { return testConsole.beeps; }

void PresentConsole() { console.present(); }

void CloseConsole() {
    PresentConsole();
    DumpScreenIfRequested();
    console.shutDown();
}

bool DumpScreenIfRequested() {
    const char* path = std::getenv("MORVEL_SCREEN");
    if (path == nullptr || *path == '\0') {
        return true;
    }
    // A FIFO nobody reads, or one that takes nothing, is given up after a short wait.
    const int fd = OpenFileForWriting(path, O_CREAT | O_TRUNC);
    if (fd < 0) {
        return false;
    }
    std::uint8_t page[screenRows * screenColumns * 2];
    for (int row = 0; row < screenRows; ++row) {
        for (int column = 0; column < screenColumns; ++column) {
            const ScreenCell cell = consoleGrid.cells[row][column];
            // Row 1, column 2 puts its character at (80 + 2) * 2 = 164 and its attribute at 165.
            page[(row * screenColumns + column) * 2] = cell.ch;
            page[(row * screenColumns + column) * 2 + 1] = cell.attr;
        }
    }
    const bool written = WriteOutsideFile(fd, page);
    // close stands first because && would skip it after a failed write and leave the descriptor
    // open.
    return close(fd) == 0 && written;
}

std::string GridRowUtf8(int row) {
    std::string bytes;
    for (int column = 0; column < screenColumns; ++column) {
        // A row outside 0 to 24 reads as default cells, so 80 spaces go into the conversion.
        bytes += static_cast<char>(GetGridCell(column, row).ch);
    }
    return Cp437ToUtf8(bytes);
}
