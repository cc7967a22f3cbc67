// The suite's name and version, and the answer to "--help", "-h" and "--version" on
// the command line of each program.
#pragma once

#include <string_view>

// The name of the installed data folder ("share/<suite name>") and the version, both
// from the build.
extern const char suiteName[];
extern const char suiteVersion[];

// When the first argument is "--help" or "-h", writes usage (UTF-8) to standard
// output; when it is "--version", writes "<program> <version>". Returns true when it
// answered (the program then ends with status 0), false for every other argument.
bool AnswerInfoRequest(int argc, const char* const* argv, std::string_view program, std::string_view usage);
