// The process the memory benchmark measures. "sheet_memory_probe FILE" loads the
// sheet file and recalculates it once (so that its formulas hold their compiled
// forms), then saves it three times under its name, and prints its own peak
// resident memory in kilobytes after the recalculation and after the saves. With "--run
// PROGRAM ARGS..." it runs the program and prints the child's peak instead (this
// process stays small, so the child's figure is the program's own).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "sheet/sheet.h"
#include "sheet_file/sheet_file.h"
#include "sheet_view/recalc.h"

namespace {

long PeakKilobytes(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

int RunPeer(char** argv) {
    const pid_t pid = fork();
    if (pid == 0) {
        // The peer's own messages would mix with the figures.
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        execvp(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return 1;
    }
    std::printf("%ld\n", PeakKilobytes(RUSAGE_CHILDREN));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--run") == 0) {
        return RunPeer(argv + 2);
    }
    if (argc != 2 || ReadSheetFile(argv[1]) != SheetFileResult::Done) {
        return 1;
    }
    Recalculate();
    const long loaded = PeakKilobytes(RUSAGE_SELF);
    const int last = LastUsedIndex();
    for (int save = 0; save < 3; ++save) {
        if (WriteSheetFile(argv[1], 0, last) != SheetFileResult::Done) {
            return 1;
        }
    }
    std::printf("%ld %ld\n", loaded, PeakKilobytes(RUSAGE_SELF));
    return 0;
}
