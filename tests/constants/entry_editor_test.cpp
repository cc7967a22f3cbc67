// Editing an entry in place and the position indicator on the title row.
#include "constants/entry_editor.h"

#include "platform/results.h"
#include "tests/support/constants_fixture.h"

namespace {

// Each test starts with library 0 holding "a", "b" and "c" in slots 0 to 2 and a count of 3. Slots
// from 3 on are empty, so a grown count or an untouched slot shows at once.
class EntryEditorTest : public ConstantsFixture {
protected:
    void SetUp() override {
        ConstantsFixture::SetUp();
        ASSERT_EQ(InitStore(), 0);
        Library& library = libraryStore.libraries[0];
        ASSERT_TRUE(SetSlotText(library, 0, "a"));
        ASSERT_TRUE(SetSlotText(library, 1, "b"));
        ASSERT_TRUE(SetSlotText(library, 2, "c"));
        library.entryCount = 3;
    }
    // The list's viewer state with the cursor on the slot in window row `row`.
    static TextViewerState OnSlot(int slot, int row) {
        TextViewerState state;
        state.windowLeft = mainWindow.x1;
        state.windowTop = mainWindow.y1;
        state.windowRight = mainWindow.x2;
        // The bottom window row stays outside the list area: with y2 at 24 the list ends on row
        // 23.
        state.windowBottom = mainWindow.y2 - 1;
        state.line = slot;
        state.row = row;
        return state;
    }
};

TEST_F(EntryEditorTest, EscOnAnEmptySlotLeavesBlanksAndGrowsTheCount) {
    Keys({'x', Key::Esc});
    // Esc drops the typed x, yet slot 10 now holds blanks. The count becomes 10 + 1 = 11, and the
    // gap, slots 3 to 9, is saved as seven NULL lines.
    EXPECT_EQ(EditEntry(0, OnSlot(10, 11)), LeftWith::Esc);
    EXPECT_EQ(Slot(0, 10), std::string(75, ' '));
    EXPECT_EQ(libraryStore.libraries[0].entryCount, 11);
    EXPECT_EQ(LibraryFileBytes(),
              " \r\na\r\nb\r\nc\r\nNULL\r\nNULL\r\nNULL\r\nNULL\r\nNULL\r\nNULL\r\nNULL\r\n" +
                  std::string(75, ' ') + "\r\nTovi Rast\r\n");
}

TEST_F(EntryEditorTest, EnterAndTabStoreTheEditWithItsBlanks) {
    for (int ending : {Key::Enter, Key::Tab}) {
        SCOPED_TRACE(ending);
        // The first round leaves "Xb" in the slot; without this reset the second round would edit
        // that text.
        ASSERT_TRUE(SetSlotText(libraryStore.libraries[0], 1, "b"));
        Keys({'X', ending});
        EXPECT_EQ(EditEntry(0, OnSlot(1, 2)), ending == Key::Enter ? LeftWith::Enter : LeftWith::Tab);
        EXPECT_EQ(Slot(0, 1), "Xb" + std::string(74, ' '));
        // The edited line is drawn back in the current line's colours on its row 3.
        EXPECT_EQ(RowPart(3, 3, 3), "Xb ");
        EXPECT_EQ(Attr(3, 3), 0x34);  // 4 on 11 (background shown as 3)
    }
}

TEST_F(EntryEditorTest, AFullLengthEntryIsEditedWhole) {
    // 10 + 56 + 10 = 76 characters, with digits at both ends so that a character lost on either
    // side shows.
    const std::string full = "0123456789" + std::string(56, '-') + "0123456789";
    ASSERT_TRUE(SetSlotText(libraryStore.libraries[0], 2, full));
    Keys({Key::Enter});
    EXPECT_EQ(EditEntry(0, OnSlot(2, 3)), LeftWith::Enter);
    EXPECT_EQ(Slot(0, 2), full);
    EXPECT_EQ(RowPart(4, 3, 76), full);
}

TEST_F(EntryEditorTest, MemoryShortForTheSlotLeavesItAlone) {
    FailAllocationAt(0);
    Keys({' '});
    EXPECT_EQ(EditEntry(0, OnSlot(5, 6)), -2);
    EXPECT_EQ(Slot(0, 5), "<empty>");
    EXPECT_EQ(libraryStore.libraries[0].entryCount, 3);
    EXPECT_EQ(KeysLeft(), 0);  // the message waited for its key
}

TEST_F(EntryEditorTest, PositionIndicatorAtTheRightOfTheTitleRow) {
    TextViewerState state = OnSlot(0, 1);
    // This window does not reach row 1, so the indicator has to leave it and put it back.
    SetWindow(10, 5, 60, 20);
    SetColors(14, 1);
    ShowPosition(state);
    EXPECT_EQ(RowPart(1, 66, 14), " X[001]Y[001] ");
    EXPECT_EQ(Attr(67, 1), 0x70);
    EXPECT_EQ(GetWindow().left, 10);  // window and attribute are back
    EXPECT_EQ(GetAttribute(), 0x1E);
    state.line = 149;
    state.columnIndex = 41;
    ShowPosition(state);
    EXPECT_EQ(RowPart(1, 67, 12), "X[042]Y[150]");
}

}  // namespace
