// The constants program, started by the host with "mv" and its settings.
#include "constants/entry.h"

int main(int argc, char** argv) { return ConstantsEntry(argc, argv); }
