/*
 * Checks how DOS names are mapped to host files and how saves protect the old file when a step
 * fails. The fixture maps drive D to a temporary directory and installs a handler that collects
 * device errors, so a test can look both at the directory and at what was reported. Save tests
 * plant a failure, a kill or a probe in the shared saveFault, call SaveDosFile and then compare
 * contents, entries and inodes. Where a save has to lose its privileges or be killed, it runs in a
 * forked child and the parent examines what is left.
 */
#include "platform/dos_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One call of the device error handler. Drives count from A as 0, so D is 3 and E is 4.
struct ReportedError {
    int drive;
    int code;
};
// Filled through deviceErrorHandler and emptied by SetUp; a test that checks several calls one by
// one clears it between them.
std::vector<ReportedError> reported;

void RecordDeviceError(int drive, int code) { reported.push_back({drive, code}); }

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// A missing or unreadable file gives an empty string just as an empty file does, so existence has
// to be checked separately.
std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const fs::path& path, std::string_view text) {
    // Opening cuts an existing file to nothing but keeps its inode and mode, unlike a save that
    // puts a new file in its place.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::vector<std::string> Entries(const fs::path& directory) {
    std::vector<std::string> names;
    // Names with a leading dot are listed too, so a forgotten temporary shows up in any comparison
    // of the whole list.
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    // The iterator gives no fixed order. Sorting goes by bytes, so expected lists put the dot
    // first, then capitals, then small letters.
    std::sort(names.begin(), names.end());
    return names;
}

// Drive D is a fresh temporary directory; E is left unmapped.
class DosNames : public ::testing::Test {
protected:
    fs::path root;

    void SetUp() override {
        ResetDosNames();
        reported.clear();
        deviceErrorHandler = RecordDeviceError;
        // mkdtemp writes the chosen name over the six X, so this must be an array that can be
        // changed and not a pointer to a literal.
        char pattern[] = "/tmp/dos_names_XXXXXX";
        root = mkdtemp(pattern);
        setenv("MORVEL_DRIVE_D", root.c_str(), 1);
        // A setting inherited from the environment would map E and spoil the tests that need an
        // unmapped drive.
        unsetenv("MORVEL_DRIVE_E");
    }
    void TearDown() override {
        ResetDosNames();
        unsetenv("MORVEL_DRIVE_D");
        // Some tests take away write permission on the directory, and without it remove_all could
        // not delete what is inside.
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root);
    }
};

}  // namespace

TEST_F(DosNames, ErrnoValuesMapToDeviceErrorCodes) {
    struct Case {
        int error;
        bool writing;
        int code;
    };
    // EIO becomes a write or a read fault depending on the direction. -1 marks errors that concern
    // the file or its name and not the device, so no device error is shown for them.
    const Case cases[] = {
        {EROFS, true, DeviceErrorCode::WriteProtected},
        {ENOSPC, true, DeviceErrorCode::WriteFault},
        {EDQUOT, true, DeviceErrorCode::WriteFault},
        {EIO, true, DeviceErrorCode::WriteFault},
        {EIO, false, DeviceErrorCode::ReadFault},
        {ENXIO, false, DeviceErrorCode::NotReady},
        {ENOMEDIUM, false, DeviceErrorCode::NotReady},
        {ENOENT, false, -1},
        {EACCES, true, -1},
        {EISDIR, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(DeviceErrorForErrno(c.error, c.writing), c.code);
    }
}

TEST_F(DosNames, NamesMapCaseInsensitivelyToExistingEntries) {
    fs::create_directory(root / "Sub");
    WriteText(root / "Sub" / "data.tab", "x");
    WriteText(root / "Sub" / "EXACT.TAB", "x");
    // Differs from the entry above in case only, so the temporary directory has to be on a
    // case-sensitive file system.
    WriteText(root / "Sub" / "exact.tab", "x");
    struct Case {
        const char* dos;
        fs::path host;
    };
    const Case cases[] = {
        {"D:\\SUB\\DATA.TAB", root / "Sub" / "data.tab"},
        {"d:sub\\Data.Tab", root / "Sub" / "data.tab"},
        {"D:\\\\SUB\\DATA.TAB", root / "Sub" / "data.tab"},
        {"D:\\SUB\\EXACT.TAB", root / "Sub" / "EXACT.TAB"},
        {"D:\\SUB\\Exact.tab", root / "Sub" / "EXACT.TAB"},  // first in byte order
        {"D:\\SUB\\NEW.TAB", root / "Sub" / "NEW.TAB"},      // a new name as given
        {"D:\\SUB\\..\\SUB\\DATA.TAB", root / "Sub" / ".." / "Sub" / "data.tab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dos);
        std::string host;
        ASSERT_TRUE(MapDosName(c.dos, host));
        // fs::path compares element by element and resolves nothing, so the .. has to survive the
        // mapping, while doubled separators make no difference.
        EXPECT_EQ(fs::path(host), c.host);
    }
    EXPECT_TRUE(reported.empty());
}

TEST_F(DosNames, DriveCAndNoDriveAreTheCurrentDirectory) {
    const fs::path before = fs::current_path();
    // The current directory belongs to the whole process, so it is put back before the results are
    // checked.
    fs::current_path(root);
    WriteText(root / "Lower.tab", "x");
    std::string plain;
    std::string withDrive;
    EXPECT_TRUE(MapDosName("LOWER.TAB", plain));
    EXPECT_TRUE(MapDosName("C:\\LOWER.TAB", withDrive));
    EXPECT_TRUE(DosFileExists("c:lower.TAB"));
    fs::current_path(before);
    // Both results stay relative: the backslash after C: stands for the current directory, not for
    // the root of the host.
    EXPECT_EQ(plain, "Lower.tab");
    EXPECT_EQ(withDrive, "Lower.tab");
}

TEST_F(DosNames, UnmappedDriveIsNotReadyAndNamesNoDosNameCanBeAreRefused) {
    std::string host;
    EXPECT_FALSE(MapDosName("E:\\X.TAB", host));
    EXPECT_FALSE(DosFileExists("a:X.TAB"));
    // Stops the test if there are fewer entries, because the next lines index them.
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0].drive, 4);
    EXPECT_EQ(reported[0].code, DeviceErrorCode::NotReady);
    EXPECT_EQ(reported[1].drive, 0);

    reported.clear();
    // Refused for their form alone: no name, a drive without a name, a slash, a second colon, a
    // bare root. No device is involved, so nothing may be reported.
    for (const char* bad : {"", "D:", "A/B.TAB", "D:X:Y.TAB", "C:\\"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(MapDosName(bad, host));
    }
    // The given length keeps the zero byte inside the name; taken from the literal alone, the view
    // would end after X.
    EXPECT_FALSE(MapDosName(std::string_view("X\0Y", 3), host));
    EXPECT_TRUE(reported.empty());
}

// The flag that makes a file command give up quietly is raised only where a handler
// has shown the error: a look-up made with the handler taken away (as the rescue
// set-up does) must not fail the next command.
TEST_F(DosNames, DeviceErrorFlagFollowsTheShownError) {
    std::string host;
    EXPECT_FALSE(MapDosName("E:X.TAB", host));
    EXPECT_EQ(DeviceErrorFlag, 1);
    // The flag stays up until it is cleared, so only a clean start shows that the look-up without
    // a handler leaves it alone.
    ClearDeviceErrorFlag();
    EXPECT_EQ(DeviceErrorFlag, 0);

    deviceErrorHandler = nullptr;
    EXPECT_FALSE(MapDosName("E:X.TAB", host));
    EXPECT_EQ(DeviceErrorFlag, 0);
    // Still the one error from the first look-up.
    EXPECT_EQ(reported.size(), 1u);
}

TEST_F(DosNames, ExistenceAndWritability) {
    WriteText(root / "Here.tab", "x");
    fs::create_directory(root / "DIR.TAB");
    EXPECT_TRUE(DosFileExists("D:HERE.TAB"));
    EXPECT_TRUE(DosFileWritable("D:HERE.TAB"));
    // A directory has the name, but only files count as existing here.
    EXPECT_FALSE(DosFileExists("D:DIR.TAB"));
    EXPECT_FALSE(DosFileExists("D:GONE.TAB"));
    // A missing file is not writable, even though a save could create it.
    EXPECT_FALSE(DosFileWritable("D:GONE.TAB"));
    EXPECT_TRUE(reported.empty());
}

TEST_F(DosNames, ReadTakesAtMostTheLimitAndOnlyRegularFiles) {
    WriteText(root / "f.tab", "abcdef");
    std::vector<std::uint8_t> bytes;
    // A longer file is cut and not refused: the call succeeds with 4 of the 6 bytes, so success
    // does not tell that the file was read to its end.
    ASSERT_TRUE(ReadDosFile("D:F.TAB", 4, bytes));
    EXPECT_EQ(bytes, Bytes("abcd"));
    ASSERT_TRUE(ReadDosFile("D:F.TAB", 100, bytes));
    EXPECT_EQ(bytes, Bytes("abcdef"));

    fs::create_directory(root / "d.tab");
    // Opening a pipe for reading normally waits for a writer, so a read that did not sort it out
    // would hang the test.
    ASSERT_EQ(mkfifo((root / "p.tab").c_str(), 0600), 0);
    for (const char* name : {"D:D.TAB", "D:P.TAB", "D:MISSING.TAB"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ReadDosFile(name, 100, bytes));
        // The vector still held the six bytes of the last good read when this loop began, so a
        // failed read has to empty it.
        EXPECT_TRUE(bytes.empty());
    }
    EXPECT_TRUE(reported.empty());
}

TEST_F(DosNames, SaveCreatesAndReplacesKeepingModeAndLinks) {
    ASSERT_TRUE(SaveDosFile("D:\\NEW.TAB", Bytes("first")));
    EXPECT_EQ(Contents(root / "NEW.TAB"), "first");

    WriteText(root / "old.tab", "old");
    // Mode 0640, so that a replacement that did not take over the mode would normally be noticed.
    fs::permissions(root / "old.tab", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(SaveDosFile("D:OLD.TAB", Bytes("new")));
    EXPECT_EQ(Contents(root / "old.tab"), "new");
    EXPECT_EQ(fs::status(root / "old.tab").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // A rename onto the link's own name would turn it into a plain file and leave old.tab as it
    // was; the save has to follow the link to its target.
    fs::create_symlink("old.tab", root / "link.tab");
    ASSERT_TRUE(SaveDosFile("D:LINK.TAB", Bytes("via link")));
    EXPECT_TRUE(fs::is_symlink(root / "link.tab"));
    EXPECT_EQ(Contents(root / "old.tab"), "via link");
    // The full list also shows that no temporary is left and that D:OLD.TAB found old.tab instead
    // of creating a second file.
    EXPECT_EQ(Entries(root), (std::vector<std::string>{"NEW.TAB", "link.tab", "old.tab"}));
}

TEST_F(DosNames, PiecewiseSaveAndReadOfFilesLargerThanTheirBuffers) {
    // The content passes the save buffer in pieces of every size, some larger than it.
    std::string expected;
    const auto content = [&expected](SaveBuffer& out) {
        // Text lengths go 1, 4, 13, 40 and so on, kept below 40000 by the remainder, so the buffer
        // fills up at ever different points of a piece. The loop ends once three buffers' worth
        // has been put.
        for (std::size_t piece = 1; expected.size() < 3 * sizeof out.bytes; piece = piece * 3 + 1) {
            const std::string text(piece % 40000, static_cast<char>('a' + piece % 26));
            out.Put(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
            out.Put(static_cast<std::uint8_t>('|'));
            expected += text + "|";
        }
    };
    ASSERT_TRUE(SaveDosFile("D:BIG.TAB", content));
    EXPECT_EQ(Contents(root / "BIG.TAB"), expected);
    // A read takes the whole file whatever its size, up to the limit.
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadDosFile("D:BIG.TAB", expected.size() + 100, bytes));
    EXPECT_EQ(bytes, Bytes(expected));
    // One byte less than the file holds: the limit has to cut exactly the last byte, also in a
    // file larger than the buffer.
    ASSERT_TRUE(ReadDosFile("D:BIG.TAB", expected.size() - 1, bytes));
    EXPECT_EQ(bytes, Bytes(std::string_view(expected).substr(0, expected.size() - 1)));
    // A failed write fails the save and leaves the old file.
    saveFault = SaveFault{.step = SaveStep::Write, .error = ENOSPC};
    EXPECT_FALSE(SaveDosFile("D:BIG.TAB", content));
    EXPECT_EQ(Contents(root / "BIG.TAB"), expected);
}

TEST_F(DosNames, FailedSaveLeavesOldFileIntactAndNoTemporary) {
    struct Case {
        SaveStep step;
        int error;
        int reportedCode;  // -1: an ordinary failure, nothing reported
    };
    // Walks through the steps of a save in order. EACCES and EXDEV are no device errors, so those
    // saves fail without a report.
    const Case cases[] = {
        {SaveStep::CreateTemporary, EACCES, -1},
        {SaveStep::CreateTemporary, EROFS, DeviceErrorCode::WriteProtected},
        {SaveStep::Write, ENOSPC, DeviceErrorCode::WriteFault},
        {SaveStep::Flush, EIO, DeviceErrorCode::WriteFault},
        {SaveStep::Close, EIO, DeviceErrorCode::WriteFault},
        {SaveStep::Rename, EXDEV, -1},
    };
    WriteText(root / "Keep.tab", "old content");
    for (const Case& c : cases) {
        // A save goes through an unnamed temporary or, where the file system has none, a named
        // one; this switch forces the second way, which has to delete its file itself.
        for (const bool named : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(c.step)) + (named ? " named" : " unnamed"));
            reported.clear();
            // Assigning the whole struct also puts the members not listed back to their defaults,
            // so nothing is carried over from the round before.
            saveFault = {.step = c.step, .error = c.error, .named = named};
            EXPECT_FALSE(SaveDosFile("D:KEEP.TAB", Bytes("new content")));
            EXPECT_EQ(Contents(root / "Keep.tab"), "old content");
            EXPECT_EQ(Entries(root), std::vector<std::string>{"Keep.tab"});
            if (c.reportedCode < 0) {
                EXPECT_TRUE(reported.empty());
            } else {
                ASSERT_EQ(reported.size(), 1u);
                EXPECT_EQ(reported[0].drive, 3);
                EXPECT_EQ(reported[0].code, c.reportedCode);
            }
        }
    }
}

TEST_F(DosNames, SaveRefusesDirectoriesAndUnwritableFiles) {
    fs::create_directory(root / "DIR.TAB");
    EXPECT_FALSE(SaveDosFile("D:DIR.TAB", Bytes("x")));
    EXPECT_TRUE(fs::is_directory(root / "DIR.TAB"));
    EXPECT_FALSE(SaveDosFile("E:X.TAB", Bytes("x")));
    EXPECT_EQ(Entries(root), std::vector<std::string>{"DIR.TAB"});
}

// A real read-only directory: the save runs in a child without root's privileges,
// since root may write everywhere.
TEST_F(DosNames, SaveIntoReadOnlyDirectoryFailsAndKeepsOldFile) {
    WriteText(root / "KEEP.TAB", "old content");
    // The file itself may be written by everyone, so it is the directory that stops the save: a
    // replacement needs a new entry there.
    fs::permissions(root / "KEEP.TAB", fs::perms::all);
    // mkdtemp gives mode 0700, which a child that gave up root could not even enter. 0755 lets it
    // find the file but not change the directory.
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group has to go first, since after setuid the process no longer has the right to
        // change it.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(3);
        }
        // Exit code 0 means the save was refused as expected, 1 that it went through, and 3 that
        // root could not be given up. _exit skips the exit handlers and buffers the child copied
        // from the test process.
        _exit(SaveDosFile("D:KEEP.TAB", Bytes("new content")) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Contents(root / "KEEP.TAB"), "old content");
    EXPECT_EQ(Entries(root), std::vector<std::string>{"KEEP.TAB"});
}

// Only a regular file is replaced; whatever else has the name, or is named by a
// link of that name, stays as it was and nothing is left beside it.
TEST_F(DosNames, SaveRefusesEverythingButARegularFile) {
    fs::create_directory(root / "dir");
    ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0600), 0);
    std::vector<std::string> kept = {"dir", "fifo"};
    const bool root_user = geteuid() == 0;
    if (root_user) {
        // Only root may create device nodes, so this kind joins the list only then.
        ASSERT_EQ(mknod((root / "node").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);  // as /dev/null
        kept.push_back("node");
    }
    std::vector<std::string> names;
    for (const std::string& name : kept) {
        names.push_back(name);
        // Every kind is tried directly and through a link. The link's target is relative and so
        // resolves inside the temporary directory.
        fs::create_symlink(name, root / ("to" + name));
        names.push_back("to" + name);
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Looks at the entry itself without following a link, so a link replaced by a file would
        // show as a changed type.
        const fs::file_status before = fs::symlink_status(root / name);
        EXPECT_FALSE(SaveDosFile("D:" + name, Bytes("sheet")));
        EXPECT_EQ(fs::symlink_status(root / name).type(), before.type());
    }
    EXPECT_TRUE(fs::is_character_file(root / "node") || !root_user);
    EXPECT_TRUE(fs::is_fifo(root / "fifo"));
    EXPECT_EQ(Entries(root).size(), names.size());
    EXPECT_TRUE(reported.empty());
}

TEST_F(DosNames, NewFileIsCreatedOnlyWhereNoEntryHasTheName) {
    WriteText(root / "FILE.TAB", "old");
    fs::create_directory(root / "DIR.TAB");
    // The target does not exist, so a check that followed the link would call the name free and
    // the save would create nowhere. The entry alone makes the name taken.
    fs::create_symlink("nowhere", root / "LINK.TAB");
    for (const char* name : {"D:FILE.TAB", "D:DIR.TAB", "D:LINK.TAB"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(DosNameTaken(name));
        // Cleared so that the value checked below can only come from this save.
        errno = 0;
        EXPECT_FALSE(SaveDosFile(name, Bytes("new"), SaveMode::CreateNew));
        EXPECT_EQ(errno, EEXIST);
    }
    EXPECT_FALSE(DosNameTaken("D:FREE.TAB"));
    EXPECT_TRUE(SaveDosFile("D:FREE.TAB", Bytes("new"), SaveMode::CreateNew));
    EXPECT_EQ(Contents(root / "FREE.TAB"), "new");
    EXPECT_EQ(Contents(root / "FILE.TAB"), "old");
    EXPECT_FALSE(fs::exists(root / "nowhere"));
    EXPECT_EQ(Entries(root), (std::vector<std::string>{"DIR.TAB", "FILE.TAB", "FREE.TAB", "LINK.TAB"}));
    EXPECT_TRUE(reported.empty());
}

// The syncs a save made: which, the inode synced and what the target held then.
struct SeenSync {
    SaveSync what;
    ino_t inode;
    std::string target;
};
std::vector<SeenSync> seenSyncs;
// Set by the test before it saves, because the probe is handed only the kind of sync and a
// descriptor.
fs::path syncTarget;

void RecordSync(SaveSync what, int fd) {
    struct stat info {};
    EXPECT_EQ(fstat(fd, &info), 0);
    // The target is read at the moment of the sync, which shows whether the rename has happened
    // yet. A missing file needs its own mark, since Contents would give an empty text for it.
    seenSyncs.push_back({what, info.st_ino, fs::exists(syncTarget) ? Contents(syncTarget) : "<none>"});
}

// The new file reaches the disk before it takes the target's name, and its folder
// after, so that a power loss just after the save cannot bring the old file back.
TEST_F(DosNames, SaveSyncsTheFileBeforeItsRenameAndTheFolderAfterIt) {
    syncTarget = root / "SYNC.TAB";
    struct stat folder {};
    ASSERT_EQ(stat(root.c_str(), &folder), 0);
    for (const SaveMode how : {SaveMode::Replace, SaveMode::CreateNew}) {
        for (const bool named : {false, true}) {
            SCOPED_TRACE(std::string(how == SaveMode::Replace ? "replace" : "new") +
                         (named ? " named" : " unnamed"));
            // The file saved in the round before would make CreateNew refuse, so each round starts
            // without one.
            fs::remove(syncTarget);
            if (how == SaveMode::Replace) {
                WriteText(syncTarget, "old content");
            }
            seenSyncs.clear();
            saveFault = {.named = named, .syncProbe = RecordSync};
            ASSERT_TRUE(SaveDosFile("D:SYNC.TAB", Bytes("new content"), how));
            struct stat saved {};
            ASSERT_EQ(stat(syncTarget.c_str(), &saved), 0);
            ASSERT_EQ(seenSyncs.size(), 2u);
            EXPECT_EQ(seenSyncs[0].what, SaveSync::File);
            // The file synced first is the one that later bears the target's name, and the target
            // still held its old content then, so the sync came before the rename.
            EXPECT_EQ(seenSyncs[0].inode, saved.st_ino);
            EXPECT_EQ(seenSyncs[0].target, how == SaveMode::Replace ? "old content" : "<none>");
            EXPECT_EQ(seenSyncs[1].what, SaveSync::Directory);
            EXPECT_EQ(seenSyncs[1].inode, folder.st_ino);
            // By the time the folder is synced the new content already stands under the name, so
            // it is the finished rename that reaches the disk.
            EXPECT_EQ(seenSyncs[1].target, "new content");
        }
    }
}

// A save killed before it is complete leaves the old file. Its unnamed temporary
// goes with it; a named one (where the file system has no unnamed ones) is removed
// by the next save of that file, unless its process still runs.
TEST_F(DosNames, KilledSaveLeavesNoTemporary) {
    for (const bool named : {false, true}) {
        for (const SaveStep step : {SaveStep::Write, SaveStep::Flush, SaveStep::Close}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(step)) + (named ? " named" : " unnamed"));
            WriteText(root / "KEEP.TAB", "old content");
            // SIGKILL cannot be caught and would end the whole test run, so the save to be killed
            // runs in a child.
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                saveFault = {.step = step, .error = 0, .killed = true, .named = named};
                _exit(SaveDosFile("D:KEEP.TAB", Bytes("new content")) ? 1 : 0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            // If the kill did not happen, the child would leave through _exit and this check would
            // fail.
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), SIGKILL);
            EXPECT_EQ(Contents(root / "KEEP.TAB"), "old content");
            // A named temporary carries the number of its process, as in .KEEP.TAB.1234-0, so a
            // later save can tell whose it was.
            const std::string left = ".KEEP.TAB." + std::to_string(child) + "-0";
            EXPECT_EQ(Entries(root), named ? (std::vector<std::string>{left, "KEEP.TAB"})
                                           : std::vector<std::string>{"KEEP.TAB"});
            if (named) {
                saveFault = {};
                // waitpid has collected the child, so its number no longer belongs to a process
                // and this save may remove the leftover.
                ASSERT_TRUE(SaveDosFile("D:KEEP.TAB", Bytes("saved again")));
                EXPECT_EQ(Entries(root), std::vector<std::string>{"KEEP.TAB"});
            }
        }
    }
    // A running process's temporary and names of another shape are left alone.
    const std::string running = ".KEEP.TAB." + std::to_string(getppid()) + "-0";
    // The parent of the test process is certain to be running, so its number stands for a save
    // still under way.
    WriteText(root / running, "in use");
    WriteText(root / ".KEEP.TAB.other", "not ours");
    ASSERT_TRUE(SaveDosFile("D:KEEP.TAB", Bytes("last")));
    EXPECT_EQ(Entries(root), (std::vector<std::string>{running, ".KEEP.TAB.other", "KEEP.TAB"}));
}

TEST_F(DosNames, FileWithTwoLinksIsWrittenInPlaceAndKeepsOneWholeVersionOnFailure) {
    WriteText(root / "a.tab", "old content");
    fs::create_hard_link(root / "a.tab", root / "b.tab");
    const FileIdentity before = HostFileIdentity(root / "a.tab");
    // A rename would give the new file to a.tab alone and leave b.tab on the old inode. The
    // content is therefore written into the existing file, which the unchanged inode confirms.
    ASSERT_TRUE(SaveDosFile("D:A.TAB", Bytes("new")));
    EXPECT_EQ(Contents(root / "b.tab"), "new");  // the other link sees the new content
    EXPECT_EQ(HostFileIdentity(root / "a.tab").inode, before.inode);
    EXPECT_EQ(Entries(root), (std::vector<std::string>{"a.tab", "b.tab"}));

    // Writing over, then failing: the old content is written back from its copy.
    for (const SaveStep step : {SaveStep::Write, SaveStep::Flush}) {
        SCOPED_TRACE(static_cast<int>(step));
        saveFault = {.step = step, .error = ENOSPC};
        // The new text is longer than the 3 bytes it overwrites, so a restore that wrote them back
        // without cutting the file would leave a tail behind.
        EXPECT_FALSE(SaveDosFile("D:A.TAB", Bytes("a much longer content than before")));
        EXPECT_EQ(Contents(root / "b.tab"), "new");
        EXPECT_EQ(Entries(root), (std::vector<std::string>{"a.tab", "b.tab"}));
    }
    // No room for the copy: nothing is touched.
    saveFault = {.step = SaveStep::None};
    // With the directory closed to writing, the copy needed for a restore cannot be made, so the
    // save must give up before it touches the file. TearDown gives the permission back.
    fs::permissions(root, fs::perms::owner_write, fs::perm_options::remove);
    if (access(root.c_str(), W_OK) != 0) {  // root may write anyway
        EXPECT_FALSE(SaveDosFile("D:A.TAB", Bytes("other")));
        EXPECT_EQ(Contents(root / "b.tab"), "new");
    }
}

TEST_F(DosNames, ReplacementKeepsOwnerGroupAndExtendedAttributes) {
    WriteText(root / "attr.tab", "old");
    // Not every file system takes user attributes or access lists, and setfacl may not be
    // installed; what could not be set here is not checked after the save.
    const bool attributes = setxattr((root / "attr.tab").c_str(), "user.note", "kept", 4, 0) == 0;
    const bool acl =
        std::system(("setfacl -m u:4321:r " + (root / "attr.tab").string() + " 2>/dev/null").c_str()) == 0;
    ASSERT_TRUE(SaveDosFile("D:ATTR.TAB", Bytes("new")));
    EXPECT_EQ(Contents(root / "attr.tab"), "new");
    char value[8] = {};
    if (attributes) {
        // The value is stored without a terminator, so its length is exactly the 4 letters.
        EXPECT_EQ(getxattr((root / "attr.tab").c_str(), "user.note", value, sizeof value), 4);
        EXPECT_EQ(std::string(value, 4), "kept");
    }
    if (acl) {
        // Called with no buffer and size 0, getxattr returns only the length of the value, and -1
        // if the attribute is gone.
        EXPECT_GT(getxattr((root / "attr.tab").c_str(), "system.posix_acl_access", nullptr, 0), 0);
    }
    if (!attributes && !acl) {
        GTEST_LOG_(INFO) << "no extended attributes on this file system: only the content was checked";
    }
    if (geteuid() != 0) {
        // Leaves the test here, so the part below runs only as root; the checks above have already
        // been made.
        GTEST_SKIP() << "owner and group of another user: needs root";
    }
    // Root keeps another user's owner and group by giving them to the new file.
    WriteText(root / "theirs.tab", "old");
    ASSERT_EQ(chown((root / "theirs.tab").c_str(), 1000, 100), 0);
    chmod((root / "theirs.tab").c_str(), 0660);
    const FileIdentity before = HostFileIdentity(root / "theirs.tab");
    ASSERT_TRUE(SaveDosFile("D:THEIRS.TAB", Bytes("new")));
    struct stat info {};
    ASSERT_EQ(stat((root / "theirs.tab").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 1000u);
    EXPECT_EQ(info.st_gid, 100u);
    // The mask removes the file type and leaves the permission, set-id and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0660u);
    EXPECT_NE(HostFileIdentity(root / "theirs.tab").inode, before.inode);  // replaced, not written over
}

TEST_F(DosNames, IdentityTellsAReplacedOrRewrittenFile) {
    EXPECT_FALSE(DosFileIdentity("D:NONE.TAB").exists);
    EXPECT_FALSE(DosFileIdentity("E:X.TAB").exists);
    EXPECT_TRUE(reported.empty());  // a look reports no unmapped drive
    WriteText(root / "id.tab", "one");
    FileReader reader;
    ASSERT_TRUE(OpenDosFileReader("D:ID.TAB", 100, reader));
    CloseFileReader(reader);
    // The reader recorded the identity when it opened the file and keeps it after closing, so a
    // program can later compare the file on disk with the one it read.
    const FileIdentity read = reader.identity;
    EXPECT_TRUE(read.exists);
    EXPECT_EQ(DosFileIdentity("D:ID.TAB"), read);
    ASSERT_TRUE(SaveDosFile("D:ID.TAB", Bytes("two")));  // same size, new inode
    EXPECT_NE(DosFileIdentity("D:ID.TAB"), read);
    const FileIdentity saved = DosFileIdentity("D:ID.TAB");
    {
        // The block closes the stream, and so writes it out, before the identity is taken again;
        // otherwise the file could still have its old size.
        std::ofstream out(root / "id.tab", std::ios::binary | std::ios::app);
        out << "!";  // written over in place: same inode, other size
    }
    EXPECT_NE(DosFileIdentity("D:ID.TAB"), saved);
}

TEST_F(DosNames, SaveUnderFreeNamePassesOverTakenNames) {
    WriteText(root / "RETT0041.KVB", "taken");
    fs::create_directory(root / "RETT0042.KVB");
    fs::create_symlink("nowhere", root / "RETT0043.KVB");
    const auto content = [](SaveBuffer& out) { out.Put(Bytes("store")); };
    // Counting starts at 41, written with four digits. A file, a directory and a link to nothing
    // all count as taken, so 44 is the first free number.
    EXPECT_EQ(SaveUnderFreeName(root, "RETT", ".KVB", 41, driveC, content), (root / "RETT0044.KVB").string());
    EXPECT_EQ(Contents(root / "RETT0044.KVB"), "store");
    EXPECT_EQ(Contents(root / "RETT0041.KVB"), "taken");
    // No higher number helps where the directory is missing, so the call has to end with an empty
    // name and not go on counting.
    EXPECT_EQ(SaveUnderFreeName(root / "missing", "RETT", ".KVB", 41, driveC, content), "");
}
