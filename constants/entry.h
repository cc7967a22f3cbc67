// Program entry of the constants program: the answer to --help and --version, the
// check of the host's command line, the program, and its end.
#pragma once

// The whole program: returns the exit status (in host mode the number of entries
// handed over).
int ConstantsEntry(int argc, char** argv);
