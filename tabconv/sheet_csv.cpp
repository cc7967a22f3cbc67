// Sheets to CSV and CSV to sheets over the sheet model and the formula engine:
// the export's fields, and the import's checks of the fields, the cells they give and
// the values of its formulas. The sheet's texts are code page 437, the CSV's UTF-8.
#include "tabconv/sheet_csv.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <new>
#include <vector>

#include "formula/evaluator.h"
#include "formula/formula_check.h"
#include "formula/messages.h"
#include "platform/ascii.h"
#include "platform/cp437.h"
#include "platform/results.h"
#include "sheet/sheet.h"
#include "tabconv/csv.h"
#include "tabconv/formula_values.h"

namespace {

constexpr int smallestChosenWidth = 10;
constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr char textMark = '\'';
constexpr char formulaMark = '=';
// Leading characters by which another program takes a text for a formula.
constexpr std::string_view runMarks = "=+-@";

// ---- Cells and texts --------------------------------------------------------

std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Stores a cell as the typed entry path does: numbers fitted and every text cut to
// the cell width, then aligned. Results as StoreCell's: 1 stored, 0 out of memory,
// storeNumberTooWide when a number has no text of the cell width.
int StoreText(int index, std::string_view display, const std::string& formula, CellKind kind) {
    char buffer[numberTextCapacity] = {};
    display.copy(buffer, std::min<std::size_t>(display.size(), cellInputLength));
    return StoreCell(index, buffer, formula.c_str(), kind);
}

// Digits from pos; with a thousands mark, groups of three after a first group of one
// to three digits are taken too (the marks left out of `digits`).
std::size_t ReadDigits(std::string_view text, std::size_t pos, char thousands, std::string& digits) {
    const std::size_t start = pos;
    while (pos < text.size() && IsDigit(text[pos])) {
        digits += text[pos++];
    }
    if (thousands == 0 || pos == start || pos - start > 3) {
        return pos;
    }
    while (pos + 3 < text.size() && text[pos] == thousands && IsDigit(text[pos + 1]) &&
           IsDigit(text[pos + 2]) && IsDigit(text[pos + 3]) &&
           (pos + 4 >= text.size() || !IsDigit(text[pos + 4]))) {
        digits.append(text.substr(pos + 1, 3));
        pos += 4;
    }
    return pos;
}

// ---- Export -----------------------------------------------------------------

// The display text with the dialect's decimal mark.
std::string NumberField(std::string_view display, const CsvDialect& dialect) {
    std::string text = Cp437ToUtf8(display);
    if (dialect.decimalComma) {
        std::replace(text.begin(), text.end(), '.', ',');
    }
    return text;
}

bool IsNumberUnder(std::string_view text, const CsvDialect& dialect) {
    std::string number;
    return ReadNumberLiteral(text, dialect, number);
}

// Whether the value export marks a text: one another program would run.
bool RunsElsewhere(std::string_view text, const CsvDialect& dialect) {
    return !text.empty() && runMarks.find(text.front()) != std::string_view::npos &&
           !IsNumberUnder(text, dialect);
}

// Whether an import would take the text for anything but this text.
bool NeedsTextMark(std::string_view text, const CsvDialect& dialect) {
    return text.empty() || text.front() == textMark || RunsElsewhere(text, dialect) ||
           IsNumberUnder(text, dialect) || IsNumericText(text);
}

std::string ExportField(const Cell& cell, bool formulas, const CsvDialect& dialect) {
    const std::string_view display = TrimBlanks(cell.display);
    if (formulas && cell.kind == CellKind::Formula) {
        return formulaMark + Cp437ToUtf8(cell.formula);
    }
    if (cell.kind != CellKind::Text) {
        return NumberField(display, dialect);
    }
    if (formulas ? NeedsTextMark(display, dialect) : RunsElsewhere(display, dialect)) {
        return textMark + Cp437ToUtf8(display);
    }
    return Cp437ToUtf8(display);
}

// ---- Import: the cells of the fields ----------------------------------------

// The cell a non-empty field gives: its kind, the field's content (its text
// without the text mark and the blanks around it; a formula's text as typed) and
// the text stored (the display text of a text or value cell, the formula of a
// formula cell). Texts are code page 437.
struct FieldCell {
    CellKind kind = CellKind::Text;
    std::string_view content;
    std::string_view text;  // the content, or a value cell's number
};

// The texts of the fields that became code page 437 otherwise than byte for byte,
// where they stay.
using Cp437Texts = std::deque<std::string>;

bool Refuse(ImportRefusal& refusal, const CsvField& field, std::string reason) {
    refusal = {field.line, field.column, std::move(reason)};
    return false;
}

std::string Place(const CsvField& field) {
    return "Zeile " + std::to_string(field.line) + ", Feld " + std::to_string(field.column);
}

std::string_view CsvProblemText(CsvProblem problem) {
    switch (problem) {
        case CsvProblem::None:
            break;
        case CsvProblem::QuoteInField:
            return "Anführungszeichen in einem Feld ohne Anführungszeichen";
        case CsvProblem::TextAfterQuote:
            return "Zeichen nach dem schließenden Anführungszeichen";
        case CsvProblem::OpenQuote:
            return "Anführungszeichen nicht geschlossen";
    }
    return {};
}

// The field's text in code page 437, each line break and tab a blank; `same` when
// it is the field's text itself (printable ASCII). A non-empty result names why the
// field has none: the character the code page lacks, no
// UTF-8, a zero byte.
std::string FieldText(std::string_view utf8, std::string& cp437, bool& same) {
    // Printable ASCII is the same in both: taken as one piece.
    const auto plain = [](char c) { return c >= 0x20 && c < 0x7F; };
    const auto firstOther = std::find_if_not(utf8.begin(), utf8.end(), plain);
    const auto prefix = static_cast<std::size_t>(firstOther - utf8.begin());
    if (prefix == utf8.size()) {
        same = true;
        return {};
    }
    same = false;
    cp437.assign(utf8.substr(0, prefix));
    for (std::size_t pos = prefix; pos < utf8.size();) {
        const std::size_t start = pos;
        if (plain(utf8[pos])) {
            cp437 += utf8[pos++];
            continue;
        }
        if (utf8[pos] == '\r' && pos + 1 < utf8.size() && utf8[pos + 1] == '\n') {
            pos += 2;
            cp437 += ' ';
            continue;
        }
        const char32_t cp = DecodeUtf8(utf8, pos);
        if (cp == '\r' || cp == '\n' || cp == '\t') {
            cp437 += ' ';
        } else if (cp == 0) {
            return "Nullbyte im Feld";
        } else if (cp == 0xFFFD && utf8.substr(start, pos - start) != "\xEF\xBF\xBD") {
            return "kein UTF-8";
        } else if (const int byte = UnicodeToCp437(cp); byte > 0) {
            cp437 += static_cast<char>(byte);
        } else {
            return "Zeichen „" + std::string(utf8.substr(start, pos - start)) +
                   "“, das Codepage 437 nicht hat";
        }
    }
    return {};
}

// The cell name of the formula language and of the CSV for messages: B3.
std::string NameOf(int index) {
    const CellRef ref = RefOfIndex(index);
    return CellName(ref.column, ref.row);
}

// What a formula holds that the formula language lacks: absolute references, a
// range, a function of another name. Empty when none of these.
std::string ForeignParts(std::string_view formula) {
    const std::string text = Cp437ToUtf8(formula);
    if (text.find('$') != std::string::npos) {
        return "absolute Bezüge ($) gibt es in der Formelsprache nicht";
    }
    if (const std::size_t colon = text.find(':'); colon != std::string::npos) {
        constexpr std::string_view name = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        const std::size_t first = text.find_last_not_of(name, colon == 0 ? 0 : colon - 1);
        const std::size_t last = text.find_first_not_of(name, colon + 1);
        const std::size_t from = first == std::string::npos || colon == 0 ? 0 : first + 1;
        return "Bereiche (" + text.substr(from, std::min(last, text.size()) - from) +
               ") gibt es in der Formelsprache nicht";
    }
    for (std::size_t i = 0; i < text.size();) {
        const auto letter = [&](std::size_t at) { return at < text.size() && IsAsciiLetter(text[at]); };
        if (!letter(i)) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (letter(end)) {
            ++end;
        }
        const std::string word = UpperAsciiText(text.substr(i, end - i));
        const bool known = std::any_of(functionNames.begin(), functionNames.end(),
                                       [&](const FunctionName& f) { return f.name == word; });
        if (end < text.size() && text[end] == '(' && !known && word != "PI") {
            return "die Funktion " + word + " gibt es in der Formelsprache nicht";
        }
        i = end;
    }
    return {};
}

// The cell of one non-empty field (its text with blanks around it); a value
// cell's text is its number, written into `number`. A formula keeps its blanks as
// typed; a text loses them to the alignment.
FieldCell CellOfField(std::string_view whole, const CsvDialect& dialect, std::string& number) {
    const std::string_view text = TrimBlanks(whole);
    FieldCell cell;
    cell.content = text;
    if (text.front() == textMark) {
        cell.content = TrimBlanks(text.substr(1));
    } else if (text.front() == formulaMark) {
        cell.kind = CellKind::Formula;
        cell.content = whole.substr(whole.find(formulaMark) + 1);
    } else if (ReadNumberLiteral(text, dialect, number)) {
        cell.kind = CellKind::Value;
        cell.text = number;
        return cell;
    }
    cell.text = cell.content;
    return cell;
}

// Checks the cell of a field; `limit` is the longest text allowed.
bool CheckCell(const FieldCell& cell, const CsvField& field, int limit, ImportRefusal& refusal) {
    if (cell.content.size() > static_cast<std::size_t>(cellInputLength)) {
        return Refuse(refusal, field, "Feld länger als " + std::to_string(cellInputLength) + " Zeichen");
    }
    switch (cell.kind) {
        case CellKind::Formula:
            if (TrimBlanks(cell.content).empty()) {
                return Refuse(refusal, field, "Formel ohne Text");
            }
            if (const int error = CheckFormulaText(cell.content); error != ErrorNumber::None) {
                const std::string foreign = ForeignParts(cell.content);
                return Refuse(refusal, field,
                              "Formel abgelehnt: " + (foreign.empty() ? ErrorMessage(error) : foreign));
            }
            return true;
        case CellKind::Value: {
            std::string display;
            if (const int result = EvaluateNumber(cell.text, display); result != ErrorNumber::None) {
                return Refuse(refusal, field, "Zahl abgelehnt: " + ErrorMessage(std::abs(result)));
            }
            return true;
        }
        case CellKind::Text:
        case CellKind::Empty:
            break;
    }
    if (cell.content.size() > static_cast<std::size_t>(limit)) {
        return Refuse(refusal, field, "Text länger als die Zellbreite " + std::to_string(limit));
    }
    return true;
}

std::string BeyondText(const CsvBeyond& beyond) {
    if (beyond.records > sheetRows) {
        return "mehr als " + std::to_string(sheetRows) + " Reihen (" + std::to_string(beyond.records) + ")";
    }
    return "mehr als " + std::to_string(sheetColumns) + " Spalten (" + std::to_string(beyond.fields) + ")";
}

// Checks the cell of every non-empty field, after turning the fields' texts into
// code page 437 in their place; `longestText` becomes the length of the longest
// text of a text cell.
bool CheckCells(std::vector<CsvRecord>& records, int limit, const CsvDialect& dialect, Cp437Texts& texts,
                std::size_t& longestText, ImportRefusal& refusal) {
    std::string converted;
    std::string number;
    for (CsvRecord& record : records) {
        for (CsvField& field : record) {
            bool same = false;
            if (const std::string fault = FieldText(field.text, converted, same); !fault.empty()) {
                return Refuse(refusal, field, fault);
            }
            if (!same) {
                field.text = texts.emplace_back(converted);
            }
            if (TrimBlanks(field.text).empty()) {
                continue;
            }
            const FieldCell cell = CellOfField(field.text, dialect, number);
            if (!CheckCell(cell, field, limit, refusal)) {
                return false;
            }
            if (cell.kind == CellKind::Text) {
                longestText = std::max(longestText, cell.text.size());
            }
        }
    }
    return true;
}

// The import's notice for a value cell whose literal was stored otherwise.
void NoteFittedNumber(int index, const FieldCell& cell, const CsvField& field,
                      std::vector<std::string>& notices) {
    const std::string stored = Cp437ToUtf8(TrimBlanks(CellAt(index)->display));
    if (stored != cell.text) {
        notices.push_back(Place(field) + ": Zahl " + Cp437ToUtf8(cell.content) + " als " + stored +
                          " gespeichert (Zellbreite " + std::to_string(sheet.cellWidth) + ")");
    }
}

// Stores the cell of every non-empty field, checked before, row by row.
bool StoreCells(const std::vector<CsvRecord>& records, const CsvDialect& dialect, ImportRefusal& refusal,
                std::vector<std::string>& notices) {
    std::string number;
    for (std::size_t row = 0; row < records.size(); ++row) {
        for (const CsvField& field : records[row]) {
            if (TrimBlanks(field.text).empty()) {
                continue;
            }
            const FieldCell cell = CellOfField(field.text, dialect, number);
            const int index = GridIndex(field.column - 1, static_cast<int>(row));
            const bool formula = cell.kind == CellKind::Formula;
            const int stored = StoreText(index, formula ? std::string_view() : cell.text,
                                         formula ? std::string(cell.text) : std::string(), cell.kind);
            if (stored == storeNumberTooWide) {
                return Refuse(refusal, field, Cp437ToUtf8(numberTooWideText));
            }
            if (stored == Completion::NotDone) {
                return Refuse(refusal, field, "Unzureichender Speicher");
            }
            if (cell.kind == CellKind::Value) {
                NoteFittedNumber(index, cell, field, notices);
            }
        }
    }
    return true;
}

bool ReadRecords(std::string_view csv, const ImportOptions& options, CsvTable& table,
                 ImportRefusal& refusal) {
    CsvDialect dialect = options.dialect;
    if (dialect.separator == 0) {
        const CsvSeparatorGuess guess = GuessSeparator(csv, dialect.decimalComma);
        if (guess.unsure) {
            const auto name = [](char c) {
                return c == '\t' ? std::string("Tab") : "'" + std::string(1, c) + "'";
            };
            refusal = {0, 0,
                       "Trennzeichen unklar: " + name(guess.first) + " oder " + name(guess.second) +
                           "? --separator wählen"};
            return false;
        }
        dialect.separator = guess.separator;
    }
    CsvFault fault;
    CsvBeyond beyond;
    const CsvReading reading{
        .separator = dialect.separator, .keptRecords = sheetRows, .keptFields = sheetColumns};
    if (!ReadCsv(csv, reading, table, fault, beyond)) {
        refusal = {fault.line, fault.column, std::string(CsvProblemText(fault.problem))};
        return false;
    }
    if (beyond.line != 0) {
        refusal = {beyond.line, beyond.column, BeyondText(beyond)};
        return false;
    }
    return true;
}

}  // namespace

bool ReadNumberLiteral(std::string_view field, const CsvDialect& dialect, std::string& number) {
    const std::string_view text = TrimBlanks(field);
    const char decimal = dialect.decimalComma ? ',' : '.';
    number.clear();
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        if (text[pos] == '-') {
            number += '-';
        }
        ++pos;
    }
    std::string digits;
    pos = ReadDigits(text, pos, dialect.thousands, digits);
    const bool whole = !digits.empty();
    number += digits;
    if (pos < text.size() && text[pos] == decimal) {
        digits.clear();
        ++pos;
        while (pos < text.size() && IsDigit(text[pos])) {
            digits += text[pos++];
        }
        if (!whole && digits.empty()) {
            return false;
        }
        if (!digits.empty()) {
            number += (whole ? "." : "0.") + digits;
        }
    } else if (!whole) {
        return false;
    }
    if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e')) {
        std::size_t end = pos + 1;
        if (end < text.size() && (text[end] == '+' || text[end] == '-')) {
            ++end;
        }
        const std::size_t start = end;
        while (end < text.size() && IsDigit(text[end])) {
            ++end;
        }
        if (end == start) {
            return false;
        }
        number += 'E';
        number.append(text.substr(pos + 1, end - pos - 1));
        pos = end;
    }
    return pos == text.size();
}

std::string ExportCsv(bool formulas, const CsvDialect& dialect) {
    // With a decimal comma the fields are separated by ";" unless another one is named.
    const char separator = dialect.separator != 0 ? dialect.separator : dialect.decimalComma ? ';' : ',';
    int columns = 0;
    int rows = 0;
    for (int index = 0; index < cellCount; ++index) {
        if (CellAt(index) != nullptr) {
            const CellRef ref = RefOfIndex(index);
            columns = std::max(columns, ref.column + 1);
            rows = std::max(rows, ref.row + 1);
        }
    }
    std::string out;
    std::vector<std::string> fields(static_cast<std::size_t>(columns));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const Cell* cell = CellAt(GridIndex(column, row));
            fields[static_cast<std::size_t>(column)] =
                cell == nullptr ? std::string() : ExportField(*cell, formulas, dialect);
        }
        AppendCsvRecord(out, fields, separator);
    }
    return out;
}

bool ImportCsv(std::string_view csv, const ImportOptions& options, ImportRefusal& refusal,
               std::vector<std::string>& notices) {
    ResetSheet();
    if (csv.starts_with(utf8ByteOrderMark)) {
        csv.remove_prefix(utf8ByteOrderMark.size());
    }
    CsvTable table;
    if (!ReadRecords(csv, options, table, refusal)) {
        return false;
    }
    Cp437Texts texts;
    std::size_t longestText = smallestChosenWidth;
    if (!CheckCells(table.records, options.width != 0 ? options.width : maxCellWidth, options.dialect, texts,
                    longestText, refusal)) {
        return false;
    }
    sheet.cellWidth = static_cast<std::uint8_t>(
        options.width != 0 ? options.width : std::min<std::size_t>(longestText, maxCellWidth));
    if (!StoreCells(table.records, options.dialect, refusal, notices)) {
        return false;
    }
    std::vector<FormulaWithoutValue> failed = SettleFormulas();
    // In the order of the file: row by row.
    std::sort(failed.begin(), failed.end(), [](const FormulaWithoutValue& a, const FormulaWithoutValue& b) {
        const CellRef x = RefOfIndex(a.index);
        const CellRef y = RefOfIndex(b.index);
        return x.row != y.row ? x.row < y.row : x.column < y.column;
    });
    std::string number;
    for (const auto& [index, why] : failed) {
        const CellRef ref = RefOfIndex(index);
        // Every field of a record is kept, so a record's n-th field is its cell in column n.
        const CsvField& field =
            table.records[static_cast<std::size_t>(ref.row)][static_cast<std::size_t>(ref.column)];
        const std::string formula = "=" + Cp437ToUtf8(CellOfField(field.text, options.dialect, number).text);
        if (!options.keepErrors) {
            return Refuse(refusal, field, "Formel " + formula + " ohne Wert: " + why);
        }
        notices.push_back(Place(field) + " (" + NameOf(index) + "): Formel " + formula +
                          " ohne Wert: " + why + "; leer gespeichert");
    }
    return true;
}
