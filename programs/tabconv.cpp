// The sheet-file converter.
#include "tabconv/entry.h"

int main(int argc, char** argv) { return TabconvEntry(argc, argv); }
