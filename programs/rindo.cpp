// The spreadsheet, started by the host with "/c" or "/t".
#include "entry.h"

int main(int argc, char** argv) { return SheetEntry(argc, argv); }
