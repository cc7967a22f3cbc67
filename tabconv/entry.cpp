// Program entry of the sheet-file converter: the arguments in, the texts out.
#include "tabconv/entry.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tabconv/tabconv.h"

int TabconvEntry(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    std::string out;
    std::string err;
    int status = RunTabconv(args, out, err);
    // A full disk or a closed pipe must not pass for a finished export.
    const bool written = std::fwrite(out.data(), 1, out.size(), stdout) == out.size();
    if (std::fflush(stdout) != 0 || !written) {
        err += "tabconv: Ausgabe nicht geschrieben: " + std::string(std::strerror(errno)) + "\n";
        status = 1;
    }
    std::fwrite(err.data(), 1, err.size(), stderr);
    return status;
}
