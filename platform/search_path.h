// Finding a program or help file: the current directory first, then the
// directories of PELKAN, then (when that gives nothing usable) those of PATH.
// Lists are separated by ':' as PATH is on this system.
#pragma once

#include <string>
#include <string_view>

// Full path of the file name (a plain name, no directory), or empty when no list
// leads to it. A result counts only when it is an absolute path; relative list
// entries are taken from the current directory. Never cut to any length.
std::string FindOnSearchPath(std::string_view name);

// The same search through one list (the value of a variable, may be null).
std::string FindInDirectoryList(std::string_view name, const char* list);
