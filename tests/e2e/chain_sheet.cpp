// Writes the chain sheet of the measurements (126 x 126 cells, 15875 formulas) to
// the sheet file named on the command line, for the end-to-end tests.
#include "bench/chain_sheet.h"

#include <cstdio>

#include "sheet_file/sheet_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: chain_sheet FILE\n", stderr);
        return 1;
    }
    FillChainSheet();
    return WriteSheetFile(argv[1], 0, cellCount - 1) == SheetFileResult::Done ? 0 : 1;
}
