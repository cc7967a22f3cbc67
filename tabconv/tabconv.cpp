// The converter's command line: its arguments, its files and its messages. The
// conversions themselves are sheet_csv's; messages are German UTF-8 lines, each
// naming the file and, for an import, the line and field of the CSV file.
#include "tabconv.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "dos_names.h"
#include "program_info.h"
#include "recalc.h"
#include "sheet.h"
#include "sheet_csv.h"
#include "sheet_file.h"

namespace {

// RunTabconv finds the command word, lets ParseArguments sort the remaining arguments into file
// names and options, and calls one of three command functions, whose return value is the exit
// status. Output is appended to the caller's out and err strings, not printed here. The commands
// work on one global sheet: LoadSheet or ImportCsv fills it, then ExportCsv reads it or SaveSheet
// writes it to a file. A failed load or import must therefore return before SaveSheet is reached,
// or a half-filled sheet would replace the user's file.
constexpr std::string_view helpText =
    "tabconv – Tabellendateien (.TAB) der Tabellenkalkulation RINDO als CSV\n"
    "aus- und einlesen und neu berechnen.\n"
    "\n"
    "Aufruf:\n"
    "  tabconv export TABELLE.TAB [--formulas]\n"
    "  tabconv import DATEI.csv TABELLE.TAB [--width N] [--force]\n"
    "  tabconv recalc TABELLE.TAB\n"
    "  tabconv --help | -h\n"
    "  tabconv --version\n"
    "\n"
    "  export   schreibt den benutzten Block (A0 bis zur letzten belegten Spalte\n"
    "           und Reihe) als CSV auf die Standardausgabe: RFC 4180, Zeilenende\n"
    "           CR LF, UTF-8 ohne BOM, ohne die Leerzeichen der Ausrichtung.\n"
    "           --formulas: Formelzellen als \"=\" und ihre Formel; ein Text, der\n"
    "           sonst als Zahl oder Formel gelesen würde, bekommt ein \"'\" davor.\n"
    "  import   liest CSV (UTF-8) in eine neue Tabellendatei: Zahlen werden\n"
    "           Wertzellen, Felder mit \"=\" vorn Formelzellen, alles andere\n"
    "           Textzellen; ein \"'\" vorn macht den Rest zum Text. Zellbreite N\n"
    "           (3-71), sonst die kleinste, die jeden Text fasst (10-71). Danach\n"
    "           wird einmal neu berechnet. Höchstens 126 Reihen und Spalten, 76\n"
    "           Zeichen je Feld. Bei einem Fehler nennt die Meldung Zeile und\n"
    "           Spalte, und nichts wird geschrieben. Eine vorhandene Datei wird nur\n"
    "           mit --force ersetzt.\n"
    "  recalc   lädt die Tabelle, berechnet jede Formel einmal neu (wie F9, im\n"
    "           Winkelmodus der Datei) und speichert sie.\n"
    "\n"
    "Nach -- ist jedes Argument ein Dateiname, auch eines mit \"-\" vorn.\n"
    "Dateinamen sind Pfade dieses Systems. Gespeichert wird wie in RINDO über eine\n"
    "temporäre Datei daneben; die alte Datei bleibt bei einem Fehler erhalten.\n"
    "Rückgabewert: 0 erledigt, 1 abgelehnt oder Fehler (Meldung auf der\n"
    "Fehlerausgabe), 2 falscher Aufruf.\n";
constexpr std::string_view usageText =
    "Aufruf: tabconv export|import|recalc ... (tabconv --help zeigt mehr)\n";

constexpr int exitDone = 0;
constexpr int exitFailed = 1;
constexpr int exitUsage = 2;

// 16 MiB, that is 16,777,216 bytes. A CSV file of exactly this size is still accepted.
constexpr std::size_t largestCsvFile = 16u << 20;

// ---- Files and commands ------------------------------------------------------

// Any entry of that name, a dangling link included.
bool PathExists(const std::string& path) {
    // lstat looks at the link itself. With stat, a dangling link would count as missing and import
    // would take the name as free without --force.
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// The path may carry more than a path: ImportCommand passes "a.csv, Zeile 3, Spalte 2", which
// gives "tabconv: a.csv, Zeile 3, Spalte 2: reason".
std::string Failure(std::string_view path, std::string_view text) {
    return "tabconv: " + std::string(path) + ": " + std::string(text) + "\n";
}

// Loads the sheet file. False with the message in err.
bool LoadSheet(const std::string& path, std::string& err) {
    // The reset comes before the first check, so even a refused path leaves no cells of an earlier
    // load in the global sheet.
    ResetSheet();
    // Tested apart from the read so that a missing file gets its own message and not one of those
    // below.
    if (!PathExists(path)) {
        err += Failure(path, "Datei existiert nicht");
        return false;
    }
    switch (ReadSheetHostFile(path)) {
        case SheetFileResult::Done:
            return true;
        case SheetFileResult::NotSheetFile:
            err += Failure(path, "Es ist keine Datei von RINDO!");
            return false;
        case SheetFileResult::OutOfMemory:
            err += Failure(path, "Laden untergebrochen wegen Speichermangel!");
            return false;
        case SheetFileResult::LoadError:
            err += Failure(path, "Laden untergebrochen wegen Ladenfehler!");
            return false;
        // Catches the results not named above, so a result added later counts as a failure and not
        // as a loaded sheet.
        default:
            err += Failure(path, "Datei kann nicht gelesen werden");
            return false;
    }
}

bool SaveSheet(const std::string& path, std::string& err) {
    // Cells are numbered column by column with sheetRows cells to a column. With 3 used columns
    // and 5 used rows the last cell is 2 * sheetRows + 4; with one of each it is cell 0.
    const int last = (sheet.usedColumns - 1) * sheetRows + sheet.usedRows - 1;
    if (WriteSheetHostFile(path, 0, last) != SheetFileResult::Done) {
        err += Failure(path, "Datei kann nicht geschrieben werden");
        return false;
    }
    return true;
}

// The command line after the command word: file names and the options.
struct Arguments {
    // In the order typed. ImportCommand relies on it: the CSV file is first, the sheet file
    // second.
    std::vector<std::string> files;
    bool formulas = false;
    bool force = false;
    int width = 0;  // 0: not given
};

// False with the message in err when an option is unknown or its value wrong.
// After "--" every argument is a file name.
bool ParseArguments(std::span<const std::string_view> args, Arguments& parsed, std::string& err) {
    bool namesOnly = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Tested first, so that after "--" even "--force" or a second "--" is taken as a file
        // name.
        if (namesOnly) {
            parsed.files.emplace_back(arg);
        } else if (arg == "--") {
            namesOnly = true;
        } else if (arg == "--formulas") {
            parsed.formulas = true;
        } else if (arg == "--force") {
            parsed.force = true;
        } else if (arg == "--width") {
            // ++i consumes the value so the loop does not see it again as a file name. A --width
            // at the end of the line yields an empty string, which fails the test below.
            const std::string value = i + 1 < args.size() ? std::string(args[++i]) : std::string();
            // At most two characters and digits alone keep std::stoi from throwing. Anything else,
            // such as "-5" or "007", becomes 0, which lies below minCellWidth and is refused by
            // the range test. A typed 0 is refused there too, so 0 in width keeps its meaning of
            // not given.
            const bool digits = !value.empty() && value.size() <= 2 &&
                                value.find_first_not_of("0123456789") == std::string::npos;
            parsed.width = digits ? std::stoi(value) : 0;
            if (parsed.width < minCellWidth || parsed.width > maxCellWidth) {
                err += "tabconv: --width braucht eine Zellbreite von 3 bis 71\n";
                return false;
            }
        } else if (arg.starts_with("-") && arg.size() > 1) {
            err += "tabconv: unbekannte Option " + std::string(arg) + "\n";
            return false;
        } else {
            // A lone "-" also ends up here, because the option test asks for more than one
            // character.
            parsed.files.emplace_back(arg);
        }
    }
    return true;
}

// RunTabconv has checked the number of files, so files[0] exists. CSV text reaches out only after
// a complete load; a failure leaves out as it was.
int ExportCommand(const Arguments& args, std::string& out, std::string& err) {
    if (!LoadSheet(args.files[0], err)) {
        return exitFailed;
    }
    out += ExportCsv(args.formulas);
    return exitDone;
}

// The target is checked before the CSV file is read, and the sheet is saved as the last step, so
// each refusal on the way leaves an existing target untouched.
int ImportCommand(const Arguments& args, std::string& err) {
    const std::string& csvPath = args.files[0];
    const std::string& sheetPath = args.files[1];
    if (!args.force && PathExists(sheetPath)) {
        err += Failure(sheetPath, "Datei existiert schon (--force ersetzt sie)");
        return exitFailed;
    }
    std::vector<std::uint8_t> bytes;
    if (!PathExists(csvPath)) {
        err += Failure(csvPath, "Datei existiert nicht");
        return exitFailed;
    }
    // The limit passed is one byte above the largest size allowed, so the size test below can tell
    // a file of exactly 16 MiB from a longer one.
    if (!ReadHostFile(csvPath, driveC, largestCsvFile + 1, bytes)) {
        err += Failure(csvPath, "Datei kann nicht gelesen werden");
        return exitFailed;
    }
    if (bytes.size() > largestCsvFile) {
        err += Failure(csvPath, "Datei größer als 16 MiB");
        return exitFailed;
    }
    ImportRefusal refusal;
    // The view points into bytes and copies nothing, so bytes must stay alive and unchanged until
    // ImportCsv has returned.
    const std::string_view csv(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!ImportCsv(csv, args.width, refusal)) {
        std::string place = csvPath;
        if (refusal.line > 0) {
            place += ", Zeile " + std::to_string(refusal.line) + ", Spalte " + std::to_string(refusal.column);
        }
        err += Failure(place, refusal.reason + "; " + sheetPath + " nicht geschrieben");
        return exitFailed;
    }
    return SaveSheet(sheetPath, err) ? exitDone : exitFailed;
}

// Reads and writes the same path. A failed load returns before the save, so a file that is no
// sheet file is not overwritten.
int RecalcCommand(const Arguments& args, std::string& err) {
    const std::string& path = args.files[0];
    if (!LoadSheet(path, err)) {
        return exitFailed;
    }
    RecalculateCells();
    return SaveSheet(path, err) ? exitDone : exitFailed;
}

// The commands with the number of file names each takes.
struct Command {
    std::string_view name;
    std::size_t files;
};
// A new command needs an entry here and a branch at the end of RunTabconv, where a name other than
// export and import runs as recalc. Its options must also be admitted in optionsFit.
constexpr Command commands[] = {{"export", 1}, {"import", 2}, {"recalc", 1}};

}  // namespace

int RunTabconv(std::span<const std::string_view> args, std::string& out, std::string& err) {
    // Help is searched only before "--", since "-h" after it is a file name. It wins over the
    // other arguments, so "export A.TAB -h" prints the help and loads nothing.
    const auto options = std::find(args.begin(), args.end(), "--");
    if (std::any_of(args.begin(), options, [](std::string_view a) { return a == "--help" || a == "-h"; })) {
        out += helpText;
        return exitDone;
    }
    // Valid only on its own: "--version x" goes on to the command search and is refused as an
    // unknown command.
    if (args.size() == 1 && args[0] == "--version") {
        out += std::string("tabconv ") + suiteVersion + "\n";
        return exitDone;
    }
    // The end pointer stands for not found. Empty arguments take it directly, because the search
    // would read args[0].
    const auto* command = args.empty() ? std::end(commands)
                                       : std::find_if(std::begin(commands), std::end(commands),
                                                      [&](const Command& c) { return c.name == args[0]; });
    if (command == std::end(commands)) {
        err += args.empty() ? std::string("tabconv: Befehl fehlt\n")
                            : "tabconv: unbekannter Befehl " + std::string(args[0]) + "\n";
        err += usageText;
        return exitUsage;
    }
    Arguments parsed;
    if (!ParseArguments(args.subspan(1), parsed, err)) {
        err += usageText;
        return exitUsage;
    }
    // --formulas belongs to export, --force and --width to import. "recalc --width 20 A.TAB"
    // parses well but leaves width at 20 and is refused here.
    const bool optionsFit = (command->name == "export" || !parsed.formulas) &&
                            (command->name == "import" || (!parsed.force && parsed.width == 0));
    // This count check is what lets the command functions index files[0] and files[1] without
    // testing.
    if (parsed.files.size() != command->files || !optionsFit) {
        err += "tabconv: falsche Argumente für " + std::string(command->name) + "\n";
        err += usageText;
        return exitUsage;
    }
    if (command->name == "export") {
        return ExportCommand(parsed, out, err);
    }
    return command->name == "import" ? ImportCommand(parsed, err) : RecalcCommand(parsed, err);
}
