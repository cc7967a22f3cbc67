// A cell's record and the storage of its texts.
#include "sheet/cell_record.h"

#include <cstring>
#include <new>

#include "platform/allocation.h"

Cell* NewCell(CellKind kind, const char* formula) {
    void* record = TryAllocate(sizeof(Cell));
    if (record == nullptr) {
        return nullptr;
    }
    // The record is constructed inside a raw block, which is why ReleaseCell calls the destructor
    // itself before giving the block back.
    Cell* cell = new (record) Cell{};
    cell->kind = kind;
    if (kind == CellKind::Formula) {
        // A null formula is stored as an empty text, so a formula cell still gets its own block.
        const std::size_t length = formula == nullptr ? 0 : strnlen(formula, cellInputLength);
        cell->formula = static_cast<char*>(TryAllocate(length + 1));
        if (cell->formula == nullptr) {
            ReleaseCell(cell);
            return nullptr;
        }
        CopyText(cell->formula, formula, length);
        cell->formulaLength = static_cast<std::uint8_t>(length);
    }
    cell->display = static_cast<char*>(TryAllocate(displayBlockSize));
    if (cell->display == nullptr) {
        ReleaseCell(cell);
        return nullptr;
    }
    cell->display[0] = '\0';
    return cell;
}

// The texts go first because their pointers live in the record. The cell must not be null, and the
// caller clears the slot and adjusts the formula count.
void ReleaseCell(Cell* cell) {
    ReleaseBlock(cell->display);
    ReleaseBlock(cell->formula);
    cell->~Cell();
    ReleaseBlock(cell);
}

void ReleaseAllCells() {
    for (Cell*& slot : sheet.slots) {
        if (slot != nullptr) {
            ReleaseCell(slot);
            slot = nullptr;
        }
    }
}

// The target needs room for limit + 1 characters and must not overlap the source, which needs no
// zero within the limit.
void CopyText(char* target, const char* source, std::size_t limit) {
    const std::size_t length = source == nullptr ? 0 : strnlen(source, limit);
    if (length > 0) {
        std::memcpy(target, source, length);
    }
    target[length] = '\0';
}
