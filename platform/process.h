// Replacing the running program by another, with the terminal given back first.
#pragma once

#include <string>
#include <vector>

// Restores the terminal and replaces this program by the one at path with the
// argument list as given (args[0] included), never through a shell. Returns only
// when that fails: -1, with the terminal taken back and errno telling why.
int ReplaceProgram(const std::string& path, const std::vector<std::string>& args);
