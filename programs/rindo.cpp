// The spreadsheet, started by the host with "/c" or "/t".
#include "spreadsheet/entry.h"

int main(int argc, char** argv) { return SheetEntry(argc, argv); }
