// Sheets to CSV and CSV to sheets over the sheet model and the formula engine:
// the export's fields, and the import's plan of cells, its checks and its entry of
// formulas. The sheet's texts are code page 437, the CSV's UTF-8.
#include "sheet_csv.h"

#include <algorithm>
#include <vector>

#include "cp437.h"
#include "csv.h"
#include "evaluator.h"
#include "formula_check.h"
#include "recalc.h"
#include "sheet.h"

namespace {

constexpr int smallestChosenWidth = 10;
constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr char textMark = '\'';
constexpr char formulaMark = '=';

// ---- Cells and texts --------------------------------------------------------

std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string ErrorMessage(int error) {
    const std::string text = Cp437ToUtf8(ErrorText(error));
    return text.empty() ? "Fehler " + std::to_string(error) : text;
}

// The value a typed number gets: its text evaluated with the sheet's number format.
// Returns 0 with the display text, a returned error number (the text is then no
// number) or a raised one as its negative.
int EvaluateNumber(std::string_view text, std::string& display) {
    NumberText result;
    try {
        if (const int error = EvaluateFormula(text, result); error != 0) {
            return error;
        }
    } catch (const FormulaAbort& abort) {
        return -abort.number;
    }
    display.assign(result.View());
    return 0;
}

// Stores a cell as the typed entry path does: numbers fitted and every text cut to
// the cell width, then aligned. Results as StoreCell's: 1 stored, 0 out of memory,
// storeNumberTooWide when a number has no text of the cell width.
int StoreText(int index, std::string_view display, const std::string& formula, CellKind kind) {
    char buffer[numberTextCapacity] = {};
    display.copy(buffer, std::min<std::size_t>(display.size(), cellInputLength));
    return StoreCell(index, buffer, formula.c_str(), kind);
}

// ---- Export -----------------------------------------------------------------

// Whether an import would take the text for anything but this text.
bool NeedsTextMark(std::string_view text) {
    return text.empty() || text.front() == textMark || text.front() == formulaMark || IsNumericText(text) != 0;
}

std::string ExportField(const Cell& cell, bool formulas) {
    const std::string_view display = TrimBlanks(cell.display);
    if (formulas && cell.kind == CellKind::Formula) {
        return formulaMark + Cp437ToUtf8(cell.formula);
    }
    if (formulas && cell.kind == CellKind::Text && NeedsTextMark(display)) {
        return textMark + Cp437ToUtf8(display);
    }
    return Cp437ToUtf8(display);
}

// ---- Import -----------------------------------------------------------------

// A cell the import will store: its grid slot, kind and text (the display text of
// a text or value cell, the formula of a formula cell, code page 437).
struct PlannedCell {
    int index = 0;
    CellKind kind = CellKind::Text;
    std::string text;
    const CsvField* field = nullptr;  // where it stands in the CSV
};

bool Refuse(ImportRefusal& refusal, const CsvField& field, std::string reason) {
    refusal = {field.line, field.column, std::move(reason)};
    return false;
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

// The field's text in code page 437, each line break a blank. False when it holds
// a character the code page lacks (or no UTF-8, or a zero byte).
bool FieldText(std::string_view utf8, std::string& cp437) {
    std::string oneLine;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // A cell holds one line: line breaks and tabs become blanks.
        const bool blank = utf8[i] == '\r' || utf8[i] == '\n' || utf8[i] == '\t';
        oneLine += blank ? ' ' : utf8[i];
        if (utf8.compare(i, 2, "\r\n") == 0) {
            ++i;
        }
    }
    int missing = 0;
    cp437 = Utf8ToCp437(oneLine, &missing);
    return missing == 0 && cp437.find('\0') == std::string::npos;
}

// Decides the kind of one non-empty field (its text with blanks around it) and
// checks it. `limit` is the longest text allowed. A formula keeps its blanks as
// typed; a text loses them to the alignment.
bool PlanField(const CsvField& field, std::string_view whole, int limit, PlannedCell& cell, ImportRefusal& refusal) {
    const std::string_view text = TrimBlanks(whole);
    std::string_view content = text;
    if (text.front() == textMark) {
        content = TrimBlanks(text.substr(1));
    } else if (text.front() == formulaMark) {
        cell.kind = CellKind::Formula;
        content = whole.substr(whole.find(formulaMark) + 1);
    }
    if (content.size() > static_cast<std::size_t>(cellInputLength)) {
        return Refuse(refusal, field, "Feld länger als " + std::to_string(cellInputLength) + " Zeichen");
    }
    cell.text = content;
    if (cell.kind == CellKind::Formula) {
        if (TrimBlanks(content).empty()) {
            return Refuse(refusal, field, "Formel ohne Text");
        }
        if (const int error = CheckFormulaText(content); error != 0) {
            return Refuse(refusal, field, "Formel abgelehnt: " + ErrorMessage(error));
        }
        return true;
    }
    if (text.front() != textMark && IsNumericText(content) != 0) {
        const int result = EvaluateNumber(content, cell.text);
        if (result < 0) {
            return Refuse(refusal, field, "Zahl abgelehnt: " + ErrorMessage(-result));
        }
        if (result == 0) {
            cell.kind = CellKind::Value;
            return true;
        }
        cell.text = content;
    }
    if (content.size() > static_cast<std::size_t>(limit)) {
        return Refuse(refusal, field, "Text länger als die Zellbreite " + std::to_string(limit));
    }
    return true;
}

// Plans the cells of every record; empty fields are left out. A field that holds
// something beyond the grid is refused.
bool PlanCells(const std::vector<CsvRecord>& records, int limit, std::vector<PlannedCell>& cells,
               ImportRefusal& refusal) {
    for (std::size_t row = 0; row < records.size(); ++row) {
        for (const CsvField& field : records[row]) {
            std::string text;
            if (!FieldText(field.text, text)) {
                return Refuse(refusal, field, "Zeichen, das Codepage 437 nicht hat (oder kein UTF-8)");
            }
            if (TrimBlanks(text).empty()) {
                continue;
            }
            const int column = field.column - 1;
            if (row >= static_cast<std::size_t>(sheetRows)) {
                return Refuse(refusal, field, "mehr als " + std::to_string(sheetRows) + " Reihen");
            }
            if (column >= sheetColumns) {
                return Refuse(refusal, field, "mehr als " + std::to_string(sheetColumns) + " Spalten");
            }
            PlannedCell& cell = cells.emplace_back();
            cell.index = GridIndex(column, static_cast<int>(row));
            cell.field = &field;
            if (!PlanField(field, text, limit, cell, refusal)) {
                return false;
            }
        }
    }
    return true;
}

int ChosenWidth(const std::vector<PlannedCell>& cells) {
    std::size_t longest = smallestChosenWidth;
    for (const PlannedCell& cell : cells) {
        if (cell.kind == CellKind::Text) {
            longest = std::max(longest, cell.text.size());
        }
    }
    return static_cast<int>(std::min<std::size_t>(longest, maxCellWidth));
}

// The entry of each formula cell in grid order: its evaluation with the cells as
// they stand becomes its display text; one that fails stays blank (and one whose
// number has no text of the width is left to the recalculation's fill).
void EnterFormulas() {
    for (int index = 0; index < cellCount; ++index) {
        const Cell* cell = CellAt(index);
        if (cell == nullptr || cell->kind != CellKind::Formula) {
            continue;
        }
        const std::string formula = cell->formula;
        std::string work = formula;
        std::string display;
        if (SubstituteReferences(work) >= 0 && EvaluateNumber(work, display) == 0) {
            StoreText(index, display, formula, CellKind::Formula);
        }
    }
}

}  // namespace

std::string ExportCsv(bool formulas) {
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
            fields[static_cast<std::size_t>(column)] = cell == nullptr ? std::string() : ExportField(*cell, formulas);
        }
        AppendCsvRecord(out, fields);
    }
    return out;
}

bool ImportCsv(std::string_view csv, int width, ImportRefusal& refusal) {
    ResetSheet();
    if (csv.starts_with(utf8ByteOrderMark)) {
        csv.remove_prefix(utf8ByteOrderMark.size());
    }
    std::vector<CsvRecord> records;
    CsvFault fault;
    if (!ReadCsv(csv, records, fault)) {
        refusal = {fault.line, fault.column, std::string(CsvProblemText(fault.problem))};
        return false;
    }
    std::vector<PlannedCell> cells;
    if (!PlanCells(records, width != 0 ? width : maxCellWidth, cells, refusal)) {
        return false;
    }
    sheet.cellWidth = static_cast<std::uint8_t>(width != 0 ? width : ChosenWidth(cells));
    for (const PlannedCell& cell : cells) {
        const bool formula = cell.kind == CellKind::Formula;
        const int stored = StoreText(cell.index, formula ? std::string_view() : cell.text,
                                     formula ? cell.text : std::string(), cell.kind);
        if (stored == storeNumberTooWide) {
            return Refuse(refusal, *cell.field, Cp437ToUtf8(numberTooWideText));
        }
        if (stored == 0) {
            return Refuse(refusal, *cell.field, "Unzureichender Speicher");
        }
    }
    EnterFormulas();
    RecalculateCells();
    return true;
}
