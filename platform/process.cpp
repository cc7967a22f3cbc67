// Program replacement with execv.
#include "platform/process.h"

#include <unistd.h>

#include <cerrno>

#include "platform/console.h"
#include "platform/terminal_console.h"

int ReplaceProgram(const std::string& path, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args) {
        // The pointers borrow from args, which must stay unchanged until execv; it does not write
        // through them.
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const bool hadTerminal = TerminalConsoleActive();
    console.shutDown();  // the last screen stays, the terminal is cooked again
    execv(path.c_str(), argv.data());
    // Saved at once, since resuming the terminal may overwrite errno; execv returns only on
    // failure.
    const int error = errno;
    if (hadTerminal) {
        ResumeTerminalConsole();
    }
    errno = error;
    return -1;
}
