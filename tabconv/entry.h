// Program entry of the sheet-file converter: the arguments in, the texts out.
#pragma once

// The whole program: returns the exit status, 1 as well when standard output could
// not be written whole.
int TabconvEntry(int argc, char** argv);
