// The printer stream (PRN as a file or a pipe) and the parallel-port status.
#include "platform/printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string, just like an empty one.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Saves and restores the variables the printer layer reads, and gives each test
// its own directory.
class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Unset and empty are kept apart, because an empty PRN turns printing off while an unset
        // one falls back to lp. PATH is cleared too, so a test that needs a program has to set it.
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        char pattern[] = "/tmp/printer_test_XXXXXX";
        dir_ = mkdtemp(pattern);
        ResetPrinter();
    }
    void TearDown() override {
        // The printer is reset while its files still exist and before PRN and PATH change back.
        ResetPrinter();
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        fs::remove_all(dir_);
    }
    // A directory holding an executable "lp" that copies its input to lp.out.
    fs::path FakeLpDirectory() {
        // The script calls cat, so a test that runs it must also have the system directories on
        // PATH. Each run overwrites lp.out.
        const fs::path bin = dir_ / "bin";
        fs::create_directory(bin);
        std::ofstream(bin / "lp") << "#!/bin/sh\ncat > " << (dir_ / "lp.out").string() << "\n";
        fs::permissions(bin / "lp", fs::perms::owner_all);
        return bin;
    }

    static constexpr const char* kVariables[] = {"PRN", "PATH", "LPT1", "LPT2", "LPT3"};
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    fs::path dir_;
};

// Bytes a printout must pass unchanged: the "\n\r" line ends, code page 437, a zero.
const std::string kPrintout =
    std::string("A  B\n\r\x84\x94\x81 \xCD\n\r", 11) + std::string(1, '\0') + "\n\r";

TEST_F(PrinterTest, DestinationFollowsPrn) {
    const std::string lpPath = FakeLpDirectory().string();
    const std::string file = (dir_ / "out.prn").string();
    // The bar is stripped from where, and a bar with nothing but blanks behind it means no
    // printer. In the case without lp, PATH is the directory above bin, so the fake lp is not
    // found.
    struct Case {
        const char* name;
        std::optional<std::string> prn;
        std::string path;
        PrinterTarget target;
        std::string where;
    } cases[] = {
        {"unset, lp on PATH", std::nullopt, lpPath, PrinterTarget::Pipe, "lp"},
        {"unset, no lp", std::nullopt, dir_.string(), PrinterTarget::None, ""},
        {"empty", "", lpPath, PrinterTarget::None, ""},
        {"bar alone", "|", lpPath, PrinterTarget::None, ""},
        {"bar and blanks", "|  ", lpPath, PrinterTarget::None, ""},
        {"command", "|lp -d office", lpPath, PrinterTarget::Pipe, "lp -d office"},
        {"file", file, lpPath, PrinterTarget::File, file},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.prn) {
            setenv("PRN", c.prn->c_str(), 1);
        } else {
            unsetenv("PRN");
        }
        setenv("PATH", c.path.c_str(), 1);
        const PrinterDestination found = FindPrinterDestination();
        EXPECT_EQ(found.target, c.target);
        EXPECT_EQ(found.where, c.where);
    }
}

TEST_F(PrinterTest, FilePrintoutsAppendTheBytesUnchanged) {
    const fs::path file = dir_ / "out.prn";
    std::ofstream(file, std::ios::binary) << "before";
    setenv("PRN", file.c_str(), 1);
    ASSERT_EQ(ReadPrinterStatus(0), printerReadyStatus);
    // The cut at 5 falls between the \n and the \r of the first line end, so neither write may
    // adjust line ends on its own.
    EXPECT_TRUE(PrinterWrite(kPrintout.substr(0, 5)));
    EXPECT_TRUE(PrinterWrite(kPrintout.substr(5)));
    EXPECT_TRUE(EndPrintout());
    // A write after EndPrintout begins a new printout, which must append and not truncate.
    EXPECT_TRUE(PrinterWrite("second"));
    EXPECT_TRUE(EndPrintout());
    EXPECT_EQ(ReadFile(file), "before" + kPrintout + "second");
}

TEST_F(PrinterTest, PipedPrintoutIsOneRunOfTheCommand) {
    const fs::path bin = FakeLpDirectory();
    setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
    // Default destination: lp, found on PATH.
    ASSERT_EQ(ReadPrinterStatus(0), printerReadyStatus);
    // One byte per call, yet one run of lp: a run per write would overwrite lp.out and leave just
    // the last byte.
    for (char c : kPrintout) {
        ASSERT_TRUE(PrinterWrite(std::string(1, c)));
    }
    EXPECT_TRUE(EndPrintout());
    // Reading at once works only if EndPrintout has waited for the command to finish.
    EXPECT_EQ(ReadFile(dir_ / "lp.out"), kPrintout);
    // An explicit command with arguments goes through the shell.
    const std::string command = "|cat > " + (dir_ / "cat.out").string();
    setenv("PRN", command.c_str(), 1);
    EXPECT_TRUE(PrinterWrite(kPrintout));
    EXPECT_TRUE(EndPrintout());
    EXPECT_EQ(ReadFile(dir_ / "cat.out"), kPrintout);
}

// Pieces around and beyond the size gathered before one write reach a file and a
// command in order and unchanged.
TEST_F(PrinterTest, GatheredPiecesArriveInOrder) {
    std::string expected;
    std::vector<std::string> pieces;
    for (const std::size_t size : {std::size_t{1}, std::size_t{65535}, std::size_t{2}, std::size_t{200000},
                                   std::size_t{3}, std::size_t{65536}}) {
        pieces.emplace_back(size, static_cast<char>('a' + pieces.size()));
        expected += pieces.back();
    }
    setenv("PATH", "/usr/bin:/bin", 1);
    const fs::path file = dir_ / "out.prn";
    const fs::path piped = dir_ / "piped.prn";
    for (const std::string& prn : {file.string(), "|cat > " + piped.string()}) {
        SCOPED_TRACE(prn);
        setenv("PRN", prn.c_str(), 1);
        for (const std::string& piece : pieces) {
            ASSERT_TRUE(PrinterWrite(piece));
        }
        EXPECT_TRUE(EndPrintout());
    }
    EXPECT_EQ(ReadFile(file), expected);
    EXPECT_EQ(ReadFile(piped), expected);
}

// A command that ignores its end of input and the usual end signals is waited for
// only as long as asked; giving the printout up ends it with its whole group.
TEST_F(PrinterTest, CommandThatNeverEndsIsWaitedForBoundedAndEndedWhenGivenUp) {
    setenv("PATH", "/usr/bin:/bin", 1);
    const fs::path mark = dir_ / "mark";
    const std::string command = "|sh -c 'trap \"\" INT HUP TERM; sleep 1; echo late > " + mark.string() + "'";
    setenv("PRN", command.c_str(), 1);
    ASSERT_TRUE(PrinterWrite("text\n\r"));
    ASSERT_TRUE(ClosePrintoutStream());
    EXPECT_FALSE(PrinterCommandEnded(100));
    AbandonPrintout();
    EXPECT_FALSE(printer.open);
    EXPECT_EQ(printer.child, -1);
    // The shell that would write the mark went with the group.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(fs::exists(mark));
    // The printer is free for the next printout.
    setenv("PRN", (dir_ / "next.prn").c_str(), 1);
    EXPECT_TRUE(PrinterWrite("next"));
    EXPECT_TRUE(EndPrintout());
    EXPECT_EQ(ReadFile(dir_ / "next.prn"), "next");
}

TEST_F(PrinterTest, FailedCommandIsReportedAtTheEnd) {
    setenv("PATH", "/usr/bin:/bin", 1);
    // cat drains the input first, so the write succeeds and exit status 3 can show only when the
    // printout ends.
    setenv("PRN", "|sh -c 'cat > /dev/null; exit 3'", 1);
    EXPECT_TRUE(PrinterWrite("text\n\r"));
    EXPECT_FALSE(EndPrintout());
}

TEST_F(PrinterTest, CommandThatStopsReadingMakesThePrinterNotReady) {
    setenv("PATH", "/usr/bin:/bin", 1);
    setenv("PRN", "|true", 1);
    // The command exits without reading, but the pipe may take the first blocks before that shows.
    // 64 blocks of 64 KiB make 4 MiB, far more than a pipe holds by default, so a write has to
    // fail before the loop runs out.
    const std::string block(1 << 16, 'x');
    bool delivered = true;
    for (int i = 0; i < 64 && delivered; ++i) {
        delivered = PrinterWrite(block);  // SIGPIPE must not end the test program
    }
    EXPECT_FALSE(delivered);
    EXPECT_EQ(ReadPrinterStatus(0), printerNotReadyStatus);
    // LPT3 is unset, so port 2 shares the state of the failed printout.
    EXPECT_EQ(ReadPrinterStatus(2), printerNotReadyStatus);
    EXPECT_FALSE(EndPrintout());
    EXPECT_EQ(ReadPrinterStatus(0), printerReadyStatus);  // the next printout may try again
}

TEST_F(PrinterTest, UnreachableDestinationIsNotReadyAndLosesNothingSilently) {
    setenv("PRN", (dir_ / "missing" / "out.prn").c_str(), 1);
    EXPECT_EQ(ReadPrinterStatus(0), printerNotReadyStatus);
    EXPECT_FALSE(PrinterWrite("text"));
    EXPECT_EQ(ReadPrinterStatus(1), printerNotReadyStatus);
    // The end must repeat the failure of the write, so a caller that checks only here still learns
    // that the text is lost.
    EXPECT_FALSE(EndPrintout());
}

// A FIFO that nobody reads is a printer that is not there: the printout fails at
// once instead of waiting, and the printer then counts as not ready.
TEST_F(PrinterTest, FifoNobodyReadsFailsAtOnce) {
    const fs::path fifo = dir_ / "printer";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    setenv("PRN", fifo.c_str(), 1);
    EXPECT_FALSE(PrinterWrite("text"));
    EXPECT_EQ(ReadPrinterStatus(0), printerNotReadyStatus);
    EXPECT_FALSE(EndPrintout());
    // The FIFO must not have been replaced by a regular file.
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(PrinterTest, PortStatus) {
    const fs::path file = dir_ / "out.prn";
    const fs::path readOnly = dir_ / "readonly";
    std::ofstream(readOnly) << "";
    fs::permissions(readOnly, fs::perms::owner_read);
    const bool root = geteuid() == 0;  // root may write anything
    // Ports count from 0, so port 1 belongs to LPT2. When LPT2 is set, it decides and PRN is
    // ignored; otherwise the PRN destination answers for the port. A file that does not exist yet
    // is ready as long as its directory can take it.
    struct Case {
        const char* name;
        std::optional<std::string> prn;
        std::optional<std::string> lpt2;
        int port;
        bool ready;
        // clang-format off
    } cases[] = {
        {"unnamed port, file", file.string(), std::nullopt, 1, true},
        {"unnamed port, new file in a missing directory", (dir_ / "no" / "x").string(), std::nullopt, 1, false},
        {"unnamed port, directory", dir_.string(), std::nullopt, 1, false},
        {"unnamed port, missing program", "|no-such-spooler -d x", std::nullopt, 1, false},
        {"unnamed port, no printer", "", std::nullopt, 1, false},
        {"named port, writable", "", file.string(), 1, true},
        {"named port, missing directory", file.string(), (dir_ / "no" / "lp").string(), 1, false},
        {"named port, read-only", file.string(), readOnly.string(), 1, root},
        {"other port ignores LPT2", file.string(), (dir_ / "no" / "lp").string(), 0, true},
    };
    // clang-format on
    setenv("PATH", "/usr/bin:/bin", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.prn) {
            setenv("PRN", c.prn->c_str(), 1);
        } else {
            unsetenv("PRN");
        }
        // Unset again where a case has none, or the value of the case before would stay in force.
        if (c.lpt2) {
            setenv("LPT2", c.lpt2->c_str(), 1);
        } else {
            unsetenv("LPT2");
        }
        EXPECT_EQ(ReadPrinterStatus(c.port), c.ready ? printerReadyStatus : printerNotReadyStatus);
    }
}

}  // namespace
