/*
 * Checks opening and writing of files by path against real file system objects: a regular file, a
 * folder, a FIFO and /dev/null. The fixture builds the first three in a fresh temporary directory
 * for each test and removes it afterwards. One test covers which opens succeed and with which
 * errno the others fail, the other how long a write to a full FIFO lasts.
 */
#include "platform/outside_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class OutsideFile : public ::testing::Test {
protected:
    fs::path root;

    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this must be a writable array.
        char pattern[] = "/tmp/outside_file_XXXXXX";
        root = mkdtemp(pattern);
        // The temporary stream closes at the end of the statement, so the text is on file before a
        // test opens it.
        std::ofstream(root / "plain") << "text";
        fs::create_directory(root / "folder");
        ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0600), 0);
    }
    void TearDown() override { fs::remove_all(root); }

    std::string Path(const char* name) const { return (root / name).string(); }
};

// Milliseconds a call took.
template <typename Call>
long long Took(Call call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

}  // namespace

// None of these may wait: a blocking open of the FIFO would never return.
TEST_F(OutsideFile, OnlyRegularFilesAreReadAndNoOpenWaits) {
    struct Case {
        const char* path;
        bool reading;
        int error;  // 0: opened
    };
    const Case cases[] = {
        {"plain", true, 0},  {"folder", true, EINVAL},  {"fifo", true, EINVAL}, {"missing", true, ENOENT},
        {"plain", false, 0}, {"folder", false, EISDIR}, {"fifo", false, ENXIO},  // nobody reads it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.reading ? " read" : " write"));
        // Cleared so that an error left by an earlier case can't pass for this one's.
        errno = 0;
        const int fd =
            c.reading ? OpenFileForReading(Path(c.path)) : OpenFileForWriting(Path(c.path), O_APPEND);
        if (c.error == 0) {
            EXPECT_GE(fd, 0);
        } else {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(errno, c.error);
        }
        if (fd >= 0) {
            close(fd);
        }
    }
    // A device that takes bytes is written; it is not read as a file.
    EXPECT_EQ(OpenFileForReading("/dev/null"), -1);
    const int null = OpenFileForWriting("/dev/null", 0);
    ASSERT_GE(null, 0);
    EXPECT_TRUE(WriteOutsideFile(null, std::vector<std::uint8_t>(100000, 'x')));
    close(null);
}

// A reader that opened the FIFO and never reads: the writer gives up after its wait.
TEST_F(OutsideFile, WriterGivesUpOnAFifoThatTakesNoMore) {
    // Opening without blocking succeeds before any writer exists. This reader also lets the write
    // open below succeed, which fails with ENXIO when nobody reads, so it stays open until the
    // end.
    const int reader = open(Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const int fd = OpenFileForWriting(Path("fifo"), 0);
    ASSERT_GE(fd, 0);
    bool written = true;
    int error = 0;
    const long long took = Took([&] {
        written = WriteOutsideFile(fd, std::vector<std::uint8_t>(1 << 20, 'x'));
        // Saved at once, before later calls can change errno.
        error = errno;
    });
    EXPECT_FALSE(written);
    EXPECT_EQ(error, EAGAIN);
    // The lower bound allows 50 ms of timing slack; the upper one leaves room for a busy machine.
    EXPECT_GE(took, outsideWriteWaitMilliseconds - 50);
    EXPECT_LT(took, outsideWriteWaitMilliseconds * 3);
    close(fd);
    close(reader);
}
