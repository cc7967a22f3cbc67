// Search through directory lists. A name matches a file of the same name, or else
// one whose name differs only in the case of its letters (DOS names have no case).
#include "search_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

bool IsFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The file in directory, by exact name or else case-blind; empty when absent.
std::string FileInDirectory(const std::string& directory, std::string_view name) {
    const std::string exact = directory + "/" + std::string(name);
    if (IsFile(exact)) {
        return exact;
    }
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) {
        return {};
    }
    std::string found;
    while (const dirent* entry = readdir(dir)) {
        if (SameIgnoringCase(entry->d_name, name)) {
            const std::string candidate = directory + "/" + entry->d_name;
            if (IsFile(candidate)) {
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
        if (errno != ERANGE || buffer.size() > (1u << 20)) {
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

bool Blank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

bool Usable(const std::string& path) { return !path.empty() && path.front() == '/'; }

}  // namespace

std::string FindInDirectoryList(std::string_view name, const char* list) {
    const std::string cwd = CurrentDirectory();
    if (name.empty() || name.find('/') != std::string_view::npos) {
        return {};
    }
    if (!cwd.empty()) {
        std::string found = FileInDirectory(cwd, name);
        if (!found.empty()) {
            return found;
        }
    }
    std::string_view rest = list != nullptr ? list : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view entry = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        if (Blank(entry)) {
            continue;  // an empty entry means the current directory, already searched
        }
        std::string directory(entry);
        if (directory.front() != '/') {
            if (cwd.empty()) {
                continue;
            }
            directory = cwd + "/" + directory;
        }
        std::string found = FileInDirectory(directory, name);
        if (!found.empty()) {
            return found;
        }
    }
    return {};
}

std::string FindOnSearchPath(std::string_view name) {
    std::string found = FindInDirectoryList(name, std::getenv("PELKAN"));
    if (Usable(found)) {
        return found;
    }
    found = FindInDirectoryList(name, std::getenv("PATH"));
    return Usable(found) ? found : std::string{};
}
