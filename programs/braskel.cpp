// The constants program, started by the host with "mv", the window corners and the
// hand-over settings. Its last screen is left in the terminal (and written to
// MORVEL_SCREEN when set) so that the host can read the handed-over entries.
#include <cstdio>
#include <string_view>
#include <vector>

#include "console.h"
#include "library_screen.h"
#include "terminal_console.h"

namespace {

constexpr char refusalText[] = "Diese Datei braucht morvel!\n";  // plain ASCII
constexpr char noTerminalText[] = "braskel: Ein- und Ausgabe m\xc3\xbcssen ein Terminal sein.\n";
// ESC [2J clears the screen; the cursor is homed as well, as the PC's console did.
constexpr char clearScreen[] = "\x1b[2J\x1b[H";

}  // namespace

int main(int argc, char** argv) {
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
    PresentConsole();
    DumpScreenIfRequested();
    console.shutDown();
    if (!handOverSettings.hostMode) {
        std::fputs(clearScreen, stdout);
        std::fflush(stdout);
    }
    return exitCode;
}
