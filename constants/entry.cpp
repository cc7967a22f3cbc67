// Program entry of the constants program, started by the host with "mv", the window
// corners and the hand-over settings. Its last screen is left in the terminal (and
// written to MORVEL_SCREEN when set) so that the host can read the handed-over
// entries.
#include "constants/entry.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "constants/library_screen.h"
#include "platform/console.h"
#include "platform/program_info.h"
#include "platform/terminal_console.h"

namespace {

// Runs the program behind a fixed order of gates: information options first, then the host's
// command word, then the terminal, and last the program itself. The first gate that does not let
// the run through ends it, so --version needs neither host nor terminal, and a refused command
// line ends before the terminal console is installed. RunConstantsProgram gets the arguments
// without the program name and also sets handOverSettings, which decides here whether the screen
// survives the end.
constexpr char refusalText[] = "Diese Datei braucht morvel!\n";  // plain ASCII
// The ü is spelt as its two UTF-8 bytes; the s that follows is no hex digit, so the second escape
// ends where it should.
constexpr char noTerminalText[] = "braskel: Ein- und Ausgabe m\xc3\xbcssen ein Terminal sein.\n";
// The answer to --help and -h (UTF-8 on standard output).
constexpr std::string_view usageText =
    "braskel - Konstantenbibliothek der Bürosuite MORVEL: bis zu 15 Bibliotheken\n"
    "mit einzeiligen Einträgen, die für den Host übernommen werden\n"
    "\n"
    "Aufruf: braskel mv [x1 y1 x2 y2 [spalte zeile zeichen anzahl x]]\n"
    "        braskel -h | --help | --version\n"
    "  mv            muss vorn stehen (groß oder klein); allein: Fenster 3 2 78 24\n"
    "  x1 y1 x2 y2   Ecken des Programmfensters (Spalten 1-80, Zeilen 1-25)\n"
    "  spalte zeile  wo die übernommenen Einträge am Ende auf dem Bildschirm stehen\n"
    "  zeichen       Code des Endezeichens hinter jeder Zeile (36 ist \"$\")\n"
    "  anzahl        höchstens so viele Einträge übernehmen (bis 25)\n"
    "  x             wird gelesen und hat keine Wirkung\n"
    "  -h, --help    diese Hilfe\n"
    "  --version     die Version\n"
    "Mit allen zehn Argumenten (Host-Betrieb) ist der Exit-Status die Zahl der\n"
    "übernommenen Einträge. Der Host MORVEL.EXE übergibt \"mv 3 2 78 24 3 1 36 25 0\".\n"
    "Jedes andere Argument: \"Diese Datei braucht morvel!\", Status 1.\n"
    "\n"
    "Umgebungsvariablen:\n"
    "  PELKAN        Verzeichnisse der Suite, durch \":\" getrennt; danach PATH\n"
    "  PRN           Drucker: eine Datei oder \"|Befehl\" (ohne: \"|lp\", wenn da)\n"
    "  LPT1          Gerät oder Datei, deren Schreibbarkeit der Druckerstatus ist\n"
    "  MORVEL_SCREEN Datei für den letzten Bildschirm am Ende (4000 Byte)\n"
    "  NO_COLOR      Schwarzweiß-Darstellung\n"
    "  ESCDELAY      Millisekunden, bis Esc allein als Esc gilt (Vorgabe 25)\n"
    "\n"
    "Dateien:\n"
    "  BRASKEL.KVB   die Bibliotheken: im Host-Betrieb im aktuellen Verzeichnis,\n"
    "                auf PELKAN, auf PATH, sonst im aktuellen Verzeichnis; ohne sie\n"
    "                gibt es vier Standardbibliotheken; geschrieben wird sie am\n"
    "                Ende, wenn etwas geändert wurde\n"
    "  BRASKINF.INF  Hilfe (F1): im aktuellen Verzeichnis, auf PELKAN, auf PATH,\n"
    "                neben dem Programm, dann in ../share/morvel_suite/ von dort aus\n"
    "Mehr: man braskel\n";

}  // namespace

int ConstantsEntry(int argc, char** argv) {
    if (AnswerInfoRequest(argc, argv, "braskel", usageText)) {
        return 0;
    }
    // The views point into argv without copying, which holds because argv lives until the process
    // ends. With "mv 3 2" args has three elements and args[0] is "mv".
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (!IsHostCommandLine(args)) {
        std::fputs(refusalText, stdout);
        return refusedExitCode;
    }
    if (!InstallTerminalConsole()) {
        std::fputs(noTerminalText, stderr);
        return refusedExitCode;
    }
    const int exitCode = RunConstantsProgram(args);
    CloseConsole();
    // hostMode is known only after the run, because reading the command line sets it. The console
    // is closed first, and only then is the terminal cleared; in host mode clearing would wipe the
    // entries the host is about to read.
    if (!handOverSettings.hostMode) {
        ClearTerminalScreen();
    }
    return exitCode;
}
