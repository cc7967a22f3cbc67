// Column and cell names: "A " ... "DV", A0 ... DV125.
#include "sheet/sheet.h"

std::string ColumnName(int column) {
    std::string name(2, ' ');
    if (column < 26) {
        name[0] = static_cast<char>('A' + column);
    } else {
        // Column 26 gives 1 - 1 = 0 and remainder 0, "AA"; column 125 gives 4 - 1 = 3 and
        // remainder 21, "DV".
        name[0] = static_cast<char>('A' + column / 26 - 1);
        name[1] = static_cast<char>('A' + column % 26);
    }
    return name;
}

std::string CellName(int column, int row) {
    std::string name = ColumnName(column);
    // Single-letter names carry a padding blank, which would otherwise split "A0".
    if (name.back() == ' ') {
        name.pop_back();
    }
    return name + std::to_string(row);
}
