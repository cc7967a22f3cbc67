// The constant list's commands on the store (take, delete, insert), the hand-over
// of the taken entries onto the screen grid and the exit code of the program.
#include "constants/constant_list.h"

#include "tests/support/constants_fixture.h"

namespace {

// Tests the constant list on two levels: direct calls of DeleteEntry, InsertEntry, TakeEntry and
// HandOver on the global libraryStore and transferList, and whole program runs fed with scripted
// keys. The runs are judged by exit code, screen grid and data file. A script that ends while the
// program still waits for a key yields scriptRanOut, which freezes the screen at that moment for
// inspection. ConstantListTest initialises the store before each test and adds helpers to fill
// library 0 and to read it back as one string; the screen tests use the plain fixture.
class ConstantListTest : public ConstantsFixture {
protected:
    void SetUp() override {
        ConstantsFixture::SetUp();
        ASSERT_EQ(InitStore(), 0);
    }
    // Library 0 with the given slots ("" is an empty slot) and that entry count.
    static void Fill(const std::vector<std::string>& slots) {
        // Empty texts are skipped, not cleared, so Fill needs a freshly initialised store or old
        // entries would remain. A failed ASSERT here leaves only Fill; the calling test goes on.
        Library& library = libraryStore.libraries[0];
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (!slots[i].empty()) {
                ASSERT_TRUE(SetSlotText(library, int(i), slots[i]));
            }
        }
        // The count is never below 1, even for an empty list, which matches what deleting the only
        // entry leaves.
        library.entryCount = static_cast<std::int16_t>(std::max<std::size_t>(slots.size(), 1));
    }
    // Entry count, then the slots up to the first of 200 that matter.
    static std::string Contents(int upTo = 6) {
        std::string text = std::to_string(libraryStore.libraries[0].entryCount) + ":";
        for (int slot = 0; slot < upTo; ++slot) {
            // Slot tells two kinds of emptiness apart: "<empty>" for a slot without a text buffer
            // and "" for a buffer holding an empty text.
            text += (slot > 0 ? "," : "") + Slot(0, slot);
        }
        return text;
    }
};

TEST_F(ConstantListTest, DeleteEntryCases) {
    struct Case {
        const char* what;
        std::vector<std::string> slots;
        int slot;
        std::string expected;
        bool modified;
    };
    // clang-format off
    const Case cases[] = {
        {"the rest moves up", {"a", "b", "c", "d", "e"}, 2, "4:a,b,d,e,<empty>,<empty>", true},
        {"counted empty slots stay counted", {"a", "", "", "d"}, 3, "3:a,<empty>,<empty>,<empty>,<empty>,<empty>", true},
        {"trailing empty slots are dropped", {"a", "b", "", "d"}, 3, "2:a,b,<empty>,<empty>,<empty>,<empty>", true},
        {"the only entry", {"a"}, 0, "1:<empty>,<empty>,<empty>,<empty>,<empty>,<empty>", true},
        {"beyond the entry count nothing happens", {"a", "b"}, 2, "2:a,b,<empty>,<empty>,<empty>,<empty>", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new store, so neither slots nor the modified flag carry over
        // from the case before.
        ResetLibraryStore();
        ASSERT_EQ(InitStore(), 0);
        Fill(c.slots);
        // Counted after Fill, so the difference below is the effect of DeleteEntry alone.
        const long live = allocationControl.live;
        DeleteEntry(0, c.slot);
        EXPECT_EQ(Contents(), c.expected);
        EXPECT_EQ(libraryStore.modified, c.modified);
        // The modified test must come first: in the case beyond the entry count the slot index
        // lies outside `slots` and must not be read.
        if (c.modified && !c.slots[std::size_t(c.slot)].empty()) {
            EXPECT_EQ(allocationControl.live, live - 1);  // the deleted entry's buffer is released
        }
    }
}

TEST_F(ConstantListTest, DeleteAtTheLastSlot) {
    Library& library = libraryStore.libraries[0];
    for (int slot = 0; slot < maxSlots; ++slot) {
        ASSERT_TRUE(SetSlotText(library, slot, "e" + std::to_string(slot)));
    }
    library.entryCount = maxSlots;
    // Each text names its original slot, which makes the shift visible: e0 goes, e1 to e199 move
    // to slots 0 to 198, and slot 199 has nothing to move in.
    DeleteEntry(0, 0);
    EXPECT_EQ(library.entryCount, 199);
    EXPECT_EQ(Slot(0, 0), "e1");
    EXPECT_EQ(Slot(0, 198), "e199");
    EXPECT_EQ(Slot(0, 199), "<empty>");
}

TEST_F(ConstantListTest, InsertEntryCases) {
    struct Case {
        const char* what;
        std::vector<std::string> slots;
        int slot;
        std::string expected;
    };
    // The last case must stay last, because the file check after the loop reads the store it
    // leaves: a, b, c and one counted empty slot. There the insert at slot 5 moves nothing, yet
    // the count grows from 3 to 4.
    const Case cases[] = {
        {"at the top everything moves down", {"a", "b", "c"}, 0, "4:<empty>,a,b,c,<empty>,<empty>"},
        {"in the middle", {"a", "b", "c"}, 1, "4:a,<empty>,b,c,<empty>,<empty>"},
        {"beyond the entries the count still grows", {"a", "b", "c"}, 5, "4:a,b,c,<empty>,<empty>,<empty>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetLibraryStore();
        ASSERT_EQ(InitStore(), 0);
        Fill(c.slots);
        InsertEntry(0, c.slot);
        EXPECT_EQ(Contents(), c.expected);
        EXPECT_TRUE(libraryStore.modified);
    }
    // The counted empty slot is written as NULL.
    EXPECT_NE(LibraryFileBytes().find("a\r\nb\r\nc\r\nNULL\r\nTovi Rast"), std::string::npos);
}

TEST_F(ConstantListTest, InsertWithAFullListLosesTheLastEntry) {
    Library& library = libraryStore.libraries[0];
    for (int slot = 0; slot < maxSlots; ++slot) {
        ASSERT_TRUE(SetSlotText(library, slot, "e" + std::to_string(slot)));
    }
    library.entryCount = maxSlots;
    const long live = allocationControl.live;
    // e10 to e198 move down one slot and e199 is dropped. Its buffer is reused for slot 10, so the
    // number of live allocations stays the same and the slot reads "" and not "<empty>".
    InsertEntry(0, 10);
    EXPECT_EQ(library.entryCount, 200);
    ASSERT_NE(library.slots[10], nullptr);  // the last entry's buffer, emptied
    EXPECT_EQ(Slot(0, 10), "");
    EXPECT_EQ(Slot(0, 11), "e10");
    EXPECT_EQ(Slot(0, 199), "e198");
    EXPECT_EQ(allocationControl.live, live);
}

TEST_F(ConstantListTest, TakingStopsAtTheLimit) {
    Fill({"a", "", "c"});
    // An empty slot can be taken and counts as a line, and the same entry can be taken twice;
    // these three calls fill the limit of 3.
    TakeEntry(0, 0, 3);
    TakeEntry(0, 1, 3);
    TakeEntry(0, 0, 3);
    EXPECT_EQ(transferList.takenCount, 3);
    EXPECT_STREQ(transferList.lines[1], "");
    EXPECT_STREQ(transferList.lines[2], "a");
    Keys({' '});
    TakeEntry(0, 2, 3);
    EXPECT_EQ(transferList.takenCount, 3);
    EXPECT_EQ(KeysLeft(), 0);  // the refusal waited for its key
    // With no keys scripted, the wait after the refusal throws and leaves the message on the
    // screen. The list is reset first so that the final count of 0 shows that nothing was taken.
    Keys({});
    ResetTransferList();
    EXPECT_THROW(TakeEntry(0, 0, 0), KeyScriptExhausted);  // a limit of 0 refuses at once
    EXPECT_NE(Row(24).find("Zu viele Daten zu kopieren! (OK?)"), std::string::npos);
    EXPECT_EQ(transferList.takenCount, 0);
}

TEST_F(ConstantListTest, HandOverWritesTrimmedLinesWithTheEndMark) {
    handOverSettings =
        HandOverSettings{.column = 3, .row = 1, .endMark = '$', .takeLimit = 25, .hostMode = true};
    Fill({"  erste Zeile   ", "", std::string(76, 'x')});
    TakeEntry(0, 0, 25);
    TakeEntry(0, 1, 25);
    TakeEntry(0, 2, 25);
    SetColors(0, 15);
    HandOver();
    // Leading blanks survive and trailing ones go: columns 1 and 2 lie left of the output, then
    // come two blanks of the text, its 11 letters, the end mark and a blank, 17 in all.
    EXPECT_EQ(RowPart(1, 1, 17), "    erste Zeile$ ");
    EXPECT_EQ(RowPart(2, 3, 2), "$ ");
    // The 76 letters fill columns 3 to 78, the mark stands in 79 and column 80 stays blank.
    EXPECT_EQ(RowPart(3, 3, 78), std::string(76, 'x') + "$ ");
    EXPECT_EQ(Attr(3, 1), 0x70);  // the current attribute
    // At the right edge the line is cut, never carried to the next row.
    ResetConsoleGrid();
    // The taken lines are still there after the first hand-over, so a second call can write them
    // again. From column 75 only six letters fit, and the end mark is cut off too.
    handOverSettings.column = 75;
    HandOver();
    EXPECT_EQ(RowPart(3, 75, 6), "xxxxxx");
    EXPECT_EQ(RowPart(4, 1, 3), "   ");
}

TEST_F(ConstantListTest, HostModeHandsOverWhatWasTakenInOrder) {
    WriteDataFile("A\r\na1\r\na2\r\nTovi Rast\r\nB\r\nb1   \r\nTovi Rast\r\n");
    // In each group the first Enter opens a library, the second takes the current entry and Esc
    // goes back to the libraries; the last Esc ends the program. The order of taking, a2, b1, a1,
    // decides the rows, not the order in the file.
    const std::vector<int> keys = Script({Key::Enter, Key::Down, Key::Enter, Key::Esc,  // a2 from library 1
                                          Key::Down, Key::Enter, Key::Enter, Key::Esc,  // b1 from library 2
                                          Key::Up, Key::Enter, Key::Enter, Key::Esc, Key::Esc});  // a1
    // The exit code equals the three entries taken. The first row ends in a frame character
    // because the line is written over the list screen, which is not cleared.
    EXPECT_EQ(Run(hostArgs, keys), 3);
    EXPECT_EQ(RowPart(1, 3, 4), "a2$═");
    EXPECT_EQ(RowPart(2, 3, 4), "b1$ ");
    EXPECT_EQ(RowPart(3, 3, 3), "a1$");
    EXPECT_EQ(DataFile(),
              "A\r\na1\r\na2\r\nTovi Rast\r\nB\r\nb1   \r\nTovi Rast\r\n");  // unchanged, not written
}

TEST_F(ConstantListTest, WithoutHostModeNothingIsHandedOver) {
    // Runs without a data file need one key before the libraries appear, hence the leading blank
    // here and in the tests on the defaults. One entry is taken, but the exit code stays 0.
    EXPECT_EQ(Run({"mv"}, Script({' ', Key::Enter, Key::Enter, Key::Esc, Key::Esc})), 0);
    EXPECT_EQ(transferList.takenCount, 1);
    EXPECT_EQ(Row(1), std::string(80, ' '));
    // Window arguments alone leave a take limit of 0.
    EXPECT_EQ(Run({"mv", "3", "2", "78", "24"}, Script({' ', Key::Enter, Key::Enter})), scriptRanOut);
    EXPECT_NE(Row(24).find("Zu viele Daten zu kopieren!"), std::string::npos);
}

TEST_F(ConstantListTest, ChangesInTheListAreSavedAtTheEnd) {
    WriteDataFile("A\r\na1\r\na2\r\na3\r\nTovi Rast\r\n");
    // Del removes a1, Down moves from a2 to a3, and Ins puts an empty slot before a3, which the
    // file shows as NULL.
    EXPECT_EQ(Run({"mv"}, Script({Key::Enter, Key::Del, Key::Down, Key::Ins, Key::Esc, Key::Esc})), 0);
    EXPECT_EQ(DataFile(),
              Padded("A") + "\r\na2\r\nNULL\r\na3\r\nTovi Rast\r\n");  // the name comes back padded
}

}  // namespace

namespace {

// Takes a string because the frame characters are several bytes long in UTF-8; std::string's fill
// constructor repeats a single byte only.
std::string Repeat(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

using ConstantListScreenTest = ConstantsFixture;

TEST_F(ConstantListScreenTest, ListScreenOfTheDefaults) {
    EXPECT_EQ(Run({"mv"}, Script({' ', Key::Enter})), scriptRanOut);
    EXPECT_EQ(Row(1),
              "╔═F1[INFO]" + Repeat("═", 19) + "LIB[01]═[Allgemeine]" + Repeat("═", 17) + "X[001]Y[001]═╗");
    EXPECT_EQ(RowPart(2, 3, 76),
              " Farady-Konstante" + std::string(20, ' ') + "F = 9.648456    *10^4     C/mol        ");
    EXPECT_EQ(RowPart(23, 3, 34), " Magnetisches Monoment des Protons");
    EXPECT_EQ(RowPart(24, 3, 76),
              "▒▒[↑↓]:Ausw▒[CR]:Aufn▒[E]:Edit▒[DEL]:Lösch▒[INS]:Einf▒[D]:Druck▒[ESC]:End▒▒▒");
    // Attr takes column then row, while RowPart takes row, column and length. The attribute is the
    // low three bits of the background times 16 plus the foreground: 4 on 11 gives 3 * 16 + 4 =
    // 0x34.
    EXPECT_EQ(Attr(3, 2), 0x34);   // the current line: 4 on 11
    EXPECT_EQ(Attr(3, 3), 0x1E);   // the others: 14 on 1
    EXPECT_EQ(Attr(67, 1), 0x70);  // the indicator: 0 on 15
}

TEST_F(ConstantListScreenTest, EmptySlotsAreBlankLinesAndTheListReopensOnTheFirstSlot) {
    WriteDataFile("A\r\na1\r\nTovi Rast\r\n");
    // The cursor may go past the only entry. Fifty steps from slot 0 reach slot 50, shown as 051
    // because the indicator counts from 1, and the list has scrolled so that this line is the
    // lowest, row 23.
    EXPECT_EQ(Run({"mv"}, Script({Key::Enter, Times(50, Key::Down)})), scriptRanOut);
    EXPECT_EQ(RowPart(1, 67, 14), "X[001]Y[051]═╗");
    EXPECT_EQ(RowPart(23, 3, 76), std::string(76, ' '));
    EXPECT_EQ(Attr(3, 23), 0x34);
    EXPECT_EQ(Run({"mv"}, Script({Key::Enter, Times(50, Key::Down), Key::Esc, Key::Enter})), scriptRanOut);
    EXPECT_NE(Row(1).find("X[001]Y[001]"), std::string::npos);
    EXPECT_EQ(RowPart(2, 3, 3), "a1 ");
    EXPECT_EQ(Attr(3, 2), 0x34);
}

TEST_F(ConstantListScreenTest, EditingFromTheList) {
    EXPECT_EQ(Run({"mv"}, Script({' ', Key::Enter, Key::Down, 'e'})), scriptRanOut);
    EXPECT_EQ(RowPart(24, 3, 76),
              Repeat("▒", 10) + "[RETURN]:Änderungaufnehmen▒▒[ESC]:ohne Änderung beenden" + Repeat("▒", 11));
    EXPECT_EQ(Attr(3, 3), 0x70);  // the line being edited: 0 on 15
    // Already set although no character was typed and Return was not pressed.
    EXPECT_TRUE(libraryStore.modified);

    // At the full length a typed character replaces the one under the cursor.
    EXPECT_EQ(Run({"mv"}, Script({' ', Key::Enter, Key::Down, 'E', 'Z', Key::Enter, Key::Esc, Key::Esc})), 0);
    const std::string file = DataFile();
    EXPECT_NE(file.find("ZUniverselle (molare) Gaskonstante"), std::string::npos);
    EXPECT_EQ(Slot(0, 1).size(), 76u);
}

TEST_F(ConstantListScreenTest, OtherCharacterKeysBeep) {
    // Both characters beep and the list stays open, waiting for the next key.
    EXPECT_EQ(Run({"mv"}, Script({' ', Key::Enter, 'x', 'q'})), scriptRanOut);
    EXPECT_EQ(Beeps(), 2);
    EXPECT_EQ(transferList.takenCount, 0);
}

}  // namespace
