// The constants program's start-up and library screen on the test console:
// command line, first screen, renaming, adding and removing libraries, the end.
#include "constants/library_screen.h"

#include <new>

#include "tests/support/constants_fixture.h"

namespace {

using LibraryScreenTest = ConstantsFixture;

// The piece is a string and not a char because box-drawing characters take several bytes in UTF-8.
std::string Repeat(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

TEST_F(LibraryScreenTest, RefusesWithoutMv) {
    // "mvx" and "m" show that the argument must match as a whole; a common beginning is not
    // enough. The loop further down shows that case does not matter.
    const std::vector<std::vector<std::string_view>> refused = {{}, {"x"}, {"mvx"}, {"/c"}, {"m"}};
    for (const auto& args : refused) {
        SCOPED_TRACE(args.empty() ? "no argument" : std::string(args[0]));
        // The grid is cleared for each round, so rows 1 and 2 can hold nothing but this run's
        // output. The message has 27 characters, and 53 blanks fill the row to 80.
        ResetConsoleGrid();
        EXPECT_EQ(Run(args, Script({})), refusedExitCode);
        EXPECT_EQ(Row(1), "Diese Datei braucht morvel!" + std::string(53, ' '));
        EXPECT_EQ(Row(2), std::string(80, ' '));
        EXPECT_EQ(DataFile(), "<none>");
    }
    for (std::string_view mv : {"MV", "Mv", "mV"}) {
        SCOPED_TRACE(std::string(mv));
        ResetLibraryStore();
        // The blank answers the message about the missing data file, and Esc then ends the program
        // with status 0.
        EXPECT_EQ(Run({mv}, Script({' ', Key::Esc})), 0);
    }
}

TEST_F(LibraryScreenTest, CommandLineSettings) {
    // One command line and the settings it must lead to. After "mv" come the window corners x1,
    // y1, x2, y2, then the hand-over column, row, end mark and take limit. Host mode is on as soon
    // as a hand-over value follows the window, and a window alone leaves all hand-over fields at
    // zero. Values outside their range are either limited, as column 200 to 80 and take limit -4
    // to 0, or replaced by the default, as end mark 300 by 36.
    struct Case {
        const char* what;
        std::vector<std::string_view> args;
        MainWindow window;
        HandOverSettings handOver;
    };
    // clang-format off
    const Case cases[] = {
        {"mv only: defaults", {"mv"}, {3, 2, 78, 24}, {3, 1, 36, 25, false}},
        {"window only: no hand-over", {"mv", "5", "3", "70", "20"}, {5, 3, 70, 20}, {0, 0, 0, 0, false}},
        {"all ten: host mode", {"mv", "4", "3", "77", "23", "5", "2", "35", "10", "0"}, {4, 3, 77, 23}, {5, 2, 35, 10, true}},
        {"take limit above the list is capped", {"mv", "3", "2", "78", "24", "3", "1", "36", "99", "0"}, {3, 2, 78, 24}, {3, 1, 36, 25, true}},
        {"negative take limit takes nothing", {"mv", "3", "2", "78", "24", "3", "1", "36", "-4", "0"}, {3, 2, 78, 24}, {3, 1, 36, 0, true}},
        {"hand-over place beyond the screen is limited", {"mv", "3", "2", "78", "24", "200", "90", "36", "25", "0"}, {3, 2, 78, 24}, {80, 25, 36, 25, true}},
        {"end mark beyond a byte is the default", {"mv", "3", "2", "78", "24", "3", "1", "300", "25", "0"}, {3, 2, 78, 24}, {3, 1, 36, 25, true}},
        {"window beyond the screen is the default", {"mv", "3", "2", "90", "24"}, {3, 2, 78, 24}, {0, 0, 0, 0, false}},
        {"window without a title row is the default", {"mv", "3", "1", "78", "24"}, {3, 2, 78, 24}, {0, 0, 0, 0, false}},
        {"reversed corners are the default", {"mv", "70", "2", "10", "24"}, {3, 2, 78, 24}, {0, 0, 0, 0, false}},
        {"missing hand-over values use the defaults", {"mv", "3", "2", "78", "24", "7", "2"}, {3, 2, 78, 24}, {7, 2, 36, 25, true}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The settings are globals, so without this reset a case could pass on values left by the
        // one before.
        ResetLibraryScreen();
        ReadCommandLine(c.args);
        EXPECT_EQ(mainWindow.x1, c.window.x1);
        EXPECT_EQ(mainWindow.y1, c.window.y1);
        EXPECT_EQ(mainWindow.x2, c.window.x2);
        EXPECT_EQ(mainWindow.y2, c.window.y2);
        EXPECT_EQ(handOverSettings.column, c.handOver.column);
        EXPECT_EQ(handOverSettings.row, c.handOver.row);
        EXPECT_EQ(handOverSettings.endMark, c.handOver.endMark);
        EXPECT_EQ(handOverSettings.takeLimit, c.handOver.takeLimit);
        EXPECT_EQ(handOverSettings.hostMode, c.handOver.hostMode);
    }
}

TEST_F(LibraryScreenTest, FirstScreenWithoutDataFile) {
    // The missing file is reported before the screen is drawn.
    EXPECT_EQ(Run({"mv"}, Script({})), scriptRanOut);
    // An empty script ends the run at the first wait for a key. The message is therefore still on
    // row 24 when the screen is looked at.
    EXPECT_NE(Row(24).find("Fehler bei Daten-Datei-Öffnen! (OK?)"), std::string::npos);

    EXPECT_EQ(Run({"mv"}, Script({' '})), scriptRanOut);
    // The title row adds up to 80 columns: two corners, 23 and 24 line characters, and 31
    // characters of text starting in column 25.
    EXPECT_EQ(Row(1), "╔" + Repeat("═", 23) + "*** KONSTANTEN-BIBLEOTHEKEN ***" + Repeat("═", 24) + "╗");
    EXPECT_EQ(RowPart(3, 13, 55), "╔" + Repeat("═", 53) + "╗");
    EXPECT_EQ(RowPart(4, 13, 55), "║ LIB 01  [" + Padded("Allgemeine") + "]  ║");
    EXPECT_EQ(RowPart(7, 13, 55), "║ LIB 04  [" + Padded("Geowissenschaft") + "]  ║");
    // Four libraries take rows 4 to 7, so the key box follows on row 8. Its place depends on the
    // number of libraries.
    EXPECT_EQ(RowPart(8, 13, 55), "╠" + Repeat("═", 53) + "╣");
    EXPECT_EQ(RowPart(9, 13, 55), "║ F1:  Informationen            F2:  Editieren        ║");
    EXPECT_EQ(RowPart(10, 13, 55), "║ F3:  Hinzufügen               F4:  Entfernen        ║");
    EXPECT_EQ(RowPart(11, 13, 55), "╚" + Repeat("═", 53) + "╝");
    EXPECT_EQ(RowPart(12, 13, 55), std::string(55, ' '));
    EXPECT_EQ(RowPart(24, 3, 76),
              Repeat("▒", 13) + "Up/Dn:markieren▒▒▒RETURN:Ausführen▒▒▒ESC:beenden" + Repeat("▒", 15));
    // Attr takes the column first, while RowPart takes the row first. Column 24 is the first
    // character of the name, behind the 11 characters of "║ LIB 01  [" that start in column 13.
    // The attribute byte holds the background in its high half and the text colour in its low
    // half; a background of 11 keeps its low three bits, 11 - 8 = 3, hence 0x30 for the other
    // libraries.
    EXPECT_EQ(Attr(24, 4), 0x4F);   // the chosen library: 15 on 4
    EXPECT_EQ(Attr(24, 5), 0x30);   // the others: 0 on 11 (background shown as 3)
    EXPECT_EQ(Attr(17, 9), 0x1F);   // key box: 15 on 1
    EXPECT_EQ(Attr(30, 1), 0x0E);   // title: 14 on 0
    EXPECT_EQ(Attr(10, 15), 0x70);  // window colours 0 on 15 (background shown as 7)
}

TEST_F(LibraryScreenTest, MonochromeColours) {
    // With 7 as the last argument the colours come down to 0 and 15, and the chosen library is the
    // reverse of the list around it.
    EXPECT_EQ(Run({"mv"}, Script({' '}), 7), scriptRanOut);
    EXPECT_EQ(Attr(24, 4), 0x0F);  // chosen library 15 on 0
    EXPECT_EQ(Attr(24, 5), 0x70);  // list 0 on 15
    EXPECT_EQ(Attr(17, 9), 0x70);  // key box 0 on 15
}

TEST_F(LibraryScreenTest, EndingWithoutChangeWritesNoFileAndClearsTheScreen) {
    // Moving the choice is no change to the store, so the end neither asks nor writes.
    EXPECT_EQ(Run({"mv"}, Script({' ', Key::Down, Key::Down, Key::Esc})), 0);
    EXPECT_EQ(DataFile(), "<none>");
    // Row 4 held LIB 01 while the menu was up.
    EXPECT_EQ(Row(4), std::string(80, ' '));
}

TEST_F(LibraryScreenTest, MenuWrapsAndKeepsItsChoice) {
    EXPECT_EQ(Run({"mv"}, Script({' ', Key::Up})), scriptRanOut);
    EXPECT_EQ(Attr(24, 7), 0x4F);  // from LIB 01 up to LIB 04
    EXPECT_EQ(Attr(24, 4), 0x30);
    // Down from LIB 04 wraps the other way and lands on LIB 01 again.
    EXPECT_EQ(Run({"mv"}, Script({' ', Key::Up, Key::Down})), scriptRanOut);
    EXPECT_EQ(Attr(24, 4), 0x4F);
}

TEST_F(LibraryScreenTest, RenameTakesOnlyEnter) {
    // The first Esc leaves the name field and drops "Neu", the second ends the program. The unset
    // modified flag is what keeps the file from being written.
    EXPECT_EQ(Run({"mv"}, Script({' ', Key::Down, Key::F2, "Neu", Key::Esc, Key::Esc})), 0);
    EXPECT_EQ(Name(1), Padded("Physik"));
    EXPECT_FALSE(libraryStore.modified);
    EXPECT_EQ(DataFile(), "<none>");

    ResetLibraryStore();
    // Typing inserts in front of the old name, so "Neu " and "Physik" become "Neu Physik", padded
    // with 30 blanks to 40 characters.
    EXPECT_EQ(Run({"mv"}, Script({' ', Key::Down, Key::F2, "Neu ", Key::Enter, Key::Esc})), 0);
    EXPECT_EQ(Name(1), Padded("Neu Physik"));
    EXPECT_NE(DataFile().find("\r\nNeu Physik" + std::string(30, ' ') + "\r\nNULL\r\n"), std::string::npos);
}

TEST_F(LibraryScreenTest, AddDialogNumbersWrapAndNamingCreatesLibraries) {
    // With a data file present no message opens at the start, so the scripts need no leading
    // blank.
    WriteDataFile("A\r\nTovi Rast\r\nB\r\nTovi Rast\r\nC\r\nTovi Rast\r\n");
    EXPECT_EQ(Run({"mv"}, Script({Key::F3})), scriptRanOut);
    EXPECT_EQ(RowPart(8, 15, 41),
              "LIB-Nummer: 03" + std::string(27, ' '));  // key box starts on row 7 with 3 libraries
    EXPECT_EQ(RowPart(8, 15, 12), "LIB-Nummer: ");
    ResetLibraryStore();
    EXPECT_EQ(Run({"mv"}, Script({Key::F3, Key::Enter})), scriptRanOut);
    EXPECT_EQ(RowPart(8, 27, 2), "04");
    EXPECT_EQ(RowPart(9, 27, 39), std::string(39, ' '));
    ResetLibraryStore();
    // The dialog opens on 03, the last library in use, and each Enter steps one position on.
    // Twelve steps reach 15, and the thirteenth wraps to 01.
    EXPECT_EQ(Run({"mv"}, Script({Key::F3, Times(13, Key::Enter)})), scriptRanOut);
    EXPECT_EQ(RowPart(8, 27, 2), "01");
    EXPECT_EQ(RowPart(9, 27, 1), "A");

    // Naming position 5 makes position 4 a library too; Esc in the editor still names.
    ResetLibraryStore();
    EXPECT_EQ(Run({"mv"}, Script({Key::F3, Key::Enter, Key::Enter, Key::Down, Key::Enter, "Neu", Key::Esc,
                                  Key::Esc, Key::Esc})),
              0);
    // Two Enters lead from 03 to 05. The count must cover position 5, so position 4 comes into use
    // with its blank name.
    EXPECT_EQ(libraryStore.libraryCount, 5);
    EXPECT_EQ(Name(3), " ");
    EXPECT_EQ(Name(4), Padded("Neu"));
    // A, B and C were read with no entries and are written without an entry line. The two new
    // libraries have a count of one empty slot, which is written as NULL.
    EXPECT_EQ(DataFile(), "A\r\nTovi Rast\r\nB\r\nTovi Rast\r\nC\r\nTovi Rast\r\n \r\nNULL\r\nTovi Rast\r\n" +
                              Padded("Neu") + "\r\nNULL\r\nTovi Rast\r\n");
}

TEST_F(LibraryScreenTest, RemoveRefusals) {
    // A has no entries and B has two, so the refusal for A in the first position cannot come from
    // its contents.
    WriteDataFile("A\r\nTovi Rast\r\nB\r\nx\r\ny\r\nTovi Rast\r\n");
    EXPECT_EQ(Run({"mv"}, Script({Key::F4})), scriptRanOut);
    EXPECT_NE(Row(24).find("Zugriff verweigert! (OK?)"), std::string::npos);
    ResetLibraryStore();
    EXPECT_EQ(Run({"mv"}, Script({Key::Down, Key::F4})), scriptRanOut);
    EXPECT_NE(Row(24).find("LIB ist nicht leer! (OK?)"), std::string::npos);
    ResetLibraryStore();
    // The blank after each refusal closes the message and the menu goes on; the file stays as it
    // was.
    EXPECT_EQ(Run({"mv"}, Script({Key::F4, ' ', Key::Down, Key::F4, ' ', Key::Esc})), 0);
    EXPECT_EQ(libraryStore.libraryCount, 2);
    EXPECT_EQ(DataFile(), "A\r\nTovi Rast\r\nB\r\nx\r\ny\r\nTovi Rast\r\n");
}

TEST_F(LibraryScreenTest, RemovingAnEmptyLibraryMovesTheOthersUp) {
    // B holds a single NULL line, which counts as empty and allows the removal.
    WriteDataFile("A\r\nTovi Rast\r\nB\r\nNULL\r\nTovi Rast\r\nC\r\nc1\r\nc2\r\nTovi Rast\r\n");
    // The question takes J or j only.
    for (int answer : {int('n'), int('N'), Key::Esc}) {
        SCOPED_TRACE(answer);
        ResetLibraryStore();
        EXPECT_EQ(Run({"mv"}, Script({Key::Down, Key::F4, answer, Key::Esc})), 0);
        EXPECT_EQ(libraryStore.libraryCount, 3);
    }
    ResetLibraryStore();
    EXPECT_EQ(Run({"mv"}, Script({Key::Down, Key::F4})), scriptRanOut);
    EXPECT_NE(Row(24).find("Sind Sie sicher?! [ESC:ABBRECH] (J/N)"), std::string::npos);
    ResetLibraryStore();
    // C moves from position 3 to position 2 together with its entries, and the changed store is
    // written at the end.
    EXPECT_EQ(Run({"mv"}, Script({Key::Down, Key::F4, 'j', Key::Esc})), 0);
    EXPECT_EQ(libraryStore.libraryCount, 2);
    EXPECT_EQ(Name(1), "C");
    EXPECT_EQ(Slot(1, 1), "c2");
    EXPECT_EQ(Name(2), "B");  // the removed library waits behind the last one
    // B still stands in the store behind the last library, but the writer stops at libraryCount
    // and leaves it out.
    EXPECT_EQ(DataFile(), "A\r\nTovi Rast\r\nC\r\nc1\r\nc2\r\nTovi Rast\r\n");
}

TEST_F(LibraryScreenTest, MemoryShortAtStartUpEndsWithZero) {
    // Allocations are counted from 0, and InitStore makes the first 15, one for each library.
    // Number 3 therefore fails while the store is being set up.
    FailAllocationAt(3);
    EXPECT_EQ(Run({"mv"}, Script({})), scriptRanOut);
    EXPECT_NE(Row(24).find("Unzureichende Speicher (OK?)"), std::string::npos);
    ResetAllocation();
    FailAllocationAt(3);
    EXPECT_EQ(Run({"mv"}, Script({' '})), 0);
    ResetLibraryStore();
    ResetAllocation();
    FailAllocationAt(15 + 4);  // the fifth default entry
    // The first blank answers the missing data file, the second the memory message. The status is
    // 0 here as well.
    EXPECT_EQ(Run({"mv"}, Script({' ', ' '})), 0);
    ResetLibraryStore();
    ResetAllocation();
    WriteDataFile("A\r\nx\r\ny\r\nTovi Rast\r\n");
    // After the 15 libraries, "x" is allocation 15 and "y" is 16. The failure hits an entry during
    // loading, which has its own message.
    FailAllocationAt(15 + 1);
    EXPECT_EQ(Run({"mv"}, Script({})), scriptRanOut);
    EXPECT_NE(Row(24).find("Datei-Laden beendet wegen Speichermangel!"), std::string::npos);
}

TEST_F(LibraryScreenTest, HostModeFindsTheDataFileOnPelkan) {
    std::filesystem::create_directory(root + "/suite");
    std::filesystem::create_directory(root + "/work");
    // The name on disk is in small letters. The edit must go back to this file and must not create
    // a second one in the working directory.
    WriteDataFile("Gefunden\r\nTovi Rast\r\n", "suite/braskel.kvb");
    std::filesystem::current_path(root + "/work");
    setenv("PELKAN", (root + "/suite").c_str(), 1);
    // The file is found through PELKAN, so no message has to be answered before F2.
    EXPECT_EQ(Run(hostArgs, Script({Key::F2, "X", Key::Enter, Key::Esc})), 0);
    EXPECT_EQ(DataFile("suite/braskel.kvb"), "XGefunden" + std::string(31, ' ') + "\r\nTovi Rast\r\n");
    EXPECT_FALSE(std::filesystem::exists(root + "/work/BRASKEL.KVB"));
    // Without host mode the data file is the one in the current directory.
    ResetLibraryStore();
    EXPECT_EQ(Run({"mv"}, Script({' ', Key::Esc})), 0);
    // PELKAN is still set here, but without host mode the bare name is kept and the missing file
    // in the working directory is reported.
    EXPECT_EQ(libraryStore.dataFilePath, "BRASKEL.KVB");
}

TEST_F(LibraryScreenTest, CentredColumn) {
    // Columns 3 to 78 are 76 wide. 31 characters starting at 25 leave 22 columns before the text
    // and 23 after it.
    EXPECT_EQ(CentredColumn(3, 78, 31), 25);
    // A text wider than its window starts to the left of it: 4 characters over one or two columns
    // start at column 0.
    EXPECT_EQ(CentredColumn(1, 1, 4), 0);
    EXPECT_EQ(CentredColumn(1, 2, 4), 0);
    EXPECT_EQ(CentredColumn(1, 4, 3), 1);
}

}  // namespace

namespace {

// Builds a data file of count libraries without entries, named L0, L1 and so on. The last name
// shows how far a file was read.
std::string Sections(int count) {
    std::string text;
    for (int k = 0; k < count; ++k) {
        text += "L" + std::to_string(k) + "\r\nTovi Rast\r\n";
    }
    return text;
}

// Collects the names in dir that begin with RETT. A directory is listed in no fixed order, so a
// caller may index the result only where it does not matter which file comes first.
std::vector<std::string> RescueFiles(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("RETT", 0) == 0) {
            names.push_back(name);
        }
    }
    return names;
}

}  // namespace

TEST_F(LibraryScreenTest, DataFileNotReadWholeIsRewrittenOnlyWhenTheUserSaysSo) {
    // One library more than the 15 the store takes, so L15 is left out of the load.
    const std::string file = Sections(16);
    WriteDataFile(file);
    EXPECT_EQ(Run({"mv"}, Script({})), scriptRanOut);
    EXPECT_NE(Row(24).find("Datei-Laden beendet: mehr als 15 LIBs oder 200 Einträge! (OK?)"),
              std::string::npos);

    // The first blank answers the load message, F2 with X and Enter turns L0 into XL0, and Esc
    // asks for the end.
    const std::vector<int> changed = Script({' ', Key::F2, "X", Key::Enter, Key::Esc});
    EXPECT_EQ(Run({"mv"}, changed), scriptRanOut);
    EXPECT_NE(Row(24).find("Datei nicht ganz gelesen, trotzdem überschreiben? [ESC:ABBRECH] (J/N)"),
              std::string::npos);
    // Esc stays on the library screen; N keeps the file and writes the store beside it.
    EXPECT_EQ(Run({"mv"}, Script({changed, Key::Esc, Key::Esc, 'n'})), scriptRanOut);
    EXPECT_NE(Row(24).find("Bibliotheken gespeichert in RETT"), std::string::npos);
    // N keeps the data file, and the blank closes the message naming the rescue file.
    EXPECT_EQ(Run({"mv"}, Script({changed, Key::Esc, Key::Esc, 'n', ' '})), 0);
    EXPECT_EQ(DataFile(), file);
    const std::vector<std::string> rescued = RescueFiles(root);
    // There are two files because the run before had already written its own when its script ran
    // out at the message.
    ASSERT_EQ(rescued.size(), 2u);
    EXPECT_EQ(DataFile(rescued[0]).substr(0, 3), "XL0");
    // J writes over it.
    EXPECT_EQ(Run({"mv"}, Script({changed, 'j'})), 0);
    EXPECT_EQ(DataFile().substr(0, 3), "XL0");
    // Overwriting costs the library that was never read, which is why the question comes first.
    EXPECT_EQ(DataFile().find("L15"), std::string::npos);
}

TEST_F(LibraryScreenTest, DataFileChangedByAnotherRunIsNeverWrittenOverUnasked) {
    WriteDataFile(Sections(2));
    Keys({});
    // The start and the save are called directly and not through Run, so that one loaded store can
    // go through several attempts to save.
    ASSERT_EQ(StartConstants(std::vector<std::string_view>{"mv"}), keepRunning);
    libraryStore.modified = true;
    EXPECT_TRUE(SaveStoreAtEnd());  // unchanged: written without a question
    WriteDataFile(Sections(3));     // the other run's end
    const std::string theirs = DataFile();
    Keys({});
    // The exception shows that the save stopped at the question; the key it waits for is not
    // there.
    EXPECT_THROW(SaveStoreAtEnd(), KeyScriptExhausted);
    EXPECT_NE(Row(24).find("Datei wurde inzwischen geändert, trotzdem überschreiben? [ESC:ABBRECH] (J/N)"),
              std::string::npos);
    Keys({Key::Esc});
    // False means that the program must not end. N and J below both give true, N with the store in
    // a rescue file and J with the other run's file replaced.
    EXPECT_FALSE(SaveStoreAtEnd());
    Keys({'n', ' '});
    EXPECT_TRUE(SaveStoreAtEnd());
    EXPECT_EQ(DataFile(), theirs);
    ASSERT_EQ(RescueFiles(root).size(), 1u);
    EXPECT_EQ(DataFile(RescueFiles(root)[0]), Sections(2));
    Keys({'j'});
    EXPECT_TRUE(SaveStoreAtEnd());
    EXPECT_EQ(DataFile(), Sections(2));
    // Each answer took exactly the keys given for it.
    EXPECT_EQ(KeysLeft(), 0);
}

TEST_F(LibraryScreenTest, FailedEndSaveGoesToARescueFileOrStays) {
    // A directory under the data file's name can be neither read nor replaced. The program starts
    // with the defaults, and the save at the end fails.
    std::filesystem::create_directory(root + "/BRASKEL.KVB");
    const std::vector<int> changed = Script({' ', Key::F2, "X", Key::Enter, Key::Esc});
    EXPECT_EQ(Run({"mv"}, Script({changed, ' '})), scriptRanOut);
    EXPECT_NE(Row(24).find("Bibliotheken gespeichert in RETT"), std::string::npos);
    // One blank closes the message about the failed save, the next the one naming the rescue file.
    EXPECT_EQ(Run({"mv"}, Script({changed, ' ', ' '})), 0);
    ASSERT_EQ(RescueFiles(root).size(), 2u);
    EXPECT_EQ(DataFile(RescueFiles(root)[0]).substr(0, 11), "XAllgemeine");
    // The rescue files are removed here so that the last check of this test finds only what the
    // final run leaves.
    for (const std::string& name : RescueFiles(root)) {
        std::filesystem::remove(root + "/" + name);
    }
    // Nothing can be written (a full disk): the program stays on the library screen.
    std::filesystem::remove(root + "/BRASKEL.KVB");
    WriteDataFile(Sections(1));
    // The fault hits the rescue file as well as the data file. The Down in the next script is
    // still taken by the menu, because the program has not ended.
    saveFault = {.step = SaveStep::Write, .error = ENOSPC};
    EXPECT_EQ(Run({"mv"}, Script({Key::F2, "X", Key::Enter, Key::Esc, ' ', Key::Down})), scriptRanOut);
    EXPECT_NE(Row(1).find("*** KONSTANTEN-BIBLEOTHEKEN ***"), std::string::npos);
    EXPECT_EQ(DataFile(), Sections(1));
    EXPECT_TRUE(RescueFiles(root).empty());
}

// Memory running out on the library screen ends the program as an end signal
// would: the changed store is saved, the status is the abnormal end's.
TEST_F(LibraryScreenTest, MemoryRunningOutOnTheScreenSavesTheStore) {
    WriteDataFile(Sections(1));
    Keys(Script({Key::F2, "X", Key::Enter}));
    toolkitProfile = ConstantsProfile(false);
    // The key read after the script is where memory runs out.
    static PcKey (*scriptedKey)() = nullptr;
    // The console holds a plain function pointer, which a lambda with captures cannot become. The
    // old reader is therefore kept in a static variable that the lambda can reach.
    scriptedKey = console.readKey;
    console.readKey = [] {
        // No key waiting means that the script is used up. Until then the keys go through the
        // scripted reader.
        if (!console.keyPressed()) {
            throw std::bad_alloc();
        }
        return scriptedKey();
    };
    const int status = RunConstantsProgram(std::vector<std::string_view>{"mv"});
    // The console is shared by all tests, so the scripted reader has to be put back.
    console.readKey = scriptedKey;
    EXPECT_EQ(status, abnormalEndExitCode);
    EXPECT_EQ(DataFile().substr(0, 3), "XL0");
    EXPECT_TRUE(RescueFiles(root).empty());
}

TEST_F(LibraryScreenTest, EndSignalEndsAtOnceOnlyWithoutChanges) {
    // False leaves the ending to the caller. With a changed store the hook returns true and sets
    // breakPending instead, so that the program can save first.
    EXPECT_FALSE(ConstantsEndHook(SIGHUP));
    EXPECT_EQ(breakPending, 0);
    libraryStore.modified = true;
    EXPECT_TRUE(ConstantsEndHook(SIGTERM));
    EXPECT_EQ(breakPending, 1);
    EXPECT_TRUE(ConstantsEndHook(SIGHUP));  // a second one waits for the first
    // The flag is global and would look like an end signal to the next test.
    breakPending = 0;
}
