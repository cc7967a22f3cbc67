// The library store: the data file reader and writer, the defaults, the search
// for the data file, and the store's limits against outside files.
#include "constants_store/library_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/allocation.h"
#include "platform/dos_names.h"

namespace {

// An empty slot is a null pointer and reads as "<empty>", which keeps it apart from an entry whose
// text has no characters.
std::string Slot(int library, int slot) {
    const ConstantEntry* entry = libraryStore.libraries[library].slots[slot];
    return entry == nullptr ? "<empty>" : std::string(entry->text);
}

std::string Name(int library) { return libraryStore.libraries[library].name; }

// Passes the bytes to the reader without a file. The length comes from the string, so zero bytes
// and Ctrl-Z inside the text reach the reader.
int Parse(const std::string& text) {
    return ParseLibraryFile(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string Repeat(char c, int count) { return std::string(static_cast<std::size_t>(count), c); }

// The store, the allocation counter and the save fault are global. Each test therefore starts from
// a freshly set up store and has its own temporary directory, and TearDown releases the store
// again.
class LibraryStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The allocation counter is reset before InitStore, as a failure still armed by an earlier
        // test would otherwise hit the setup.
        ResetAllocation();
        ResetDosNames();
        ResetLibraryStore();
        ASSERT_EQ(InitStore(), 0);
        // mkdtemp writes the final name over the X characters, so this has to be a writable array.
        char pattern[] = "/tmp/braskel_store_XXXXXX";
        root = mkdtemp(pattern);
        oldDir = std::filesystem::current_path();
    }
    void TearDown() override {
        // The test may have moved into root, so the old directory comes back before root is
        // deleted.
        std::filesystem::current_path(oldDir);
        std::filesystem::remove_all(root);
        ResetLibraryStore();
        ResetAllocation();
    }
    std::string File(const std::string& name) const { return root + "/" + name; }
    static void Write(const std::string& path, const std::string& bytes) {
        // Binary mode here and in Read keeps CR, LF and Ctrl-Z as the bytes they are.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream out;
        out << in.rdbuf();
        return out.str();
    }
    std::string root;
    std::filesystem::path oldDir;
};

TEST_F(LibraryStoreTest, InitStoreGivesFifteenBlankPositions) {
    // All fifteen positions exist from the start, but just the first counts as a library.
    EXPECT_EQ(libraryStore.libraryCount, 1);
    for (const Library& library : libraryStore.libraries) {
        EXPECT_STREQ(library.name, " ");
        // A blank library has a count of 1 with a null slot, not a count of 0; this is why it is
        // saved with one NULL line.
        EXPECT_EQ(library.entryCount, 1);
        EXPECT_EQ(library.slots[0], nullptr);
    }
}

TEST_F(LibraryStoreTest, InitStoreReportsMemoryShortage) {
    ResetLibraryStore();
    // The seven libraries before this allocation succeed and the eighth fails, in the middle of
    // the setup.
    FailAllocationAt(7);
    EXPECT_EQ(InitStore(), storeOutOfMemory);
}

TEST_F(LibraryStoreTest, DefaultsHoldFourLibrariesAndTwentyTwoColumnLines) {
    ASSERT_EQ(InstallDefaults(), 0);
    EXPECT_EQ(libraryStore.libraryCount, 4);
    // The defaults do not count as a change, so a program ended without edits writes no file.
    EXPECT_FALSE(libraryStore.modified);
    EXPECT_EQ(Name(0), "Allgemeine" + Repeat(' ', 30));
    EXPECT_EQ(Name(1), "Physik" + Repeat(' ', 34));
    EXPECT_EQ(Name(2), "Chemie" + Repeat(' ', 34));
    EXPECT_EQ(Name(3), "Geowissenschaft" + Repeat(' ', 25));
    EXPECT_EQ(libraryStore.libraries[0].entryCount, 22);
    EXPECT_EQ(libraryStore.libraries[1].entryCount, 1);
    EXPECT_EQ(libraryStore.libraries[1].slots[0], nullptr);
    for (int i = 0; i < 22; ++i) {
        SCOPED_TRACE(i);
        // Every default line fills the 76 characters of an entry. The symbol stands at offset 37
        // and the equals sign at 39, so " Farady-Konstante" with its 17 characters takes 20 blanks
        // before the F.
        EXPECT_EQ(Slot(0, i).size(), 76u);
        EXPECT_EQ(Slot(0, i).substr(39, 2), "= ");
    }
    EXPECT_EQ(Slot(0, 0), " Farady-Konstante" + Repeat(' ', 20) + "F = 9.648456    *10^4     C/mol        ");
    EXPECT_EQ(Slot(0, 1).substr(37, 26), "R = 8.31441               ");
    EXPECT_EQ(Slot(0, 18).substr(37), "uo= 12.566370614*10^-7    H/m          ");
    EXPECT_EQ(Slot(0, 21), " Magnetisches Monoment des Protons   up= 1.4106171   *10^-26   J/T          ");
    EXPECT_EQ(libraryStore.libraries[0].slots[22], nullptr);
}

TEST_F(LibraryStoreTest, DefaultsReportMemoryShortage) {
    // The libraries were allocated in SetUp, so the count starts with the entries and the sixth
    // one fails.
    FailAllocationAt(5);
    EXPECT_EQ(InstallDefaults(), storeOutOfMemory);
}

TEST_F(LibraryStoreTest, SavedDefaultsRunTogetherOnOnePhysicalLine) {
    ASSERT_EQ(InstallDefaults(), 0);
    const std::string path = File("BRASKEL.KVB");
    ASSERT_EQ(SaveLibraries(path), 4);
    const std::string bytes = Read(path);
    const std::string firstSection = "Allgemeine" + Repeat(' ', 30) + "\r\n";
    ASSERT_EQ(bytes.substr(0, firstSection.size()), firstSection);
    const std::size_t lineEnd = bytes.find("\r\n", firstSection.size());
    // 22 entries of 76 characters make 1672. A full entry is written without a line end, so the 9
    // characters of the terminator follow directly.
    EXPECT_EQ(lineEnd - firstSection.size(), 1672u + 9u);
    EXPECT_EQ(bytes.substr(lineEnd - 9, 11), "Tovi Rast\r\n");
    EXPECT_EQ(bytes.substr(lineEnd + 2), "Physik" + Repeat(' ', 34) + "\r\nNULL\r\nTovi Rast\r\n" + "Chemie" +
                                             Repeat(' ', 34) + "\r\nNULL\r\nTovi Rast\r\n" +
                                             "Geowissenschaft" + Repeat(' ', 25) +
                                             "\r\nNULL\r\nTovi Rast\r\n");

    const std::string before = LibraryFileBytes();
    ResetLibraryStore();
    ASSERT_EQ(InitStore(), 0);
    ASSERT_EQ(LoadLibraries(path), 4);
    // The reader cuts the long line after every 76 characters, which gives back the same 22
    // entries and, when saved, the same bytes.
    EXPECT_EQ(LibraryFileBytes(), before);
    EXPECT_EQ(libraryStore.libraries[0].entryCount, 22);
    EXPECT_EQ(Slot(0, 21).substr(0, 34), " Magnetisches Monoment des Protons");
}

TEST_F(LibraryStoreTest, EntryLengthsAroundTheLimitAndEmptySlotsSurviveTheRoundTrip) {
    Library& library = libraryStore.libraries[0];
    SetLibraryName(library, "Test");
    library.entryCount = 4;
    // 75, 76 and 3 characters, with slot 1 left empty. The 75 get a line end and the 76 do not, so
    // "c  " follows them on the same line and keeps its blanks.
    ASSERT_TRUE(SetSlotText(library, 0, Repeat('a', 75)));
    ASSERT_TRUE(SetSlotText(library, 2, Repeat('b', 76)));
    ASSERT_TRUE(SetSlotText(library, 3, "c  "));
    const std::string bytes = LibraryFileBytes();
    EXPECT_EQ(bytes,
              "Test\r\n" + Repeat('a', 75) + "\r\nNULL\r\n" + Repeat('b', 76) + "c  \r\nTovi Rast\r\n");

    ResetLibraryStore();
    ASSERT_EQ(InitStore(), 0);
    ASSERT_EQ(Parse(bytes), 1);
    EXPECT_EQ(libraryStore.libraries[0].entryCount, 4);
    EXPECT_EQ(Slot(0, 0), Repeat('a', 75));
    EXPECT_EQ(Slot(0, 1), "<empty>");
    EXPECT_EQ(Slot(0, 2), Repeat('b', 76));
    EXPECT_EQ(Slot(0, 3), "c  ");
}

TEST_F(LibraryStoreTest, EmptyLibraryIsWrittenWithOneNullLine) {
    SetLibraryName(libraryStore.libraries[0], "Leer");
    EXPECT_EQ(LibraryFileBytes(), "Leer\r\nNULL\r\nTovi Rast\r\n");
}

// How the reader takes files it did not write.
TEST_F(LibraryStoreTest, ReaderCases) {
    // result is what the parser returns. For an empty file it is 0, while libraryCount stays at
    // the 1 that InitStore set.
    struct Case {
        const char* what;
        std::string file;
        int result;
        int libraryCount;
        std::string expected;  // per library: name | entry count | slots, separated by ";"
    };
    const std::string s76 = Repeat('x', 76);
    // Some rules are easy to break here. "null " with a blank is text, not an empty slot. A line
    // of 76 characters is taken without its line end, which then reads as an empty entry. A name
    // is cut at 41 characters and its rest is dropped, not read as an entry. The literal after
    // \x1a is split because the B would otherwise belong to the hex escape, and the length 27
    // keeps the zero bytes in the string.
    const Case cases[] = {
        {"empty file", "", 0, 1, " |1|<empty>;"},
        {"null in any case is an empty slot, terminator in capitals",
         "N1\nnull\nNull\nnULL\nTOVI RAST\nN2\nnull \ntovi rast\n", 2, 2,
         "N1|3|<empty>,<empty>,<empty>;N2|1|null ;"},
        {"name followed by the terminator gives no entries", "Name  \r\nTovi Rast\r\n", 1, 1, "Name  |0|;"},
        {"LF alone, CR LF and trailing blanks", "A \nx  \r\ny\nTovi Rast", 1, 1, "A |2|x  ,y;"},
        {"Ctrl-Z ends the file",
         "A\nx\nTovi Rast\n\x1a"
         "B\ny\nTovi Rast\n",
         1, 1, "A|1|x;"},
        {"a 76-character line needs no line end", "A\n" + s76 + s76 + "Tovi Rast\n", 1, 1,
         "A|2|" + s76 + "," + s76 + ";"},
        {"a longer line continues as the next slot", "A\n" + s76 + "yz\nTovi Rast\n", 1, 1,
         "A|2|" + s76 + ",yz;"},
        {"a 76-character line with a line end leaves an empty line", "A\n" + s76 + "\nTovi Rast\n", 1, 1,
         "A|2|" + s76 + ",;"},
        {"a name line is cut to 41 characters", Repeat('n', 60) + "\nTovi Rast\n", 1, 1,
         Repeat('n', 41) + "|0|;"},
        {"an unfinished section is kept", "A\nx\nTovi Rast\nB\ny\n", 2, 2, "A|1|x;B|1|y;"},
        {"a zero byte ends a line's text", std::string("A\0b\nNull\0x\nx\0y\nTovi Rast\0z\n", 27), 1, 1,
         "A|2|<empty>,x;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetLibraryStore();
        // The store must be set up again for each case, as the parser fills positions that already
        // exist.
        ASSERT_EQ(InitStore(), 0);
        EXPECT_EQ(Parse(c.file), c.result);
        EXPECT_EQ(libraryStore.libraryCount, c.libraryCount);
        // The store is written out as one string, so a wrong name, count or slot shows in a single
        // comparison.
        std::string got;
        for (int k = 0; k < libraryStore.libraryCount; ++k) {
            const Library& library = libraryStore.libraries[k];
            got += Name(k) + "|" + std::to_string(library.entryCount) + "|";
            for (int slot = 0; slot < std::max<int>(library.entryCount, 0); ++slot) {
                got += (slot > 0 ? "," : "") + Slot(k, slot);
            }
            got += ";";
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(LibraryStoreTest, ReaderStopsAtFifteenLibrariesAndTwoHundredSlots) {
    std::string file;
    // 17 libraries go beyond the limit of 15, and the second one, with 230 entries, goes beyond
    // the limit of 200 slots.
    for (int k = 0; k < 17; ++k) {
        file += "L" + std::to_string(k) + "\n";
        if (k == 1) {
            for (int i = 0; i < 230; ++i) {
                file += "e" + std::to_string(i) + "\n";
            }
        }
        file += "Tovi Rast\n";
    }
    EXPECT_EQ(Parse(file), 15);
    EXPECT_EQ(libraryStore.libraryCount, 15);
    EXPECT_EQ(libraryStore.libraries[1].entryCount, 200);
    // e0 to e199 are kept; the 30 lines after them are passed over up to the terminator.
    EXPECT_EQ(Slot(1, 199), "e199");
    EXPECT_EQ(Name(2), "L2");  // the skipped lines did not spill into the next section
    EXPECT_EQ(Name(14), "L14");
}

TEST_F(LibraryStoreTest, MemoryShortageWhileLoadingKeepsWhatWasRead) {
    ASSERT_EQ(InitStore(), 0);
    // "x" is allocation 0, "y" is 1 and "z" is 2. B therefore keeps "y" alone, and its count
    // covers just that entry.
    FailAllocationAt(2);
    EXPECT_EQ(Parse("A\nx\nTovi Rast\nB\ny\nz\nw\nTovi Rast\n"), storeOutOfMemory);
    EXPECT_EQ(libraryStore.libraryCount, 2);
    EXPECT_EQ(libraryStore.libraries[1].entryCount, 1);
    EXPECT_EQ(Slot(1, 0), "y");
}

// Every allocation of a load may fail: the load then reports it, keeps what it read
// and holds no buffer outside the store.
TEST_F(LibraryStoreTest, MemorySweepOverALoad) {
    const std::string file = "A\nx\nNULL\ny\nTovi Rast\nB\nTovi Rast\nC\nz\nw\nTovi Rast\n";
    // failAt rises until a load gets through. The file has four entries with text, x, y, z and w,
    // and NULL needs no buffer, so rounds 0 to 3 fail and round 4 ends the loop.
    for (long failAt = 0;; ++failAt) {
        SCOPED_TRACE(failAt);
        ResetLibraryStore();
        ResetAllocation();
        ASSERT_EQ(InitStore(), 0);
        // Armed after InitStore, so that 0 means the first entry and not the first library.
        FailAllocationAt(failAt);
        const int result = Parse(file);
        long buffers = 0;
        for (const Library& library : libraryStore.libraries) {
            for (const ConstantEntry* entry : library.slots) {
                buffers += entry != nullptr ? 1 : 0;
            }
        }
        // Each live allocation must be a library or an entry found in a slot. A higher number
        // would mean a buffer that nothing in the store points to.
        EXPECT_EQ(allocationControl.live, maxLibraries + buffers);
        if (result != storeOutOfMemory) {
            EXPECT_EQ(result, 3);
            EXPECT_EQ(failAt, 4);  // four entries, so the fifth allocation was never made
            break;
        }
        // Each allocation before the failing one became an entry that was kept.
        EXPECT_EQ(buffers, failAt);
        EXPECT_GE(libraryStore.libraryCount, 1);
        // A save after the shortage keeps everything that was read.
        ResetAllocation();
        // With failAt 0 library A has its name and no entry, so the terminator follows the name.
        // In the later rounds "x" is there.
        const std::string saved = LibraryFileBytes();
        EXPECT_EQ(saved.substr(0, 5), failAt == 0 ? "A\r\nTo" : "A\r\nx\r");
    }
}

TEST_F(LibraryStoreTest, MissingOrUnwritableFiles) {
    // A missing file gives 0 libraries, and the failed save below gives 0 as well.
    EXPECT_EQ(LoadLibraries(File("NONE.KVB")), 0);
    std::filesystem::current_path(root);
    EXPECT_EQ(LoadLibraries("BRASKEL.KVB"), 0);
    Write(File("braskel.kvb"), "A\nx\nTovi Rast\n");
    EXPECT_EQ(LoadLibraries("BRASKEL.KVB"), 1);  // found whatever the case on disk
    EXPECT_EQ(SaveLibraries(root + "/no/such/dir/BRASKEL.KVB"), 0);
}

TEST_F(LibraryStoreTest, FailedSaveKeepsTheOldFile) {
    const std::string path = File("BRASKEL.KVB");
    Write(path, "old");
    // The fault hits the write step with the error of a full disk.
    saveFault = {.step = SaveStep::Write, .error = ENOSPC};
    EXPECT_EQ(SaveLibraries(path), 0);
    // The old bytes survive, and the single entry in the directory shows that the failed save left
    // no other file behind.
    EXPECT_EQ(Read(path), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), std::filesystem::directory_iterator()),
              1);
}

TEST_F(LibraryStoreTest, FindDataFileSearchesCurrentDirectoryThenPelkanThenPath) {
    const std::string cwd = root + "/cwd", pelkan = root + "/pelkan", path = root + "/path";
    for (const auto& dir : {cwd, pelkan, path}) {
        std::filesystem::create_directory(dir);
    }
    std::filesystem::current_path(cwd);
    const char* oldPath = getenv("PATH");
    // PATH belongs to the whole process, so its value is kept here and put back at the end of the
    // test.
    const std::string savedPath = oldPath != nullptr ? oldPath : "";
    unsetenv("PELKAN");
    // PATH holds the test directory alone, which keeps the real program directories out of the
    // search.
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(FindDataFile("braskel.kvb"), "");
    Write(path + "/BRASKEL.KVB", "p");
    // The files are added from the last place searched to the first, so each new one has to win
    // over those already there. The result carries the spelling on disk, not the one asked for.
    EXPECT_EQ(FindDataFile("braskel.kvb"), path + "/BRASKEL.KVB");
    setenv("PELKAN", pelkan.c_str(), 1);
    Write(pelkan + "/BRASKEL.KVB", "k");
    EXPECT_EQ(FindDataFile("braskel.kvb"), pelkan + "/BRASKEL.KVB");
    Write(cwd + "/BRASKEL.KVB", "c");
    EXPECT_EQ(FindDataFile("BRASKEL.KVB"), cwd + "/BRASKEL.KVB");
    unsetenv("PELKAN");
    setenv("PATH", savedPath.c_str(), 1);
}

TEST_F(LibraryStoreTest, TrimAndPad) {
    std::string text = "ab  ";
    TrimRight(text);
    EXPECT_EQ(text, "ab");
    text = "   ";
    TrimRight(text);
    EXPECT_EQ(text, "");
    PadRight(text, 3);
    EXPECT_EQ(text, "   ");
    text = "longer";
    // PadRight fills up to a width and does not shorten a text that is longer already.
    PadRight(text, 3);
    EXPECT_EQ(text, "longer");
    char buffer[6] = "ab";
    // The buffer size wins over the width of 40: six bytes hold five characters and the closing
    // zero.
    PadRight(buffer, 40, sizeof buffer);
    EXPECT_STREQ(buffer, "ab   ");
}

}  // namespace

// A file holding more than the store takes is read up to the limits and marked,
// so that the end never rewrites it without what was left out unasked.
TEST_F(LibraryStoreTest, FileBeyondTheLimitsIsMarkedPartial) {
    // Builds a file of the given number of libraries, each with the same number of entries.
    const auto file = [](int sections, int entries) {
        std::string text;
        for (int k = 0; k < sections; ++k) {
            text += "L" + std::to_string(k) + "\r\n";
            for (int i = 0; i < entries; ++i) {
                text += "e" + std::to_string(i) + "\r\n";
            }
            text += "Tovi Rast\r\n";
        }
        return text;
    };
    struct Case {
        const char* what;
        int sections, entries;
        int read;
        bool partial;
    };
    // Each limit is tried exactly at its value, which is a full load, and beyond it, which is a
    // partial one.
    const Case cases[] = {
        {"15 libraries", 15, 1, 15, false},
        {"16 libraries", 16, 1, 15, true},
        {"200 entries", 1, 200, 1, false},
        {"210 entries", 1, 210, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetLibraryStore();
        ASSERT_EQ(InitStore(), 0);
        const std::string path = File("BRASKEL.KVB");
        Write(path, file(c.sections, c.entries));
        EXPECT_EQ(LoadLibraries(path), c.read);
        EXPECT_EQ(libraryStore.partialLoad, c.partial);
        // int{maxSlots} gives std::min two values of the same type, which it needs. 210 entries
        // come out as 200.
        EXPECT_EQ(libraryStore.libraries[0].entryCount, std::min(c.entries, int{maxSlots}));
    }
    ResetLibraryStore();
    ASSERT_EQ(InitStore(), 0);
    // A load cut short by memory is marked as well: e0 to e2 fit, and the fourth entry fails.
    FailAllocationAt(3);
    EXPECT_EQ(Parse(file(1, 10)), storeOutOfMemory);
    EXPECT_TRUE(libraryStore.partialLoad);
}

TEST_F(LibraryStoreTest, ChangedDataFileIsToldFromTheOneRead) {
    const std::string path = File("BRASKEL.KVB");
    EXPECT_EQ(LoadLibraries(path), 0);
    // The file was missing at the load and still is, so nothing has changed.
    EXPECT_FALSE(DataFileChanged(path));
    Write(path, "B\r\nTovi Rast\r\n");  // another run wrote it since
    EXPECT_TRUE(DataFileChanged(path));

    EXPECT_EQ(LoadLibraries(path), 1);
    // A new load takes the file as it is now for the comparisons that follow.
    EXPECT_FALSE(DataFileChanged(path));
    Write(path + ".new", "C\r\nx\r\nTovi Rast\r\n");
    // The rename puts another file under the same name, and that must count as a change just like
    // a write in place.
    std::filesystem::rename(path + ".new", path);
    EXPECT_TRUE(DataFileChanged(path));
    std::filesystem::remove(path);
    EXPECT_FALSE(DataFileChanged(path));  // nothing there to lose
}

TEST_F(LibraryStoreTest, RescueFileGoesBesideTheDataFileUnderAFreeName) {
    ASSERT_EQ(InstallDefaults(), 0);
    const std::string expected = LibraryFileBytes();
    const std::string dir = File("suite");
    std::filesystem::create_directory(dir);
    const std::string name = SaveLibrariesToRescue(dir + "/BRASKEL.KVB");
    // The call returns the bare file name without its directory, so the directory is put in front
    // to read the file.
    ASSERT_EQ(name.size(), 12u);
    EXPECT_EQ(name.substr(0, 4), "RETT");
    EXPECT_EQ(Read(dir + "/" + name), expected);
    // The next one passes over the name taken; a DOS name goes to the current directory.
    const std::string second = SaveLibrariesToRescue(dir + "/BRASKEL.KVB");
    EXPECT_NE(second, name);
    std::filesystem::current_path(root);
    // The path has no directory part, so the file lands in the current directory, which is root
    // here.
    const std::string here = SaveLibrariesToRescue("BRASKEL.KVB");
    EXPECT_EQ(Read(File(here)), expected);
    // Where nothing can be written at all: empty.
    saveFault = {.step = SaveStep::Write, .error = ENOSPC};
    // The empty name is how a caller learns that the store was saved nowhere.
    EXPECT_EQ(SaveLibrariesToRescue(dir + "/BRASKEL.KVB"), "");
}
