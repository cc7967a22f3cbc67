// MORVEL.EXE, a small stand-in for the host editor: a menu that starts the
// spreadsheet (which comes back with "/o") and the constants library, whose
// handed-over lines it reads from the screen dump. Not part of the programs.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/process.h"
#include "platform/program_info.h"
#include "platform/search_path.h"
#include "platform/terminal_console.h"

namespace {

// Draws a menu in the console grid, waits for a key and either replaces this process with the
// spreadsheet or runs the library as a child process. The screens, the message line and the lines
// taken over live in one shared HostState, which the start functions fill and the next DrawMenu
// shows. The library answers on two channels: its exit status gives the number of lines, and the
// screen dump named in MORVEL_SCREEN holds their text.
constexpr auto titleText = "MORVEL  (Ersatz-Host der Bürosuite)"_cp437;
constexpr auto sheetItem = "1  Tabellenkalkulation (RINDO)"_cp437;
constexpr auto libraryItem = "2  Konstantenbibliothek (BRASKEL)"_cp437;
constexpr auto missingMark = "  - noch nicht vorhanden"_cp437;
constexpr auto endItem = "3  Ende"_cp437;
constexpr auto choiceText = "Bitte wählen: 1, 2 oder 3"_cp437;
constexpr auto sheetMissing = "RINDO ist nicht vorhanden."_cp437;
constexpr auto sheetFailed = "RINDO lässt sich nicht starten."_cp437;
constexpr auto libraryMissing = "BRASKEL ist noch nicht vorhanden."_cp437;
constexpr auto libraryFailed = "BRASKEL lässt sich nicht starten."_cp437;
constexpr auto libraryAborted = "BRASKEL wurde abgebrochen."_cp437;
constexpr auto takenText = "Übernommene Zeilen: "_cp437;
constexpr auto noTerminal = "MORVEL.EXE braucht ein Terminal.\n";
// The answer to --help and -h (UTF-8 on standard output).
constexpr std::string_view usageText =
    "MORVEL.EXE - kleiner Ersatz für den Host-Editor der Bürosuite: ein Menü, das\n"
    "die Tabellenkalkulation und die Konstantenbibliothek startet und die von dort\n"
    "übernommenen Einträge zeigt\n"
    "\n"
    "Aufruf: MORVEL.EXE [/o]\n"
    "        MORVEL.EXE -h | --help | --version\n"
    "  Menü 1        startet \"rindo /t\" (es kehrt mit \"MORVEL.EXE /o\" zurück)\n"
    "  Menü 2        startet \"braskel mv 3 2 78 24 3 1 36 25 0\"\n"
    "  Menü 3, Esc   beendet\n"
    "  -h, --help    diese Hilfe\n"
    "  --version     die Version\n"
    "Andere Argumente (auch /o) werden nicht beachtet.\n"
    "\n"
    "Umgebungsvariablen:\n"
    "  PELKAN        wo rindo und braskel gesucht werden, durch \":\" getrennt;\n"
    "                danach PATH. Ohne PELKAN gilt das Verzeichnis von MORVEL.EXE\n"
    "                (auch für die Programme, so findet rindo zurück)\n"
    "  MORVEL_SCREEN setzt der Host für braskel auf eine eigene Datei, aus der er\n"
    "                die übergebenen Zeilen liest\n"
    "\n"
    "Programme werden nur auf PELKAN und PATH gesucht, nie zuerst im aktuellen\n"
    "Verzeichnis; dieses nur, wenn eine der Listen es nennt (\".\").\n"
    "Mehr: man MORVEL.EXE\n";

constexpr std::uint8_t plainAttr = 0x07;
constexpr std::uint8_t titleAttr = 0x0F;
// The argument list in StartLibrary repeats this column, the row and takeLimit as literal strings,
// so a change here has to be made there too.
constexpr int handOverColumn = 3;  // where the host asks for the lines, 1-based
constexpr int handOverRow = 1;
constexpr std::uint8_t endMark = '$';
constexpr int takeLimit = 25;
constexpr int firstTakenRow = 12;  // 0-based screen row of the first line shown
// Two bytes per screen cell; ReadHandOver uses the first of each pair as the character.
constexpr int pageBytes = screenRows * screenColumns * 2;

// The message lasts until the next key press, while the taken lines stay on display until the
// library is started again and its child has been dealt with.
struct HostState {
    std::string message;             // code page 437
    std::vector<std::string> taken;  // handed-over lines, code page 437
};
HostState host;

// Column and row count from 0. Each byte fills one cell, so the text must already be in code page
// 437; a UTF-8 umlaut would take two cells.
void Put(int column, int row, std::string_view cp437, std::uint8_t attr) {
    for (std::size_t i = 0; i < cp437.size(); ++i) {
        PutGridCell(column + static_cast<int>(i), row, static_cast<std::uint8_t>(cp437[i]), attr);
    }
}

void DrawMenu() {
    ResetConsoleGrid();
    Put(2, 1, titleText, titleAttr);
    Put(4, 3, sheetItem, plainAttr);
    Put(4, 4, libraryItem, plainAttr);
    // Looked up again at each redraw, so the mark follows the search result while the menu is
    // running.
    if (FindProgram("braskel").empty()) {
        Put(4 + static_cast<int>(std::string_view(libraryItem).size()), 4, missingMark, plainAttr);
    }
    Put(4, 5, endItem, plainAttr);
    Put(4, 7, choiceText, plainAttr);
    Put(4, 9, host.message, titleAttr);
    if (!host.taken.empty()) {
        Put(4, firstTakenRow - 1, std::string(takenText) + std::to_string(host.taken.size()), plainAttr);
    }
    for (std::size_t i = 0; i < host.taken.size(); ++i) {
        Put(4, firstTakenRow + static_cast<int>(i), host.taken[i], plainAttr);
    }
    // Leaves one blank cell after the prompt: its 25 characters fill columns 4 to 28, and the
    // cursor goes to column 30.
    consoleGrid.cursorColumn = 4 + static_cast<int>(std::string_view(choiceText).size()) + 1;
    consoleGrid.cursorRow = 7;
}

void StartSheet() {
    const std::string path = FindProgram("rindo");
    if (path.empty()) {
        host.message = sheetMissing;
        return;
    }
    ReplaceProgram(path, {"rindo", "/t"});
    // Reached only if the call above returns, which means this process was not replaced and the
    // menu goes on.
    host.message = sheetFailed;
}

// The lines the constants program left at the hand-over place: count of them,
// each up to its end mark.
void ReadHandOver(const std::string& dumpPath, int count) {
    // Cleared first, so a dump that is absent or too short leaves no lines instead of the previous
    // ones.
    host.taken.clear();
    unsigned char page[pageBytes];
    std::FILE* in = std::fopen(dumpPath.c_str(), "rb");
    // Reads the page as a single item, so anything shorter than a full page counts as a failure.
    const bool complete = in != nullptr && std::fread(page, sizeof page, 1, in) == 1;
    if (in != nullptr) {
        std::fclose(in);
    }
    if (!complete) {
        return;
    }
    for (int i = 0; i < count && handOverRow - 1 + i < screenRows; ++i) {
        std::string line;
        const int row = handOverRow - 1 + i;
        for (int column = handOverColumn - 1; column < screenColumns; ++column) {
            // With hand-over column 3 and row 1, the first line starts at row 0, column 2. Without
            // an end mark a line runs to the right edge; a mark in the first cell gives an empty
            // line, which is still kept.
            const unsigned char ch = page[(row * screenColumns + column) * 2];
            if (ch == endMark) {
                break;
            }
            line += static_cast<char>(ch);
        }
        host.taken.push_back(line);
    }
}

void StartLibrary() {
    const std::string path = FindProgram("braskel");
    if (path.empty()) {
        host.message = libraryMissing;
        return;
    }
    char dumpPath[] = "/tmp/morvel_screen_XXXXXX";
    // Creates the file under a unique name; only the name is needed from here on, so the
    // descriptor is closed at once.
    const int dumpFd = mkstemp(dumpPath);
    if (dumpFd < 0) {
        host.message = libraryFailed;
        return;
    }
    close(dumpFd);
    // The terminal is given up before the fork so that the child can use it, and taken back once
    // the wait is over, even if the fork failed.
    console.shutDown();
    const pid_t child = fork();
    if (child == 0) {
        // Set in the child only, so the host's own environment stays unchanged.
        setenv("MORVEL_SCREEN", dumpPath, 1);
        // The mark is passed as its decimal character code, "36" for '$'.
        const std::string mark = std::to_string(endMark);
        const char* args[] = {"braskel", "mv", "3",          "2",  "78", "24",
                              "3",       "1",  mark.c_str(), "25", "0",  nullptr};
        execv(path.c_str(), const_cast<char* const*>(args));
        // Leaves without running exit handlers or flushing stdio buffers copied from the parent.
        // Status 127 tells the parent that the exec failed, so it cannot also serve as a line
        // count.
        _exit(127);
    }
    int status = 0;
    const bool waited = child > 0 && waitpid(child, &status, 0) == child;
    ResumeTerminalConsole();
    host.message.clear();
    host.taken.clear();
    if (!waited || (WIFEXITED(status) && WEXITSTATUS(status) == 127)) {
        host.message = libraryFailed;
    } else if (!WIFEXITED(status)) {
        // The child ended without an exit status, for instance through a signal, so there is no
        // count to read.
        host.message = libraryAborted;
    } else {
        const int count = WEXITSTATUS(status);
        // The count is capped at takeLimit: a status of 30 reads 25 lines, and 0 reads none.
        ReadHandOver(dumpPath, count > takeLimit ? takeLimit : count);
    }
    unlink(dumpPath);
}

}  // namespace

int main(int argc, char** argv) {
    // Answered before the terminal is set up, so help and version also work without one.
    if (AnswerInfoRequest(argc, argv, "MORVEL.EXE", usageText)) {
        return 0;
    }
    // Without PELKAN, our own folder becomes the suite's: the programs are found
    // there, and the spreadsheet finds its way back to us through it.
    if (!ProgramDirectory().empty()) {
        // The final 0 keeps a PELKAN that is already set. This has to come before the first
        // DrawMenu, which already searches for a program.
        setenv("PELKAN", ProgramDirectory().c_str(), 0);
    }
    if (!InstallTerminalConsole()) {
        std::fputs(noTerminal, stderr);
        return 1;
    }
    for (;;) {
        DrawMenu();
        const PcKey key = console.readKey();
        // Cleared after the key and before the action, so a message set by the action survives
        // until the next redraw.
        host.message.clear();
        if (key.ascii == '1') {
            StartSheet();
        } else if (key.ascii == '2') {
            StartLibrary();
        } else if (key.ascii == '3' || key.ascii == KeyChar::Esc) {
            // A key with neither character nor scan code falls through silently; other unknown
            // keys beep.
            break;
        } else if (key.ascii != 0 || key.scan != 0) {
            console.beep();
        }
    }
    ResetConsoleGrid();
    console.shutDown();
    return 0;
}
