// Finding files and programs. Data and help files: the current directory first,
// then the directories of PELKAN, then (when that gives nothing usable) those of
// PATH; help files also beside the running program and in the installed data folder.
// Programs to be executed: PELKAN, then PATH, never the current directory unless a
// list names it. Lists are separated by ':' as PATH is on this system.
#pragma once

#include <string>
#include <string_view>

// Full path of the file name (a plain name, no directory), or empty when no list
// leads to it. A result counts only when it is an absolute path; relative list
// entries are taken from the current directory. Never cut to any length.
std::string FindOnSearchPath(std::string_view name);

// The same search through one list (the value of a variable, may be null).
std::string FindInDirectoryList(std::string_view name, const char* list);

// Full path of an executable regular file of that name on PELKAN, else on PATH;
// empty when there is none. Blank list entries are skipped; "." or another relative
// entry names a directory below the current one and counts like any other.
std::string FindProgram(std::string_view name);

// Full path of a help file: as FindOnSearchPath, then beside the running program,
// then in the data folder "../share/<suite name>/" relative to it, where the
// installation puts the help files. Empty when none of them has it.
std::string FindHelpFile(std::string_view name);

// The directory of the running program, read from /proc/self/exe when first asked
// for (empty when that fails). Tests set it to a directory of their own.
struct ProgramLocation {
    std::string directory;
    bool known = false;  // directory holds the answer
};
extern ProgramLocation programLocation;
void ResetProgramLocation();
const std::string& ProgramDirectory();
