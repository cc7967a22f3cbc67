// The cell store: putting cells into slots and taking them out, emptying the whole
// sheet (and its reset to the start-up state), the reading of a display text as a
// number kept with it, and the compiled form behind a formula.
#include <cstring>

#include "platform/allocation.h"
#include "platform/results.h"
#include "sheet/cell_record.h"
#include "sheet/extents.h"
#include "sheet/sheet.h"

namespace {

// Puts a new cell into an empty slot; the formula count follows.
void PlaceCell(int index, Cell* cell) {
    sheet.slots[index] = cell;
    if (cell->kind == CellKind::Formula) {
        ++sheet.formulaCount;
    }
}

}  // namespace

void ResetSheet() {
    ReleaseAllCells();
    sheet.usedColumns = 0;
    sheet.usedRows = 0;
    sheet.formulaCount = 0;
    sheet.modified = 0;
    sheet.partialLoad = 0;
    sheet.path = unnamedSheetName;
    sheet.name = unnamedSheetName;
    sheet.cellWidth = 10;
    sheet.alignment = Alignment::Left;
    sheet.inputMode = InputMode::Auto;
    sheet.calcMode = CalcMode::Automatic;
    sheet.angleMode = AngleMode::Degree;
    sheet.numberFormat = NumberFormat{};
    sheet.layout = ScreenLayout{};
}

void ClearSheet() {
    for (int column = 0; column < sheet.usedColumns; ++column) {
        for (int row = 0; row < sheet.usedRows; ++row) {
            FreeCell(GridIndex(column, row));
        }
    }
    // A cell outside the extents would otherwise outlive the sheet it belonged to.
    ReleaseAllCells();
    sheet.usedColumns = 0;
    sheet.usedRows = 0;
    sheet.formulaCount = 0;
    if (sheetViewHooks.clearView != nullptr) {
        sheetViewHooks.clearView();
    }
}

int StoreCell(int index, char* display, const char* formula, CellKind kind) {
    // Fitted first: a number without a text of the width leaves the slot as it was.
    if (kind != CellKind::Text && FitNumberText(display, sheet.cellWidth) == Completion::NotDone) {
        return storeNumberTooWide;
    }
    // The slot stored is the cursor's, so the extents grow from it.
    GrowExtents(RefOfIndex(index));
    FreeCell(index);
    Cell* cell = NewCell(kind, formula);
    if (cell == nullptr) {
        return Completion::NotDone;
    }
    if (std::strlen(display) > sheet.cellWidth) {
        display[sheet.cellWidth] = '\0';
    }
    CopyText(cell->display, display, sheet.cellWidth);
    PlaceCell(index, cell);
    ApplyAlignment(index, AlignScope::OneCell);
    sheet.modified = 1;
    return Completion::Done;
}

int CreateCell(int index, CellKind kind, const char* display, const char* formula) {
    FreeCell(index);
    Cell* cell = NewCell(kind, formula);
    if (cell == nullptr) {
        return Completion::NotDone;
    }
    CopyText(cell->display, display, cellInputLength);
    PlaceCell(index, cell);
    return Completion::Done;
}

void FreeCell(int index) {
    Cell* cell = sheet.slots[index];
    if (cell != nullptr) {
        if (cell->kind == CellKind::Formula) {
            --sheet.formulaCount;
        }
        ReleaseCell(cell);
        sheet.slots[index] = nullptr;
    }
    sheet.modified = 1;
}

void DeleteCell(int index) {
    FreeCell(index);
    ShrinkExtents();
}

void DisplayChanged(Cell& cell) { cell.reading = DisplayReading::Unknown; }

bool ReadDisplayValue(Cell& cell, double& value) {
    const bool plain = IsPlainNumber(cell.display);
    cell.reading = plain ? DisplayReading::Plain : DisplayReading::Other;
    if (!plain) {
        return false;
    }
    value = LeadingValue(cell.display);
    std::memcpy(cell.display + displayValueOffset, &value, sizeof value);
    cell.displayLength = static_cast<std::uint8_t>(std::strlen(cell.display));
    return true;
}

void DisplayWrittenFromValue(Cell& cell, double value, std::size_t length) {
    std::memcpy(cell.display + displayValueOffset, &value, sizeof value);
    cell.displayLength = static_cast<std::uint8_t>(length);
    cell.reading = DisplayReading::Written;
}

void ForgetWrittenValues() {
    for (Cell* cell : sheet.slots) {
        if (cell != nullptr && cell->reading == DisplayReading::Written) {
            cell->reading = DisplayReading::Plain;
        }
    }
}

int AttachCompiledFormula(Cell& cell, std::span<const std::uint8_t> compiled) {
    if (cell.kind != CellKind::Formula || cell.formula == nullptr) {
        return Completion::NotDone;
    }
    const std::size_t textSize = cell.formulaLength + 1u;
    char* block = static_cast<char*>(TryAllocate(textSize + compiled.size()));
    if (block == nullptr) {
        return Completion::NotDone;
    }
    std::memcpy(block, cell.formula, textSize);
    if (!compiled.empty()) {
        std::memcpy(block + textSize, compiled.data(), compiled.size());
    }
    ReleaseBlock(cell.formula);
    cell.formula = block;
    cell.compiled = true;
    return Completion::Done;
}
