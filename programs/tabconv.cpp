// Program entry of the sheet-file converter: the arguments in, the texts out.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tabconv.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    std::string out;
    std::string err;
    const int status = RunTabconv(args, out, err);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fwrite(err.data(), 1, err.size(), stderr);
    return status;
}
