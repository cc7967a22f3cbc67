// Build tool: turns a help text written in UTF-8 (one screen line per text line)
// into the counted-line help file the programs read: a 16-bit line count, then per
// line a 16-bit length, the code-page-437 text and a zero byte, little-endian.
//
//   make_help_file SOURCE OUTPUT MAX_LINES MAX_WIDTH
//
// The table of contents is the run of lines after the one reading "Inhalt:", up to
// the first blank line. Each entry's topic starts on the one later line that reads
// the same (blanks around either aside); an entry whose heading is missing or
// stands twice fails the build instead of sending the user to the wrong place.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"

namespace {

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

bool Fail(const std::string& message) {
    std::cerr << "make_help_file: " << message << '\n';
    return false;
}

// Reads the source into code-page-437 lines, checking what the viewer cannot show.
bool ReadSource(const char* path, std::size_t maxWidth, std::vector<std::string>& lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return Fail(std::string("cannot read ") + path);
    }
    std::string utf8;
    int number = 0;
    while (std::getline(in, utf8)) {
        ++number;
        if (!utf8.empty() && utf8.back() == '\r') {
            utf8.pop_back();
        }
        int missing = 0;
        std::string line = Utf8ToCp437(utf8, &missing);
        const std::string where = std::string(path) + ":" + std::to_string(number) + ": ";
        if (missing != 0) {
            return Fail(where + "character not in code page 437");
        }
        if (line.find('\t') != std::string::npos || line.find('\0') != std::string::npos) {
            return Fail(where + "tab or zero byte (lines are shown as they are)");
        }
        if (line.size() > maxWidth) {
            return Fail(where + "longer than " + std::to_string(maxWidth) + " columns");
        }
        lines.push_back(std::move(line));
    }
    return true;
}

constexpr std::string_view contentsHeading = "Inhalt:";

// Checks that the text has a table of contents and that each of its entries leads
// to exactly one heading further down.
bool CheckTopics(const std::vector<std::string>& lines) {
    std::size_t first = 0;
    while (first < lines.size() && Trim(lines[first]) != contentsHeading) {
        ++first;
    }
    if (first == lines.size()) {
        return Fail("no line reads \"" + std::string(contentsHeading) + "\"");
    }
    ++first;
    std::size_t end = first;
    while (end < lines.size() && !Trim(lines[end]).empty()) {
        ++end;
    }
    if (end == first) {
        return Fail("the contents have no entry");
    }
    for (std::size_t entry = first; entry < end; ++entry) {
        const auto wanted = Trim(lines[entry]);
        int found = 0;
        for (std::size_t line = end; line < lines.size(); ++line) {
            found += Trim(lines[line]) == wanted ? 1 : 0;
        }
        if (found != 1) {
            return Fail("contents line " + std::to_string(entry) + " (" + Cp437ToUtf8(wanted) + ") has " +
                        std::to_string(found) + " headings, not one");
        }
    }
    return true;
}

void PutWord(std::string& out, std::size_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

bool WriteHelpFile(const char* path, const std::vector<std::string>& lines) {
    std::string out;
    PutWord(out, lines.size());
    for (const std::string& line : lines) {
        PutWord(out, line.size());
        out += line;
        out += '\0';
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    file.close();
    return file ? true : Fail(std::string("cannot write ") + path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: make_help_file SOURCE OUTPUT MAX_LINES MAX_WIDTH\n";
        return 2;
    }
    const long maxLines = std::strtol(argv[3], nullptr, 10);
    const long maxWidth = std::strtol(argv[4], nullptr, 10);
    std::vector<std::string> lines;
    if (maxLines <= 0 || maxWidth <= 0 || !ReadSource(argv[1], static_cast<std::size_t>(maxWidth), lines)) {
        return 1;
    }
    if (lines.empty() || lines.size() > static_cast<std::size_t>(maxLines)) {
        Fail(std::to_string(lines.size()) + " lines; the program reads 1 to " + std::to_string(maxLines));
        return 1;
    }
    if (!CheckTopics(lines) || !WriteHelpFile(argv[2], lines)) {
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
