// Program entry of the spreadsheet: the host's switch, the exit point around the
// main program, and the exit path back to the host.
#include "spreadsheet/entry.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/process.h"
#include "platform/program_info.h"
#include "platform/search_path.h"
#include "platform/signals.h"
#include "platform/terminal_console.h"
#include "sheet/sheet.h"
#include "sheet_view/bottom_area.h"
#include "spreadsheet/handlers.h"
#include "spreadsheet/main_loop.h"
#include "toolkit/message_line.h"
#include "toolkit/screen.h"

EntryState entryState;

namespace {

constexpr char refusalText[] = "\aDiese Datei braucht MORVEL!\n";  // plain ASCII
constexpr auto returnFailedText = "Fehler beim Zurückkehren zu MORVEL!"_cp437;
constexpr auto noTerminalText = "rindo: Ein- und Ausgabe müssen ein Terminal sein.\n";
constexpr auto hostProgram = "MORVEL.EXE";
// The answer to --help and -h (UTF-8 on standard output).
constexpr std::string_view usageText =
    "rindo - Tabellenkalkulation der Bürosuite MORVEL (ein Blatt, 126 x 126 Zellen)\n"
    "\n"
    "Aufruf: rindo /c | /t\n"
    "        rindo -h | --help | --version\n"
    "  /c            beim Verlassen (F8) endet das Programm\n"
    "  /t            beim Verlassen wird der Host MORVEL.EXE mit /o gestartet\n"
    "  -h, --help    diese Hilfe\n"
    "  --version     die Version\n"
    "Gewöhnlich startet der Host MORVEL.EXE das Programm (Menüpunkt 1). Jedes andere\n"
    "Argument lehnt es ab: \"Diese Datei braucht MORVEL!\", Status 1.\n"
    "\n"
    "Umgebungsvariablen:\n"
    "  PELKAN        Verzeichnisse der Suite, durch \":\" getrennt; danach PATH\n"
    "  PRN           Drucker: eine Datei oder \"|Befehl\" (ohne: \"|lp\", wenn da)\n"
    "  LPT1-LPT3     Gerät oder Datei, deren Schreibbarkeit der Druckerstatus ist\n"
    "  MORVEL_DRIVE_A ... MORVEL_DRIVE_Z   das Verzeichnis eines DOS-Laufwerks\n"
    "  MORVEL_SCREEN Datei für den letzten Bildschirm am Ende (4000 Byte)\n"
    "  NO_COLOR      Schwarzweiß-Darstellung\n"
    "  ESCDELAY      Millisekunden, bis Esc allein als Esc gilt (Vorgabe 25)\n"
    "\n"
    "Dateien:\n"
    "  *.TAB         Tabellen: im aktuellen Verzeichnis, wenn der Name nichts\n"
    "                anderes sagt\n"
    "  RINDOINF.INF  Hilfe (Alt+F1): im aktuellen Verzeichnis, auf PELKAN, auf\n"
    "                PATH, neben dem Programm, dann in ../share/morvel_suite/\n"
    "                von dort aus\n"
    "  MORVEL.EXE    Host (bei /t): nur auf PELKAN, dann auf PATH; das aktuelle\n"
    "                Verzeichnis nur, wenn eine der Listen es nennt (\".\")\n"
    "Mehr: man rindo\n";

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

// Started with /c: clear the screen and end.
void EndToShell() {
    BlankGrid();
    CloseConsole();
    ClearTerminalScreen();
}

// Started with /t: replace the program by the host; on failure report it and end.
void ReturnToHost() {
    const std::string path = FindProgram(hostProgram);
    if (!path.empty()) {
        DumpScreenIfRequested();
        ReplaceProgram(path, {hostProgram, "/o"});
    }
    // ReplaceProgram has taken the terminal back if it failed.
    ClearTerminalScreen();
    InvalidateTerminalScreen();
    BlankGrid();
    ShowMessage(returnFailedText, MessageMode::Notice);
    CloseConsole();
}

}  // namespace

void ResetEntryState() { entryState = EntryState{}; }

int SheetEntry(int argc, char** argv) {
    if (AnswerInfoRequest(argc, argv, "rindo", usageText)) {
        return 0;
    }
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
    } catch (const std::bad_alloc&) {
        // Memory ran out where nothing could be dropped, not even for the message:
        // the abnormal end, a changed sheet rescued by the writer that needs none.
        RestoreTerminalConsole();
        WriteFaultRescueFile();
        return 2;
    }
    if (handlers.endWithoutAsking != 0) {
        // Told to end without a question (a hang-up among others): nothing to clear,
        // no host to start.
        return 2;
    }
    SetCursorShape(11, 12);  // the cursor shape the program leaves behind
    if (entryState.hostSwitch == "/c") {
        EndToShell();
    } else {
        ReturnToHost();
    }
    return 0;
}
