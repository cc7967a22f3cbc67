// Search through directory lists. A name matches a file of the same name, or else
// one whose name differs only in the case of its letters (DOS names have no case).
#include "platform/search_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/ascii.h"
#include "platform/program_info.h"

// Resolves a bare file name to a full path by trying directories in a fixed order until one holds
// an acceptable entry. Every search ends in FileInDirectory, and the Accept test passed down
// decides whether a data file or an executable is wanted. Data lookups go through
// FindInDirectoryList, which tries the current directory before the list, while FindProgram calls
// SearchList directly and so leaves that step out. Failure is an empty string throughout. The one
// state kept between calls is programLocation, filled on the first call of ProgramDirectory.
ProgramLocation programLocation;

namespace {

using Accept = bool (*)(const std::string& path);

// Anything but a directory passes, devices and pipes included. stat follows symbolic links, so a
// dangling link is refused.
bool IsFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool IsProgram(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The file in directory, by exact name or else case-blind, that accept takes; empty
// when there is none.
std::string FileInDirectory(const std::string& directory, std::string_view name, Accept accept) {
    // The exact name is tried first, so it wins over case variants and usually saves reading the
    // directory.
    const std::string exact = directory + "/" + std::string(name);
    if (accept(exact)) {
        return exact;
    }
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) {
        return {};
    }
    std::string found;
    while (const dirent* entry = readdir(dir)) {
        if (SameIgnoringAsciiCase(entry->d_name, name)) {
            const std::string candidate = directory + "/" + entry->d_name;
            // A refused candidate, such as a directory of that name, does not end the scan. Among
            // several case variants the first accepted in readdir order wins.
            if (accept(candidate)) {
                found = candidate;
                break;
            }
        }
    }
    closedir(dir);
    return found;
}

std::string CurrentDirectory() {
    std::string buffer(256, '\0');
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        // Only ERANGE means the buffer was too short. It doubles from 256 bytes, and the last
        // attempt is made with 2 MiB.
        if (errno != ERANGE || buffer.size() > (1u << 20)) {
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
    // Cuts the zero padding after the path, which would otherwise end up inside every path built
    // from it.
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

bool Blank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

bool Usable(const std::string& path) { return !path.empty() && path.front() == '/'; }

// The list's directories in order; blank entries are skipped, relative ones are
// taken from the current directory cwd.
std::string SearchList(std::string_view name, const char* list, const std::string& cwd, Accept accept) {
    std::string_view rest = list != nullptr ? list : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view entry = rest.substr(0, colon);
        // With cwd "/home", the list "data::/usr/bin" gives "/home/data", skips the empty entry,
        // then gives "/usr/bin".
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        if (Blank(entry)) {
            continue;
        }
        std::string directory(entry);
        if (directory.front() != '/') {
            // Without a known current directory a relative entry cannot be made absolute, so it is
            // passed over.
            if (cwd.empty()) {
                continue;
            }
            directory = cwd + "/" + directory;
        }
        std::string found = FileInDirectory(directory, name, accept);
        if (!found.empty()) {
            return found;
        }
    }
    return {};
}

// A slash would let the name lead out of the directory being searched.
bool PlainName(std::string_view name) { return !name.empty() && name.find('/') == std::string_view::npos; }

}  // namespace

std::string FindInDirectoryList(std::string_view name, const char* list) {
    if (!PlainName(name)) {
        return {};
    }
    // The current directory comes first; an empty list entry, which stands for it,
    // is then skipped as already searched.
    const std::string cwd = CurrentDirectory();
    if (!cwd.empty()) {
        std::string found = FileInDirectory(cwd, name, IsFile);
        if (!found.empty()) {
            return found;
        }
    }
    return SearchList(name, list, cwd, IsFile);
}

std::string FindOnSearchPath(std::string_view name) {
    std::string found = FindInDirectoryList(name, std::getenv("PELKAN"));
    if (Usable(found)) {
        return found;
    }
    found = FindInDirectoryList(name, std::getenv("PATH"));
    return Usable(found) ? found : std::string{};
}

std::string FindProgram(std::string_view name) {
    if (!PlainName(name)) {
        return {};
    }
    const std::string cwd = CurrentDirectory();
    for (const char* variable : {"PELKAN", "PATH"}) {
        std::string found = SearchList(name, std::getenv(variable), cwd, IsProgram);
        if (Usable(found)) {
            return found;
        }
    }
    return {};
}

const std::string& ProgramDirectory() {
    if (!programLocation.known) {
        // Set before the lookup, so a failed readlink is remembered as an empty directory and not
        // tried again.
        programLocation.known = true;
        char path[PATH_MAX];
        // readlink writes no terminating zero; the string is built from the returned length.
        const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
        const std::string self = n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
        const std::size_t slash = self.rfind('/');
        programLocation.directory = slash == std::string::npos ? std::string() : self.substr(0, slash);
    }
    return programLocation.directory;
}

void ResetProgramLocation() { programLocation = ProgramLocation{}; }

std::string FindHelpFile(std::string_view name) {
    std::string found = FindOnSearchPath(name);
    const std::string& own = ProgramDirectory();
    if (!found.empty() || !PlainName(name) || own.empty()) {
        return found;
    }
    // For a program in "/opt/x/bin" these are "/opt/x/bin" and "/opt/x/bin/../share/" plus
    // suiteName.
    for (const std::string& directory : {own, own + "/../share/" + std::string(suiteName)}) {
        found = FileInDirectory(directory, name, IsFile);
        if (!found.empty()) {
            return found;
        }
    }
    return {};
}
