// Stands in for the host in end-to-end tests: writes its arguments, argv[0]
// included, one per line to the file named by RECORD_ARGS_FILE.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const char* path = std::getenv("RECORD_ARGS_FILE");
    std::FILE* out = std::fopen(path != nullptr ? path : "args.txt", "w");
    if (out == nullptr) {
        return 1;
    }
    for (int i = 0; i < argc; ++i) {
        std::fprintf(out, "%s\n", argv[i]);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
