// Finding files through PELKAN and PATH, and replacing a program with execv.
#include "platform/search_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/process.h"
#include "platform/program_info.h"

namespace fs = std::filesystem;

namespace {

// A temporary tree with a working directory and two search directories.
class SearchPath : public testing::Test {
protected:
    // Holds the whole tree; every other path in these tests is built from it, and removing it
    // cleans up everything.
    fs::path root;
    fs::path oldCwd;
    std::string oldPath;

    // Both lists start out empty, so a test finds only what its own entries name, not programs of
    // the machine it runs on.
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array, and root
        // may be set only after the call.
        char pattern[] = "/tmp/search_path_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        for (const char* dir : {"work", "suite", "bin", "other"}) {
            fs::create_directory(root / dir);
        }
        oldCwd = fs::current_path();
        fs::current_path(root / "work");
        oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
        unsetenv("PELKAN");
        setenv("PATH", "", 1);
    }
    void TearDown() override {
        // The process leaves the tree before it is removed, so later tests do not start in a
        // deleted directory.
        fs::current_path(oldCwd);
        setenv("PATH", oldPath.c_str(), 1);
        unsetenv("PELKAN");
        fs::remove_all(root);
    }
    // The temporary stream closes at the end of its statement, so the file is on disk when the
    // path is returned. The parent directory must already exist.
    std::string Touch(const fs::path& path) {
        std::ofstream(path) << "x";
        return path.string();
    }
};

TEST_F(SearchPath, CurrentDirectoryComesFirst) {
    Touch(root / "suite" / "MORVEL.EXE");
    const std::string here = Touch(root / "work" / "MORVEL.EXE");
    setenv("PELKAN", (root / "suite").c_str(), 1);
    EXPECT_EQ(FindOnSearchPath("MORVEL.EXE"), here);
}

TEST_F(SearchPath, PelkanInListOrderThenPath) {
    const std::string second = Touch(root / "bin" / "RINDOINF.INF");
    const std::string inPath = Touch(root / "other" / "RINDOINF.INF");
    // The list splits into two empty entries, one of blanks, then suite and bin. The blank ones
    // must be passed over, suite holds no such file, and bin must win over the match on PATH.
    setenv("PELKAN", ("::  :" + (root / "suite").string() + ":" + (root / "bin").string()).c_str(), 1);
    setenv("PATH", (root / "other").c_str(), 1);
    EXPECT_EQ(FindOnSearchPath("RINDOINF.INF"), second);
    unsetenv("PELKAN");
    EXPECT_EQ(FindOnSearchPath("RINDOINF.INF"), inPath);
}

TEST_F(SearchPath, RelativeEntriesAreTakenFromTheCurrentDirectory) {
    fs::create_directory(root / "work" / "sub");
    const std::string file = Touch(root / "work" / "sub" / "BRASKEL.KVB");
    setenv("PELKAN", "sub", 1);
    const std::string found = FindOnSearchPath("BRASKEL.KVB");
    EXPECT_EQ(found.front(), '/');
    // Compares the files themselves, because the absolute path returned may be spelled differently
    // from the one built here.
    EXPECT_TRUE(fs::equivalent(found, file));
}

TEST_F(SearchPath, NameMatchesWhateverTheCaseOnDisk) {
    const std::string file = Touch(root / "suite" / "Morvel.exe");
    setenv("PELKAN", (root / "suite").c_str(), 1);
    // The result carries the spelling found on disk, not the one asked for.
    EXPECT_EQ(FindOnSearchPath("MORVEL.EXE"), file);
}

TEST_F(SearchPath, NothingFound) {
    fs::create_directory(root / "suite" / "MORVEL.EXE");  // a directory does not count
    setenv("PELKAN", ((root / "suite").string() + ":/nonexistent").c_str(), 1);
    setenv("PATH", "/nonexistent:", 1);
    EXPECT_EQ(FindOnSearchPath("MORVEL.EXE"), "");
    EXPECT_EQ(FindOnSearchPath(""), "");
    EXPECT_EQ(FindOnSearchPath("../work/x"), "");
}

TEST_F(SearchPath, LongPathIsNeverCut) {
    fs::path deep = root / "bin";
    // Twelve names of 40 characters and their slashes make 492 characters; each single name stays
    // within the usual limit of 255.
    for (int i = 0; i < 12; ++i) {
        deep /= std::string(40, static_cast<char>('a' + i));
    }
    fs::create_directories(deep);
    const std::string file = Touch(deep / "MORVEL.EXE");
    ASSERT_GT(file.size(), 500u);
    setenv("PATH", deep.c_str(), 1);
    EXPECT_EQ(FindOnSearchPath("MORVEL.EXE"), file);
}

// Programs to be executed: only PELKAN, then PATH; the current directory (which
// holds a MORVEL.EXE here) only where a list names it.
TEST_F(SearchPath, ProgramsComeOnlyFromTheLists) {
    // Touch alone leaves a file without execute permission; this adds it, which makes the file a
    // candidate for FindProgram.
    const auto executable = [this](const fs::path& path) {
        const std::string file = Touch(path);
        fs::permissions(path, fs::perms::owner_all);
        return file;
    };
    const std::string here = executable(root / "work" / "MORVEL.EXE");
    const std::string suite = executable(root / "suite" / "morvel.exe");
    Touch(root / "bin" / "MORVEL.EXE");  // not executable
    // Directories normally carry execute bits too, so a check of permissions alone would wrongly
    // accept this one.
    fs::create_directory(root / "other" / "MORVEL.EXE");
    const std::string rootDir = root.string();
    struct Case {
        std::optional<std::string> pelkan;  // none: unset
        std::string path;
        std::string expected;
    };
    // Empty and blank entries must not stand for the current directory, while "." does name it. In
    // the row with bin and other, both PELKAN candidates are unusable, so the search must go on to
    // suite on PATH.
    const Case cases[] = {
        {std::nullopt, "", ""},
        {std::nullopt, "::", ""},
        {"", " :", ""},
        {rootDir + "/suite", "", suite},
        {"../suite", "", suite},
        {".", "", here},
        {std::nullopt, "/nonexistent:.", here},
        {rootDir + "/bin:" + rootDir + "/other", rootDir + "/suite", suite},
        {rootDir + "/bin", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("PELKAN=" + c.pelkan.value_or("(unset)") + " PATH=" + c.path);
        if (c.pelkan) {
            setenv("PELKAN", c.pelkan->c_str(), 1);
        } else {
            unsetenv("PELKAN");
        }
        setenv("PATH", c.path.c_str(), 1);
        const std::string found = FindProgram("MORVEL.EXE");
        if (c.expected.empty()) {
            EXPECT_EQ(found, "");
        } else {
            // Must stop the test here, since front() on an empty string is undefined.
            ASSERT_FALSE(found.empty());
            EXPECT_EQ(found.front(), '/');
            EXPECT_TRUE(fs::equivalent(found, c.expected)) << found;
        }
    }
    // Seen from the current directory this name leads to a real executable, so the empty result
    // shows that a name with a path in it is refused.
    EXPECT_EQ(FindProgram("../work/MORVEL.EXE"), "");
}

// Help files: the lists first (current directory, PELKAN, PATH), then beside the
// program, then in the installed data folder beside the program's folder.
TEST_F(SearchPath, HelpFilesAlsoBesideTheProgramAndInTheDataFolder) {
    const fs::path bin = root / "prefix" / "bin";
    const fs::path data = root / "prefix" / "share" / suiteName;
    fs::create_directories(bin);
    fs::create_directories(data);
    programLocation = {.directory = bin.string(), .known = true};
    const std::string inData = Touch(data / "rindoinf.inf");
    EXPECT_TRUE(fs::equivalent(FindHelpFile("RINDOINF.INF"), inData));
    const std::string beside = Touch(bin / "RINDOINF.INF");
    EXPECT_EQ(FindHelpFile("RINDOINF.INF"), beside);
    const std::string onPath = Touch(root / "other" / "RINDOINF.INF");
    setenv("PATH", (root / "other").c_str(), 1);
    EXPECT_EQ(FindHelpFile("RINDOINF.INF"), onPath);
    const std::string here = Touch(root / "work" / "RINDOINF.INF");
    EXPECT_EQ(FindHelpFile("RINDOINF.INF"), here);
    EXPECT_EQ(FindHelpFile("BRASKINF.INF"), "");
    // The copies beside the program and in the data folder still exist, so finding nothing shows
    // that an empty directory switches both places off.
    programLocation = {.directory = "", .known = true};  // the program's place unknown
    fs::remove(here);
    fs::remove(onPath);
    EXPECT_EQ(FindHelpFile("RINDOINF.INF"), "");
    // The location is global state; without the reset the made-up value would reach later tests.
    ResetProgramLocation();
    EXPECT_FALSE(ProgramDirectory().empty());  // read from the running test itself
}

// The child replaces itself; its exit status shows the new program ran with the
// arguments as given (no shell splitting them).
TEST(ReplaceProgram, RunsTheProgramWithItsArguments) {
    // A successful call never returns, so it has to run in a child or it would replace the test
    // program.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With -c, the shell takes the argument after the script as $0. Passed whole, "a b"
        // matches and gives 7; split at the blank, $0 would be "a" and the status 1.
        ReplaceProgram("/bin/sh", {"sh", "-c", "test \"$0\" = 'a b' && exit 7", "a b"});
        // Reached only if the program could not be started. _exit keeps the child from running the
        // parent's exit handlers and flushing its copied buffers.
        _exit(99);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST(ReplaceProgram, FailureReturns) {
    // Cleared first so that ENOENT below can only come from this call. No child is needed, because
    // a failed exec leaves the process as it was.
    errno = 0;
    EXPECT_EQ(ReplaceProgram("/nonexistent/MORVEL.EXE", {"MORVEL.EXE", "/o"}), -1);
    EXPECT_EQ(errno, ENOENT);
}

}  // namespace
