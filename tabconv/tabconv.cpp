// The converter's command line: its arguments, its files and its messages. The
// conversions themselves are sheet_csv's; messages are German UTF-8 lines, each
// naming the file and, for an import, the line and field of the CSV file.
#include "tabconv/tabconv.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "formula/recalculation.h"
#include "platform/ascii.h"
#include "platform/dos_names.h"
#include "platform/program_info.h"
#include "sheet/sheet.h"
#include "sheet_file/sheet_file.h"
#include "tabconv/sheet_csv.h"
#include "tabconv/xlsx_export.h"

namespace {

// Turns a command line into one of three runs on the one global sheet and answers with an exit
// code, while all text goes into two strings the caller passes in. The arguments are parsed
// without regard to the command, then checked against it, and a command starts only after both
// steps succeed. Export loads a sheet file and yields CSV text or a workbook; import builds the
// sheet from CSV and saves it; recalc loads, recalculates and saves in place. Helpers append their
// message to the error string and return false, so a command just passes on the failure. Notices
// travel in that same string, which can therefore hold text after a successful run.
constexpr std::string_view helpText =
    "tabconv – Tabellendateien (.TAB) der Tabellenkalkulation RINDO als CSV\n"
    "aus- und einlesen und neu berechnen.\n"
    "\n"
    "Aufruf:\n"
    "  tabconv export TABELLE.TAB [--formulas] [--separator Z] [--decimal-comma]\n"
    "  tabconv export TABELLE.TAB --xlsx DATEI.xlsx\n"
    "  tabconv import DATEI.csv TABELLE.TAB [--width N] [--force] [--separator Z]\n"
    "                [--decimal-comma] [--thousands .] [--keep-errors]\n"
    "  tabconv recalc TABELLE.TAB\n"
    "  tabconv --help | -h\n"
    "  tabconv --version\n"
    "\n"
    "  export   schreibt den benutzten Block (A0 bis zur letzten belegten Spalte\n"
    "           und Reihe) als CSV auf die Standardausgabe: RFC 4180, Zeilenende\n"
    "           CR LF, UTF-8 ohne BOM, ohne die Leerzeichen der Ausrichtung.\n"
    "           Ein Text, der mit =, +, - oder @ beginnt und keine Zahl ist, bekommt\n"
    "           ein \"'\" davor, damit ihn kein anderes Programm als Formel rechnet.\n"
    "           --formulas: Formelzellen als \"=\" und ihre Formel in der\n"
    "           Formelsprache von RINDO (nur für den Weg zurück mit import); ein\n"
    "           Text, der sonst als Zahl oder Formel gelesen würde, bekommt ein\n"
    "           \"'\" davor.\n"
    "           --xlsx DATEI.xlsx: schreibt eine xlsx-Arbeitsmappe: Texte, Zahlen\n"
    "           und Formeln in der üblichen Formelsprache, jede mit dem hier\n"
    "           berechneten Wert; Hinweise auf der Fehlerausgabe.\n"
    "  import   liest CSV (UTF-8) in eine neue Tabellendatei: ein Feld, das eine\n"
    "           einzige Zahl ist, wird eine Wertzelle, Felder mit \"=\" vorn\n"
    "           Formelzellen, alles andere Textzellen, ganz; ein \"'\" vorn macht\n"
    "           den Rest zum Text. Zellbreite N (3-71), sonst die kleinste, die\n"
    "           jeden Text fasst (10-71). Jede Formel bekommt ihren Wert; eine ohne\n"
    "           Wert wird abgelehnt, mit --keep-errors leer gespeichert und genannt.\n"
    "           Höchstens 126 Reihen und Spalten, 76 Zeichen je Feld. Bei einem\n"
    "           Fehler nennt die Meldung Zeile und Feld, und nichts wird\n"
    "           geschrieben. Eine vorhandene Datei wird nur mit --force ersetzt.\n"
    "           Der Name wird wie in RINDO geschrieben (groß, .TAB angehängt).\n"
    "  recalc   lädt die Tabelle, berechnet jede Formel einmal neu (wie F9, im\n"
    "           Winkelmodus der Datei) und speichert sie.\n"
    "\n"
    "  --separator Z       , ; oder tab; beim Einlesen sonst aus den ersten\n"
    "                      Zeilen erkannt (unklar: abgelehnt)\n"
    "  --decimal-comma     Zahlen mit Dezimalkomma (1250,5)\n"
    "  --thousands .       beim Einlesen: Tausenderpunkte (1.250,50)\n"
    "\n"
    "Nach -- ist jedes Argument ein Dateiname, auch eines mit \"-\" vorn.\n"
    "Dateinamen sind Pfade dieses Systems. Gespeichert wird wie in RINDO über eine\n"
    "temporäre Datei daneben; die alte Datei bleibt bei einem Fehler erhalten.\n"
    "Rückgabewert: 0 erledigt, 1 abgelehnt oder Fehler (Meldung auf der\n"
    "Fehlerausgabe), 2 falscher Aufruf.\n";
// Follows the specific message wherever exitUsage is returned; exitFailed goes without it, since
// there the call itself was well formed.
constexpr std::string_view usageText =
    "Aufruf: tabconv export|import|recalc ... (tabconv --help zeigt mehr)\n";

constexpr int exitDone = 0;
constexpr int exitFailed = 1;
constexpr int exitUsage = 2;

// In bytes: 16 * 1048576 = 16777216. The refusal in ImportCommand spells the size out as text, so
// the two change together.
constexpr std::size_t largestCsvFile = 16u << 20;

// ---- Files and commands ------------------------------------------------------

// Any entry of that name, a dangling link included.
bool PathExists(const std::string& path) {
    struct stat info {};
    // lstat looks at the link itself, where stat would report a dangling link as absent and import
    // would go on without --force. Any failure of lstat counts as "no such entry", a folder that
    // may not be searched included.
    return lstat(path.c_str(), &info) == 0;
}

// One finished message line with its line break. Notices of successful runs pass through here too,
// so the name does not imply a failing exit code.
std::string Failure(std::string_view path, std::string_view text) {
    return "tabconv: " + std::string(path) + ": " + std::string(text) + "\n";
}

// Loads the sheet file. False with the message in err.
bool LoadSheet(const std::string& path, std::string& err) {
    // Comes before the first check, so a load that fails early does not leave the cells of a
    // previous sheet behind.
    ResetSheet();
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
        default:
            // Collects every result without a case of its own; a new SheetFileResult lands here
            // silently, without a compiler warning, because of the default.
            err += Failure(path, "Datei kann nicht gelesen werden");
            return false;
    }
}

bool SaveSheet(const std::string& path, std::string& err) {
    // Taken at the time of saving, because import and recalc change the sheet before they come
    // here. Every result but Done gives the same message.
    const int last = LastUsedIndex();
    if (WriteSheetHostFile(path, 0, last) != SheetFileResult::Done) {
        err += Failure(path, "Datei kann nicht geschrieben werden");
        return false;
    }
    return true;
}

// The command line after the command word: file names and the options.
struct Arguments {
    // In the order typed: for import the CSV file is [0] and the sheet file [1]. The commands
    // index it unchecked and rely on RunTabconv having compared the count.
    std::vector<std::string> files;
    bool formulas = false;
    bool force = false;
    bool keepErrors = false;
    // 0 can stand for "not given" because ParseArguments refuses a typed 0 as below the smallest
    // width. ImportCsv reads the same 0 as "choose the width".
    int width = 0;  // 0: not given
    CsvDialect dialect;
    // Empty means not given; ParseArguments refuses an empty name, so the two cannot be confused.
    std::string xlsx;  // the workbook of export --xlsx
};

// The separators by their names on the command line.
struct SeparatorName {
    std::string_view name;
    char separator;
};
// A tab is accepted as the word and as the character itself, which a shell can pass in quotes.
constexpr SeparatorName separatorNames[] = {{",", ','}, {";", ';'}, {"tab", '\t'}, {"\t", '\t'}};

// The value of an option at args[i + 1]; empty when there is none.
std::string OptionValue(std::span<const std::string_view> args, std::size_t& i) {
    // Moves i onto the value, so the caller's loop steps over it. The next argument is taken
    // whatever it looks like: in "--separator --force" the value is "--force", which the separator
    // check then refuses.
    return i + 1 < args.size() ? std::string(args[++i]) : std::string();
}

// False with the message in err when an option is unknown or its value wrong.
// After "--" every argument is a file name.
bool ParseArguments(std::span<const std::string_view> args, Arguments& parsed, std::string& err) {
    // Set once by the first "--" that is not an option's value and not reset; a second "--" is
    // then a file name. Where an option is repeated, the last value stays. Whether an option suits
    // the command is left to RunTabconv.
    bool namesOnly = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (namesOnly) {
            parsed.files.emplace_back(arg);
        } else if (arg == "--") {
            namesOnly = true;
        } else if (arg == "--formulas") {
            parsed.formulas = true;
        } else if (arg == "--force") {
            parsed.force = true;
        } else if (arg == "--keep-errors") {
            parsed.keepErrors = true;
        } else if (arg == "--decimal-comma") {
            parsed.dialect.decimalComma = true;
        } else if (arg == "--separator") {
            const std::string value = OptionValue(args, i);
            const auto* known = std::find_if(std::begin(separatorNames), std::end(separatorNames),
                                             [&](const SeparatorName& s) { return s.name == value; });
            if (known == std::end(separatorNames)) {
                err += "tabconv: --separator braucht , ; oder tab\n";
                return false;
            }
            parsed.dialect.separator = known->separator;
        } else if (arg == "--thousands") {
            const std::string value = OptionValue(args, i);
            if (value != "." && value != ",") {
                err += "tabconv: --thousands braucht . oder ,\n";
                return false;
            }
            parsed.dialect.thousands = value[0];
        } else if (arg == "--xlsx") {
            parsed.xlsx = OptionValue(args, i);
            if (parsed.xlsx.empty()) {
                err += "tabconv: --xlsx braucht einen Dateinamen\n";
                return false;
            }
        } else if (arg == "--width") {
            const std::string value = i + 1 < args.size() ? std::string(args[++i]) : std::string();
            // The limit of two characters and the digit check keep std::stoi from throwing. "07"
            // gives 7, while "071" and "+5" are refused.
            const bool digits = !value.empty() && value.size() <= 2 &&
                                value.find_first_not_of("0123456789") == std::string::npos;
            // A malformed value becomes 0 and so fails the range check below, which gives both
            // cases one message.
            parsed.width = digits ? std::stoi(value) : 0;
            if (parsed.width < minCellWidth || parsed.width > maxCellWidth) {
                // The bounds are plain text here and in helpText; they do not follow minCellWidth
                // and maxCellWidth by themselves.
                err += "tabconv: --width braucht eine Zellbreite von 3 bis 71\n";
                return false;
            }
        } else if (arg.starts_with("-") && arg.size() > 1) {
            // A lone "-" does not get here: with its size of 1 it is taken as a file name.
            err += "tabconv: unbekannte Option " + std::string(arg) + "\n";
            return false;
        } else {
            parsed.files.emplace_back(arg);
        }
    }
    return true;
}

// CSV is appended to out for the caller to write; with --xlsx the result goes to the named file
// and out stays as it was.
int ExportCommand(const Arguments& args, std::string& out, std::string& err) {
    if (!LoadSheet(args.files[0], err)) {
        return exitFailed;
    }
    if (!args.xlsx.empty()) {
        std::vector<std::string> notices;
        const std::string failure = ExportXlsx(args.xlsx, notices);
        // Printed before the failure is looked at, so notices gathered up to a failed export still
        // appear.
        for (const std::string& notice : notices) {
            err += Failure(args.xlsx, notice);
        }
        if (!failure.empty()) {
            err += Failure(args.xlsx, failure);
            return exitFailed;
        }
        return exitDone;
    }
    out += ExportCsv(args.formulas, args.dialect);
    return exitDone;
}

// The name of an entry in the folder that equals `name` but for the case of its
// letters; empty when there is none.
std::string EntryOfAnyCase(const std::string& folder, const std::string& name) {
    // An empty folder means the current one. A folder that cannot be opened gives the same empty
    // result as one without a match, so the caller goes on with the name in capitals.
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) {
        return {};
    }
    std::string found;
    for (const dirent* entry = readdir(dir); entry != nullptr; entry = readdir(dir)) {
        // The first match is kept unless an exact one turns up, since readdir promises no order.
        // With "Umsatz.tab" and "UMSATZ.TAB" both present, a search for "UMSATZ.TAB" yields the
        // latter whichever is read first.
        if (SameIgnoringAsciiCase(entry->d_name, name) && (found.empty() || entry->d_name == name)) {
            // Copied, because the next readdir may overwrite the entry.
            found = entry->d_name;
        }
    }
    closedir(dir);
    return found;
}

// The path under which the spreadsheet finds the new sheet: the file name in
// capitals with ".TAB" where it has no extension, or the entry of that name in any
// case that is there already. False with the message when no name typed in the
// spreadsheet can reach it.
bool SheetName(const std::string& path, std::string& named, std::string& err) {
    const std::size_t slash = path.rfind('/');
    // Keeps its trailing slash, so folder + name is a path again: "daten/umsatz" splits into
    // "daten/" and "umsatz" and ends as "daten/UMSATZ.TAB". The folder's own letters keep their
    // case.
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = UpperAsciiText(path.substr(folder.size()));
    // A path ending in "/" leaves an empty name, which stays empty instead of turning into ".TAB".
    if (!name.empty() && name.find('.') == std::string::npos) {
        name += ".TAB";
    }
    if (!PromptTakesFileName(name) || name.find_first_of("\\:") != std::string::npos) {
        err += Failure(path,
                       "Name, den RINDO nicht öffnen kann (bis 8 Zeichen, ein Punkt und bis 3 Zeichen; "
                       "erlaubt: A-Z 0-9 ! # & % $ + - @ _)");
        return false;
    }
    const std::string existing = EntryOfAnyCase(folder, name);
    // Taking over the existing spelling makes the later existence check and the save meet that
    // file, instead of putting a second one beside it that differs only in case.
    named = folder + (existing.empty() ? name : existing);
    return true;
}

// Settles the target name first, then reads and converts, and saves last; each refusal before the
// save leaves the target file untouched.
int ImportCommand(const Arguments& args, std::string& err) {
    const std::string& csvPath = args.files[0];
    std::string sheetPath;
    if (!SheetName(args.files[1], sheetPath, err)) {
        return exitFailed;
    }
    // Has to test the resolved path: for a typed "umsatz" the file at risk is "UMSATZ.TAB".
    if (!args.force && PathExists(sheetPath)) {
        err += Failure(sheetPath, "Datei existiert schon (--force ersetzt sie)");
        return exitFailed;
    }
    std::vector<std::uint8_t> bytes;
    if (!PathExists(csvPath)) {
        err += Failure(csvPath, "Datei existiert nicht");
        return exitFailed;
    }
    // Asks for one byte above the limit so that the size check below can tell a file of exactly 16
    // MiB, which passes, from a longer one.
    if (!ReadHostFile(csvPath, driveC, largestCsvFile + 1, bytes)) {
        err += Failure(csvPath, "Datei kann nicht gelesen werden");
        return exitFailed;
    }
    if (bytes.size() > largestCsvFile) {
        err += Failure(csvPath, "Datei größer als 16 MiB");
        return exitFailed;
    }
    ImportRefusal refusal;
    std::vector<std::string> notices;
    // Only a view: bytes must stay alive and unchanged until ImportCsv returns.
    const std::string_view csv(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const ImportOptions options{.width = args.width, .dialect = args.dialect, .keepErrors = args.keepErrors};
    const bool imported = ImportCsv(csv, options, refusal, notices);
    // Before the test of the result, since an import can note fitted numbers and still be refused
    // later over a formula.
    for (const std::string& notice : notices) {
        err += Failure(csvPath, notice);
    }
    if (!imported) {
        std::string place = csvPath;
        if (refusal.line > 0) {
            place += ", Zeile " + std::to_string(refusal.line) + ", Feld " + std::to_string(refusal.column);
        }
        err += Failure(place, refusal.reason + "; " + sheetPath + " nicht geschrieben");
        return exitFailed;
    }
    if (!SaveSheet(sheetPath, err)) {
        return exitFailed;
    }
    // Tells the user when capitals, the added extension or an existing entry's spelling changed
    // the name. This is information on a successful run, though it goes to err.
    if (sheetPath != args.files[1]) {
        err += "tabconv: " + args.files[1] + " als " + sheetPath + " geschrieben\n";
    }
    return exitDone;
}

// Uses the path as typed for loading and saving, without the name rules import applies through
// SheetName.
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
// RunTabconv tests for export and import by name and sends any other entry to RecalcCommand, so a
// new command needs a branch there as well as a row here.
constexpr Command commands[] = {{"export", 1}, {"import", 2}, {"recalc", 1}};

}  // namespace

// Checks in a fixed order: help, version, command word, options, their fit to the command, then
// the run. Both strings are appended to, and the return value is the exit code.
int RunTabconv(std::span<const std::string_view> args, std::string& out, std::string& err) {
    // The search for help stops at the first "--", so in "import -- -h X.TAB" the "-h" stays a
    // file name. Before it, help wins over everything else, even an unknown command.
    const auto options = std::find(args.begin(), args.end(), "--");
    if (std::any_of(args.begin(), options, [](std::string_view a) { return a == "--help" || a == "-h"; })) {
        out += helpText;
        return exitDone;
    }
    // Counts only as the sole argument; with others after it, "--version" is looked up as a
    // command and refused.
    if (args.size() == 1 && args[0] == "--version") {
        out += std::string("tabconv ") + suiteVersion + "\n";
        return exitDone;
    }
    // No arguments and an unknown word both end at std::end(commands); args[0] is read only when
    // there is one.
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
    const bool exporting = command->name == "export";
    const bool importing = command->name == "import";
    const bool csvOptions = parsed.dialect.separator != 0 || parsed.dialect.decimalComma;
    // One clause per restriction: --formulas and --xlsx belong to export; --force, --width,
    // --keep-errors and --thousands to import; recalc takes no CSV options, and with the first two
    // clauses no option at all; --xlsx excludes --formulas and the CSV options. Thus "export T.TAB
    // --xlsx A.xlsx --decimal-comma" fails in the last clause.
    const bool optionsFit = (exporting || (!parsed.formulas && parsed.xlsx.empty())) &&
                            (importing || (!parsed.force && parsed.width == 0 && !parsed.keepErrors &&
                                           parsed.dialect.thousands == 0)) &&
                            (command->name != "recalc" || !csvOptions) &&
                            (parsed.xlsx.empty() || (!parsed.formulas && !csvOptions));
    // Checked after parsing, because the two options may come in either order. Without
    // --decimal-comma the decimal mark is ".", so "--thousands ." needs that option; otherwise
    // "1.250" could be 1250 or 1.25.
    if (parsed.dialect.thousands != 0 &&
        parsed.dialect.thousands == (parsed.dialect.decimalComma ? ',' : '.')) {
        err += "tabconv: --thousands braucht ein anderes Zeichen als das Dezimalzeichen\n";
        err += usageText;
        return exitUsage;
    }
    // An exact count, not a minimum; the commands' access to files[0] and files[1] depends on it.
    if (parsed.files.size() != command->files || !optionsFit) {
        err += "tabconv: falsche Argumente für " + std::string(command->name) + "\n";
        err += usageText;
        return exitUsage;
    }
    try {
        if (exporting) {
            return ExportCommand(parsed, out, err);
        }
        return importing ? ImportCommand(parsed, err) : RecalcCommand(parsed, err);
    } catch (const std::bad_alloc&) {
        // Drops a CSV that may be only partly built, so the caller does not pass it on as a
        // result. Anything the string held before the call goes too.
        out.clear();
        err += "tabconv: Unzureichender Speicher; nichts geschrieben\n";
        return exitFailed;
    }
}
