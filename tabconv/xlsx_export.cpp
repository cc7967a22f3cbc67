// The workbook is built by libxlsxwriter in a temporary file of its own, then read
// back and put in place by the safe save, so that a failure leaves any old file of
// that name whole. The library is opened by the first export.
#include "tabconv/xlsx_export.h"

#include <dlfcn.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "sheet/sheet.h"
#include "tabconv/formula_translation.h"

namespace {

// Turns the global sheet into an .xlsx file and reports success as an empty string, failure as a
// German message. ExportXlsx first gets the function table from Xlsx, then BuildWorkbook walks the
// cell indices in ascending order and WriteCell emits each existing cell as a number, formula or
// string. The finished bytes reach the target path only after the workbook was closed and read
// back without error. Notices are collected during the walk, so `notices` can hold entries even
// when a later step fails.
constexpr auto worksheetName = "Tabelle1";
// 64 MiB (67,108,864 bytes), handed to ReadHostFile as the limit when the finished workbook is
// read back.
constexpr std::size_t largestWorkbook = 64u << 20;

// The functions of libxlsxwriter the export calls, looked up when the first export
// opens the library (see CMakeLists.txt).
struct XlsxLibrary {
    // decltype only inspects the header's declarations, so the pointers get exact signatures
    // without the program needing the library at link time.
    decltype(&workbook_new) workbookNew = nullptr;
    decltype(&workbook_add_worksheet) addWorksheet = nullptr;
    decltype(&workbook_add_format) addFormat = nullptr;
    decltype(&workbook_close) close = nullptr;
    decltype(&format_set_align) setAlign = nullptr;
    decltype(&worksheet_set_column) setColumn = nullptr;
    decltype(&worksheet_write_number) writeNumber = nullptr;
    decltype(&worksheet_write_formula_num) writeFormulaNumber = nullptr;
    decltype(&worksheet_write_formula_str) writeFormulaText = nullptr;
    decltype(&worksheet_write_string) writeString = nullptr;
};

template <typename Function>
bool Bind(void* handle, const char* name, Function& function) {
    // The address is copied bytewise because C++ does not guarantee a cast from an object pointer
    // to a function pointer; the assertion keeps the sizes equal. A missing symbol leaves
    // `function` null and returns false.
    void* const symbol = dlsym(handle, name);
    static_assert(sizeof function == sizeof symbol);
    std::memcpy(&function, &symbol, sizeof function);
    return symbol != nullptr;
}

// Stops at the first missing name and leaves the members after it null, so the table may be used
// only after a true result. A new member of XlsxLibrary needs its own Bind here, otherwise it
// stays null and calling it crashes.
bool BindAll(void* handle, XlsxLibrary& library) {
    return Bind(handle, "workbook_new", library.workbookNew) &&
           Bind(handle, "workbook_add_worksheet", library.addWorksheet) &&
           Bind(handle, "workbook_add_format", library.addFormat) &&
           Bind(handle, "workbook_close", library.close) &&
           Bind(handle, "format_set_align", library.setAlign) &&
           Bind(handle, "worksheet_set_column", library.setColumn) &&
           Bind(handle, "worksheet_write_number", library.writeNumber) &&
           Bind(handle, "worksheet_write_formula_num", library.writeFormulaNumber) &&
           Bind(handle, "worksheet_write_formula_str", library.writeFormulaText) &&
           Bind(handle, "worksheet_write_string", library.writeString);
}

// The library, opened on first use and kept open; nullptr when it cannot be
// opened or lacks a function.
const XlsxLibrary* Xlsx() {
    // The initialiser runs once per process and its result is kept, a failure included: after one
    // nullptr, later exports fail the same way without another attempt.
    static const XlsxLibrary* const opened = []() -> const XlsxLibrary* {
        static XlsxLibrary library;
        // RTLD_NOW resolves the library's own undefined functions here, so a broken dependency
        // shows as a failed open and not in the middle of an export.
        void* const handle = dlopen(XLSXWRITER_SONAME, RTLD_NOW | RTLD_LOCAL);
        return handle != nullptr && BindAll(handle, library) ? &library : nullptr;
    }();
    return opened;
}

// The shown number of a cell; false when it shows none.
bool ShownNumber(const Cell& cell, double& value) {
    // The number is taken from the display text, so it has the precision the sheet shows: "3.14"
    // gives 3.14. from_chars skips no leading blanks, hence the trimming, and it ignores the
    // locale. On false, `value` is left as it was.
    const std::string shown = TrimmedText(cell.display);
    return !shown.empty() &&
           std::from_chars(shown.data(), shown.data() + shown.size(), value).ec == std::errc();
}

std::uint8_t AlignmentOf(Alignment alignment) {
    switch (alignment) {
        case Alignment::Right:
            return LXW_ALIGN_RIGHT;
        case Alignment::Centred:
            return LXW_ALIGN_CENTER;
        case Alignment::Left:
            // Left shares the final return, which also catches a value outside the enumeration.
            break;
    }
    return LXW_ALIGN_LEFT;
}

// Notices of one formula cell: where the other programs compute another value, and
// the formulas it names that are computed after it here.
void NoteFormula(int index, const TranslatedFormula& translated, std::vector<std::string>& notices) {
    const CellRef ref = RefOfIndex(index);
    const std::string name = CellName(ref.column, ref.row);
    if (!translated.notice.empty()) {
        notices.push_back(name + ": " + translated.notice);
    }
    std::vector<int> listed;
    for (const int named : translated.named) {
        // Only formulas with a higher index count, as the existing order of calculation makes them
        // late; the cell itself and earlier cells do not. If the formula at index 5 names 9, 9 and
        // 3, and 9 is a formula, one notice results: `listed` suppresses the second 9.
        if (named > index && KindAt(named) == CellKind::Formula &&
            std::find(listed.begin(), listed.end(), named) == listed.end()) {
            const CellRef later = RefOfIndex(named);
            notices.push_back(name + " nennt " + CellName(later.column, later.row) +
                              ", das erst danach berechnet wird");
            listed.push_back(named);
        }
    }
}

lxw_error WriteCell(const XlsxLibrary& xlsx, lxw_worksheet* worksheet, int index, lxw_format* format,
                    std::vector<std::string>& notices) {
    // The index must belong to an existing cell; BuildWorkbook checks CellAt for null before
    // calling.
    const Cell& cell = *CellAt(index);
    const CellRef ref = RefOfIndex(index);
    const auto row = static_cast<lxw_row_t>(ref.row);
    const auto column = static_cast<lxw_col_t>(ref.column);
    double value = 0;
    const bool number = ShownNumber(cell, value);
    switch (cell.kind) {
        case CellKind::Value:
            if (number) {
                return xlsx.writeNumber(worksheet, row, column, value, format);
            }
            // A value cell whose display is no number falls through to the string output below the
            // switch.
            break;
        case CellKind::Formula: {
            const TranslatedFormula translated = TranslateFormula(index);
            NoteFormula(index, translated, notices);
            if (translated.text.empty()) {
                // Untranslatable: the shown value alone, a number where it is one.
                if (number) {
                    return xlsx.writeNumber(worksheet, row, column, value, format);
                }
                break;
            }
            // The shown number is stored as the formula's result, so a reader that does not
            // recalculate still has a value. Without a number the cell remains a formula and goes
            // through the text variant.
            if (number) {
                return xlsx.writeFormulaNumber(worksheet, row, column, translated.text.c_str(), format,
                                               value);
            }
            return xlsx.writeFormulaText(worksheet, row, column, translated.text.c_str(), format, "");
        }
        case CellKind::Text:
        case CellKind::Empty:
            break;
    }
    // libxlsxwriter expects UTF-8, while the display text is in code page 437. Text cells arrive
    // here whatever they look like, so a text "1990" stays a string. A blank display writes
    // nothing and counts as success.
    const std::string text = Cp437ToUtf8(TrimmedText(cell.display));
    return text.empty() ? LXW_NO_ERROR : xlsx.writeString(worksheet, row, column, text.c_str(), format);
}

// Builds the workbook in the file; false when libxlsxwriter reports a fault.
bool BuildWorkbook(const XlsxLibrary& xlsx, const std::string& file, std::vector<std::string>& notices) {
    lxw_workbook* workbook = xlsx.workbookNew(file.c_str());
    if (workbook == nullptr) {
        return false;
    }
    lxw_worksheet* worksheet = xlsx.addWorksheet(workbook, worksheetName);
    lxw_format* format = xlsx.addFormat(workbook);
    // From here on a failure only clears `written`; an early return would skip the close at the
    // end and leak the workbook.
    bool written = worksheet != nullptr && format != nullptr;
    if (written) {
        xlsx.setAlign(format, AlignmentOf(sheet.alignment));
        // An empty sheet still formats column 0. Five used columns give 0 to 4; without the
        // minimum of 1, zero used columns would give -1, which wraps to a huge unsigned column.
        const auto last = static_cast<lxw_col_t>(std::max<int>(sheet.usedColumns, 1) - 1);
        written = xlsx.setColumn(worksheet, 0, last, sheet.cellWidth, format) == LXW_NO_ERROR;
    }
    for (int index = 0; written && index < cellCount; ++index) {
        if (CellAt(index) != nullptr) {
            written = WriteCell(xlsx, worksheet, index, format, notices) == LXW_NO_ERROR;
        }
    }
    // The close stands left of && so that it runs even after a failed write: it writes out the
    // file and frees the workbook with its sheets and formats.
    return xlsx.close(workbook) == LXW_NO_ERROR && written;
}

}  // namespace

std::string ExportXlsx(const std::string& path, std::vector<std::string>& notices) {
    const XlsxLibrary* const xlsx = Xlsx();
    if (xlsx == nullptr) {
        return std::string("Bibliothek ") + XLSXWRITER_SONAME +
               " nicht ladbar; keine Arbeitsmappe geschrieben";
    }
    // mkstemp replaces the six X in place, so the string must be modifiable; afterwards it holds
    // the real name.
    std::string temporary = (std::filesystem::temp_directory_path() / "tabconv-XXXXXX").string();
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        return "keine temporäre Datei für die Arbeitsmappe";
    }
    // Only the reserved name is needed, since libxlsxwriter opens the file itself by its path.
    close(descriptor);
    const bool built = BuildWorkbook(*xlsx, temporary, notices);
    std::vector<std::uint8_t> bytes;
    const bool read = built && ReadHostFile(temporary, driveC, largestWorkbook, bytes);
    // Removed before the result is examined, so a failed build or read leaves no temporary file
    // behind either.
    unlink(temporary.c_str());
    if (!read) {
        return "Arbeitsmappe kann nicht erstellt werden";
    }
    if (!SaveHostFile(path, driveC, bytes)) {
        return "Datei kann nicht geschrieben werden";
    }
    return {};
}
