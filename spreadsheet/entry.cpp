// Program entry of the spreadsheet: the host's switch, the exit point around the
// main program, and the exit path back to the host.
#include "entry.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "console.h"
#include "cp437.h"
#include "main_loop.h"
#include "message_line.h"
#include "process.h"
#include "screen.h"
#include "search_path.h"
#include "sheet.h"
#include "signals.h"
#include "terminal_console.h"

EntryState entryState;

namespace {

constexpr char refusalText[] = "\aDiese Datei braucht MORVEL!\n";  // plain ASCII
constexpr auto returnFailedText = "Fehler beim Zurückkehren zu MORVEL!"_cp437;
constexpr auto noTerminalText = "rindo: Ein- und Ausgabe müssen ein Terminal sein.\n";
// ESC [2J clears the screen; the cursor is homed as well, as the PC's console did.
constexpr char clearScreen[] = "\x1b[2J\x1b[H";
constexpr auto hostProgram = "MORVEL.EXE";

void WriteStdout(std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

// The grid as the PC's screen looks after ESC [2J: blank in the normal attribute.
void BlankGrid() {
    for (int row = 0; row < screenRows; ++row) {
        for (int column = 0; column < screenColumns; ++column) {
            PutGridCell(column, row, ' ', 7);
        }
    }
}

// Ends the terminal session: the last screen stays, the terminal is given back.
void CloseConsole() {
    PresentConsole();
    DumpScreenIfRequested();
    console.shutDown();
}

// Started with /c: clear the screen and end.
void EndToShell() {
    BlankGrid();
    CloseConsole();
    WriteStdout(clearScreen);
}

// Started with /t: replace the program by the host; on failure report it and end.
void ReturnToHost() {
    const std::string path = FindOnSearchPath(hostProgram);
    if (!path.empty()) {
        DumpScreenIfRequested();
        ReplaceProgram(path, {hostProgram, "/o"});
    }
    // ReplaceProgram has taken the terminal back if it failed.
    WriteStdout(clearScreen);
    InvalidateTerminalScreen();
    BlankGrid();
    const auto& area = sheet.layout;
    MessageLine(area.bottomLeft, area.bottomBottom - 1, area.bottomRight, returnFailedText,
                MessageMode::Notice);
    CloseConsole();
}

}  // namespace

void ResetEntryState() { entryState = EntryState{}; }

int SheetEntry(int argc, char** argv) {
    if (argc < 2 || (std::strcmp(argv[1], "/c") != 0 && std::strcmp(argv[1], "/t") != 0)) {
        WriteStdout(refusalText);
        return 1;
    }
    entryState.hostSwitch = argv[1];
    if (!InstallTerminalConsole()) {
        std::fputs(noTerminalText, stderr);
        return 1;
    }
    try {
        RunSheet();
    } catch (const ExitPointReturn&) {
        // the exit path follows
    }
    if (abnormalEndSignal == SIGHUP) {
        return 2;  // the terminal has hung up: nothing to clear, no host to start on it
    }
    SetCursorShape(11, 12);  // the cursor shape the program leaves behind
    if (entryState.hostSwitch == "/c") {
        EndToShell();
    } else {
        ReturnToHost();
    }
    return 0;
}
