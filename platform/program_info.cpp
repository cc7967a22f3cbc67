// The suite's name and version, given by the build, and the answer to the
// information requests on the command line.
#include "platform/program_info.h"

#include <cstdio>
#include <string>

#ifndef SUITE_NAME
#error "the build defines SUITE_NAME and SUITE_VERSION"
#endif

const char suiteName[] = SUITE_NAME;
const char suiteVersion[] = SUITE_VERSION;

bool AnswerInfoRequest(int argc, const char* const* argv, std::string_view program, std::string_view usage) {
    if (argc < 2) {
        return false;
    }
    const std::string_view first = argv[1];
    std::string text;
    if (first == "--help" || first == "-h") {
        text = usage;
    } else if (first == "--version") {
        text = std::string(program) + " " + suiteVersion + "\n";
    } else {
        return false;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return true;
}
