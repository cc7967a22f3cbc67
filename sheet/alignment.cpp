// Alignment of the display texts: the blanks in front for left, right or centred,
// for one cell, a column or a row.
#include <algorithm>
#include <cstring>

#include "sheet/sheet.h"

namespace {

void AlignSlot(int index) {
    Cell* cell = sheet.slots[index];
    // Empty slots and empty texts are skipped. After aligning, the kept number reading is marked
    // unknown, even when the text did not move.
    if (cell != nullptr && cell->display[0] != '\0') {
        AlignText(cell->display, std::strlen(cell->display));
        DisplayChanged(*cell);
    }
}

void RequestRedraw() {
    if (sheetViewHooks.requestRedraw != nullptr) {
        sheetViewHooks.requestRedraw();
    }
}

}  // namespace

// Works in place on the text between its outer blanks, so aligning again never adds to an earlier
// padding. The buffer needs room for the larger of cell width and trimmed text, plus the zero.
std::size_t AlignText(char* text, std::size_t length) {
    std::size_t first = 0;
    while (first < length && text[first] == ' ') {
        ++first;
    }
    std::size_t end = length;
    while (end > first && text[end - 1] == ' ') {
        --end;
    }
    const int trimmed = static_cast<int>(end - first);
    const int width = sheet.cellWidth;
    int pad = 0;
    switch (sheet.alignment) {
        case Alignment::Left:
            break;
        case Alignment::Right:
            pad = width - trimmed;
            break;
        case Alignment::Centred:
            // Each half rounds down by itself: width 10 and 3 characters give 5 - 1 = 4 blanks in
            // front.
            pad = width / 2 - trimmed / 2;
            break;
    }
    // A text wider than the cell gives a negative pad; it then starts at 0 and is not cut.
    pad = std::max(pad, 0);
    if (pad != static_cast<int>(first)) {
        // The ranges may overlap, hence memmove. The blanks come second, as they could overwrite
        // characters not yet moved.
        std::memmove(text + pad, text + first, static_cast<std::size_t>(trimmed));
        std::memset(text, ' ', static_cast<std::size_t>(pad));
    }
    text[pad + trimmed] = '\0';
    return static_cast<std::size_t>(pad + trimmed);
}

// n is a grid index for one cell, else a column or row number. Only column and row request a
// redraw.
void ApplyAlignment(int n, AlignScope scope) {
    switch (scope) {
        case AlignScope::OneCell:
            AlignSlot(n);
            return;
        case AlignScope::Column:
            for (int row = 0; row < sheetRows; ++row) {
                AlignSlot(GridIndex(n, row));
            }
            break;
        case AlignScope::Row:
            for (int column = 0; column < sheetColumns; ++column) {
                AlignSlot(GridIndex(column, n));
            }
            break;
    }
    RequestRedraw();
}
