// The command-line converter of sheet files: the used block of a sheet as CSV,
// CSV into a new sheet file, and one recalculation of a sheet file. Files are host
// paths.
#pragma once

#include <span>
#include <string>
#include <string_view>

// The whole program over its arguments (without the program name): what it prints
// is appended to `out` (standard output) and `err` (the error output). Returns the
// exit status: 0 done, 1 refused or failed, 2 wrong arguments.
int RunTabconv(std::span<const std::string_view> args, std::string& out, std::string& err);
