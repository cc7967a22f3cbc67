// The sheet model and cell store: one grid of 126 x 126 cell slots, the cells in
// them, the used extents and counters, and the sheet-wide settings. Sheet columns
// and rows are 0-based; the grid index runs column by column: column x 126 + row.
// All texts are code page 437.
//
// Where the model is defined: sheet.cpp the one sheet and the slot look-up;
// cell_store.cpp storing, creating and freeing cells, clearing and resetting the
// sheet, the display readings and the compiled form; cell_record.cpp a cell's
// record and its storage (cell_record.h, for the model's files only); extents.cpp
// the used extents (extents.h, ditto); number_text.cpp reading, testing and
// fitting number texts; alignment.cpp the alignment of display texts;
// cell_names.cpp column and cell names; number_pattern.cpp the number format's
// output patterns; settings.cpp the stepping of settings and their tags;
// text_edit.cpp one character out or in.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/cp437.h"

inline constexpr int sheetColumns = 126;
inline constexpr int sheetRows = 126;
inline constexpr int cellCount = sheetColumns * sheetRows;  // 15876 slots

inline constexpr int minCellWidth = 3;
inline constexpr int maxCellWidth = 71;
inline constexpr int cellInputLength = 76;  // longest typed entry and longest display text
// Storage of every display text: the widest column, and the 76 characters a cell
// put in whole (CreateCell) may hold, plus the terminating zero.
inline constexpr int displayCapacity = cellInputLength + 1;
// Room a buffer handed to FitNumberText must have unless its caller says otherwise.
inline constexpr std::size_t numberTextCapacity = cellInputLength + 1;

enum class CellKind : std::uint8_t {
    Text = 0,
    Value = 1,
    Formula = 2,
    Empty = 3,  // reported for an empty slot, never stored in a cell
};

enum class InputMode : std::int16_t { Text = 0, Calc = 1, Auto = 2 };
enum class CalcMode : std::int16_t { Manual = 0, Automatic = 1 };
enum class AngleMode : std::int16_t { Radian = 0, Degree = 1, Grad = 2 };
enum class Alignment : std::int16_t { Left = 0, Right = 1, Centred = 2 };

// Scope of ApplyAlignment.
enum class AlignScope : int { OneCell = 0, Column = 1, Row = 2 };

// What a cell's display text reads as where a formula names the cell: not yet
// looked at, a plain number (blanks around an optional minus and digits with an
// optional point and decimals), or anything else, which only the text of the
// calculation can decide. Written is a plain number that the recalculation wrote
// from exactly the number it reads as, under the display settings of the
// recalculation that wrote it (ShowsWrittenValue).
enum class DisplayReading : std::uint8_t { Unknown = 0, Plain = 1, Other = 2, Written = 3 };

struct Cell {
    CellKind kind = CellKind::Text;
    DisplayReading reading = DisplayReading::Unknown;  // back to Unknown by DisplayChanged
    std::uint8_t displayLength = 0;                    // with reading Plain: the display text's length
    std::uint8_t formulaLength = 0;                    // formula cells: the formula's length
    bool compiled = false;                             // formula cells: a compiled form follows the formula
    // Owned, displayCapacity bytes, zero-terminated; with reading Plain the number
    // it reads as is kept behind that room (PlainDisplayValue).
    char* display = nullptr;
    // Owned, formula cells only: the entry as typed, its zero, then its compiled form
    // once AttachCompiledFormula has put one there.
    char* formula = nullptr;
};

// How computed numbers are written; 26 bytes, the block the sheet file stores.
struct NumberFormat {
    std::int16_t intDigits = 8;      // 1-10
    std::int16_t fixedDecimals = 8;  // 0-10
    std::int16_t expDecimals = 8;    // 0-10
    char fixedPattern[10] = "%.8lf";
    char expPattern[10] = "%.8E";
};
static_assert(sizeof(NumberFormat) == 26);
static_assert(std::is_standard_layout_v<NumberFormat>);

// The two output patterns of a number format: "%." + decimals + the type. The
// sheet file reader accepts only patterns of this shape.
inline constexpr std::string_view fixedPatternType = "lf";
inline constexpr std::string_view expPatternType = "E";
inline constexpr int maxPatternDecimals = 10;
inline constexpr int maxIntDigits = 10;
inline constexpr std::size_t numberPatternSize = sizeof(NumberFormat::fixedPattern);

// Writes "%." + decimals with two digits + type into the pattern field (zero-filled);
// decimals outside 0-10 (never reached by the menu) give "%.8" + type and become 8.
void BuildNumberPattern(char (&pattern)[numberPatternSize], std::int16_t& decimals, std::string_view type);
// True for a pattern of the built shape: "%." + one or two digits (0-10) + type,
// zero-terminated within the field.
bool IsNumberPattern(const char (&pattern)[numberPatternSize], std::string_view type);

// Positions of the sheet window and the lines below it: 1-based screen columns and
// rows of the 80 x 25 screen.
struct ScreenLayout {
    std::uint8_t frameLeft = 4;  // user-settable: left 4-60, top 2-15, right 5-79,
    std::uint8_t frameTop = 2;   // bottom 5-22, left < right, top < bottom
    std::uint8_t frameRight = 79;
    std::uint8_t frameBottom = 22;
    // The help viewer's window: the start-up frame, which no setting changes.
    std::uint8_t helpLeft = 4;
    std::uint8_t helpTop = 2;
    std::uint8_t helpRight = 79;
    std::uint8_t helpBottom = 22;
    // Cell area: frameLeft + 2, frameTop + 1, frameRight - 2, frameBottom - 1.
    std::uint8_t areaLeft = 6;
    std::uint8_t areaTop = 3;
    std::uint8_t areaRight = 77;
    std::uint8_t areaBottom = 21;
    std::uint8_t headerRow = 1;        // column names: frameTop - 1, at least 1
    std::uint8_t rowNumberColumn = 1;  // three-digit row numbers: frameLeft - 3, at least 1
    std::uint8_t inputRow = 23;        // frameBottom + 1; input line spans areaLeft-areaRight
    // Bottom area: message line on row 24, menu bar on row 25.
    std::uint8_t bottomLeft = 2;
    std::uint8_t bottomTop = 23;
    std::uint8_t bottomRight = 78;
    std::uint8_t bottomBottom = 25;
};

// The name of a sheet that was never saved or loaded: its path and name at start-up
// and after "Tabneu".
inline constexpr std::string_view unnamedSheetName = "KEINNAME.TAB";

// A cell position, both 0-based.
struct CellRef {
    std::int16_t column = 0;
    std::int16_t row = 0;
};

struct Sheet {
    std::int16_t columns = sheetColumns;
    std::int16_t rows = sheetRows;
    // By grid index; nullptr is an empty slot. Without an initialiser: the one
    // sheet has static storage, so the slots start zero without the start-up
    // writing (and so making resident) all 124 KiB of them.
    Cell* slots[cellCount];
    std::int16_t usedColumns = 0;   // columns up to and including the last one holding a cell
    std::int16_t usedRows = 0;      // rows up to and including the last one holding a cell
    std::int16_t formulaCount = 0;  // number of Formula cells
    std::int16_t modified = 0;      // 1 after any change of a cell; cleared by save or load
    // 1 while the sheet may hold less than the file of its name (a load that did not
    // read the whole file): a save over that file asks first.
    std::int16_t partialLoad = 0;
    std::string path{unnamedSheetName};  // full path of the sheet file, upper case
    std::string name{unnamedSheetName};  // file name and extension only (at most 12)
    std::uint8_t cellWidth = 10;         // characters per grid column, 3-71
    Alignment alignment = Alignment::Left;
    InputMode inputMode = InputMode::Auto;
    CalcMode calcMode = CalcMode::Automatic;
    AngleMode angleMode = AngleMode::Degree;
    NumberFormat numberFormat;
    ScreenLayout layout;
};

// The one sheet. The colours of the sheet screen are kept by the colour module.
extern Sheet sheet;

// Releases every cell and restores the start-up state of all fields (start-up,
// tests). Leaves the view hooks alone.
void ResetSheet();

// What the sheet model needs from the sheet window, which the navigation installs.
// Unset hooks do nothing.
struct SheetViewHooks {
    void (*requestRedraw)() = nullptr;  // mark the window for a full redraw
    // After ClearSheet: cursor and top-left cell to A0, window redrawn empty.
    void (*clearView)() = nullptr;
    // Between the columns of a long pass (recalculation, sheet-file load and save):
    // acts on a pending break (the toolkit's PollBreak).
    void (*pollBreak)() = nullptr;
};
extern SheetViewHooks sheetViewHooks;

// Calls sheetViewHooks.pollBreak when it is set.
inline void PollSheetBreak() {
    if (sheetViewHooks.pollBreak != nullptr) {
        sheetViewHooks.pollBreak();
    }
}

// Grid index arithmetic.
constexpr int GridIndex(int column, int row) { return column * sheetRows + row; }
constexpr int GridIndex(CellRef ref) { return GridIndex(ref.column, ref.row); }
constexpr CellRef RefOfIndex(int index) {
    return {static_cast<std::int16_t>(index / sheetRows), static_cast<std::int16_t>(index % sheetRows)};
}

// "A " ... "Z ", "AA" ... "DV": always two characters.
std::string ColumnName(int column);
// Column name without its trailing blank, then the row: C14, AB0.
std::string CellName(int column, int row);

// The cell in the slot, or nullptr for an empty slot or an index outside the grid.
Cell* CellAt(int index);
// The slot's kind, Empty for an empty slot.
CellKind KindAt(int index);
// The grid index of the last used cell: the used column furthest right, the used
// row furthest down. Negative while the sheet is empty.
int LastUsedIndex();

// StoreCell's result when a number has no text of the cell width (FitNumberText NotDone),
// and what the user is told then.
inline constexpr int storeNumberTooWide = -1;
inline constexpr auto numberTooWideText = "Zahl paßt nicht in die Zellbreite!"_cp437;

// Replaces the slot's content by a new cell of the given kind: the entry path of a
// typed cell. `display` is the caller's buffer (at least numberTextCapacity bytes);
// for kinds other than Text it is fitted to the cell width, and it is cut to the
// width. `formula` is used for Formula cells only. The extents grow to cover the
// slot. Returns Completion::Done stored, Completion::NotDone out of memory (the
// slot is empty then), or
// storeNumberTooWide when the number does not fit the width (nothing changed).
int StoreCell(int index, char* display, const char* formula, CellKind kind);

// Puts a cell with exactly these texts into the slot (display cut to 76 characters):
// the path of loading and copying, with no fitting, alignment or extents. The
// previous content is freed first. Returns Completion::Done stored,
// Completion::NotDone out of memory (slot empty).
int CreateCell(int index, CellKind kind, const char* display, const char* formula);

// To be called after a cell's display text was written in place.
void DisplayChanged(Cell& cell);

// Where a display text's block keeps the number the text reads as: behind its room.
inline constexpr std::size_t displayValueOffset =
    (displayCapacity + alignof(double) - 1) / alignof(double) * alignof(double);

// Reads the display text the first time PlainDisplayValue asks (see there).
bool ReadDisplayValue(Cell& cell, double& value);

// Whether the display text reads as a plain number; then value is that number (as
// LeadingValue reads it) and cell.displayLength the text's length. The answer is
// kept with the text until DisplayChanged.
inline bool PlainDisplayValue(Cell& cell, double& value) {
    if (cell.reading == DisplayReading::Plain || cell.reading == DisplayReading::Written) {
        std::memcpy(&value, cell.display + displayValueOffset, sizeof value);
        return true;
    }
    return cell.reading == DisplayReading::Unknown && ReadDisplayValue(cell, value);
}

// Records that the display text, of this length, was just written from value and
// reads as exactly it (a plain number).
void DisplayWrittenFromValue(Cell& cell, double value, std::size_t length);
// Whether the cell's display text was written from exactly this value (bit for
// bit) and no one changed the text since.
inline bool ShowsWrittenValue(const Cell& cell, double value) {
    if (cell.reading != DisplayReading::Written) {
        return false;
    }
    double shown = 0;
    std::memcpy(&shown, cell.display + displayValueOffset, sizeof shown);
    return std::memcmp(&shown, &value, sizeof value) == 0;
}
// Turns every Written reading into Plain: after the display settings changed,
// formatting a value may give another text.
void ForgetWrittenValues();

// The compiled form kept behind a formula cell's text (see compiled_formula.h), or
// nullptr when none was attached yet and for other cells.
inline const std::uint8_t* CompiledFormulaOf(const Cell& cell) {
    if (cell.kind != CellKind::Formula || !cell.compiled) {
        return nullptr;
    }
    return reinterpret_cast<const std::uint8_t*>(cell.formula + cell.formulaLength + 1);
}
// Keeps the compiled form behind the formula's text, for as long as the cell lives
// (a changed formula is a new cell). Completion::Done attached, Completion::NotDone
// out of memory (nothing changed).
int AttachCompiledFormula(Cell& cell, std::span<const std::uint8_t> compiled);

// Releases the slot's cell if any (a Formula cell lowers formulaCount); the slot is
// empty and modified is 1 afterwards. Extents are not changed.
void FreeCell(int index);

// FreeCell, then shrinks the extents to the cells that remain (rows first).
void DeleteCell(int index);

// Frees every cell, extents and formulaCount 0, and lets the sheet window return
// to A0 through sheetViewHooks.clearView.
void ClearSheet();

// Rewrites a number text in place so that it fits `width` characters, dropping
// decimals rather than digits, or turning to the exponent form (1.235E+012), and
// where even that is too long to the shortest exponent form (1.2E12, 3E6, -4E-5).
// The buffer holds `capacity` bytes. Returns Completion::Done when the text fits
// the width; Completion::NotDone when the number has no text of that width that
// reads as it (the text is then left as it was, but for leading blanks and zeros). Every typed entry,
// recalculated result and re-fitted cell goes through here.
int FitNumberText(char* text, int width, std::size_t capacity = numberTextCapacity);

// Trims the blanks around a display text of the given length and puts the
// alignment's blanks in front, for the sheet's alignment and cell width. Returns
// the new length; the buffer needs room for the width and the zero.
std::size_t AlignText(char* text, std::size_t length);
// What a formula cell shows when its result has no text of the cell width: the
// cell filled with "*". It is not numeric, so formulas naming the cell report it.
inline constexpr char noNumberMark = '*';
void FillNoNumber(char* text, int width);
// True for a formula cell that shows that fill.
bool IsNoNumberFill(const Cell& cell);

// Re-aligns the display texts of the cell with index n, of the cells of column n
// or of the cells of row n, with the sheet's alignment and cell width.
void ApplyAlignment(int n, AlignScope scope);

// The number at the start of a text (leading blanks skipped, the longest number
// there), 0 when there is none; beyond the double range an infinity of its sign.
double LeadingValue(const char* text);

// Blanks, an optional minus, digits with an optional point and decimals, blanks:
// the display texts a formula reads as their number without looking further.
bool IsPlainNumber(const char* text);

// The loose number test: 12.5, " 3", 1E+5 and -7 pass; +.5, abc, E5, 1,5 do not.
// Returns 1 or 0.
int IsNumericText(std::string_view text);

// Steps a setting by one in direction '+' or '-', wrapping from past the maximum
// to the minimum and back; any other direction leaves it. The 16-bit form compares
// signed, the 8-bit form unsigned.
void CycleValue(std::int16_t& setting, char direction, int maximum, int minimum);
void CycleValue(std::uint8_t& setting, char direction, int maximum, int minimum);
// The 16-bit mode settings (angleMode, inputMode, ...) cycle through their numbers.
template <typename Mode>
requires std::is_enum_v<Mode> && std::same_as<std::underlying_type_t<Mode>, std::int16_t>
void CycleValue(Mode& setting, char direction, int maximum, int minimum) {
    auto value = static_cast<std::int16_t>(setting);
    CycleValue(value, direction, maximum, minimum);
    setting = static_cast<Mode>(value);
}

// In-place text edits on a zero-terminated buffer; both return the new length. The
// insert needs room for one more character; a position past the end appends.
int DeleteCharAt(char* text, int position);
int InsertCharAt(char* text, int position, char ch);

// Tags and indicators of the settings and kinds as the sheet window shows them.
std::string_view InputModeTag(InputMode mode);  // "[TEXT]", "[CALC]", "[AUTO]"
std::string_view CalcModeTag(CalcMode mode);    // "[MANUFORM]", "[AUTOFORM]"
std::string_view AngleModeTag(AngleMode mode);  // "[RADIAN]", "[DEGREE]", "[NEUDEG]"
std::string_view KindIndicator(CellKind kind);  // "TEXT", "WERT", "FORMEL", "LEER"
