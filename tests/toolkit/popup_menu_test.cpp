/*
 * Drives PopupMenu with scripted keys and checks its result, the choice it leaves behind, its
 * beeps and the grid it draws, then tests ParseKeyList, which sorts the caller's list of accepted
 * keys into two tables. The menu's shape, colours and current choice travel in the global
 * menuSettings instead of parameters, so a test sets them through Shape before the call and reads
 * the choice back afterwards. In a key list a 0 announces a scan code, 256 accepts every ordinary
 * key and 257 ends the list.
 */
#include <array>

#include "platform/results.h"
#include "tests/support/key_script.h"
#include "tests/support/screen_fixture.h"

namespace {

constexpr auto itemLaden = "laden"_cp437;
constexpr auto itemSichern = "sichern"_cp437;
constexpr auto itemDrucken = "drucken"_cp437;
constexpr auto itemVerzeichnis = "Verzeichnis"_cp437;
constexpr auto itemEnde = "Ende"_cp437;
constexpr auto itemHilfe = "Hilfe"_cp437;
// The array holds views and owns no text, so the named constants above must live at least as long
// as it does.
const std::array<std::string_view, 6> items = {itemLaden,       itemSichern, itemDrucken,
                                               itemVerzeichnis, itemEnde,    itemHilfe};

// The help hook is a plain function without access to a test object, so its count lives here and
// has to be zeroed before each case.
int helpCalls = 0;
void CountHelp() { ++helpCalls; }

class PopupMenuTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // 0 on 7 gives attribute 0x70 for ordinary items and 7 on 0 gives 0x07 for the highlighted
        // one; the drawing test expects these two values.
        menuSettings.normalForeground = 0;
        menuSettings.normalBackground = 7;
        menuSettings.highlightForeground = 7;
        menuSettings.highlightBackground = 0;
    }
    // The choice is input and output at once: PopupMenu starts on it and writes the final item
    // back. The step is the distance between item starts in a row and is narrowed to eight bits,
    // so it must stay within 0 to 255.
    static void Shape(int columns, int rows, int choice, int step = 10) {
        menuSettings.columns = static_cast<std::int16_t>(columns);
        menuSettings.rows = static_cast<std::int16_t>(rows);
        menuSettings.choice = static_cast<std::int16_t>(choice);
        menuSettings.columnStep = static_cast<std::uint8_t>(step);
    }
};

}  // namespace

TEST_F(PopupMenuTest, NavigationWrapsAroundTheGrid) {
    struct Case {
        const char* name;
        int columns;
        int rows;
        int choice;
        std::vector<int> keys;
        int result;
        int finalChoice;
    };
    // Items are numbered row by row from 0, so item = row * columns + column. In the 3 x 2 grid
    // item 5 is the last of the second row; Home leads to 3, and Up from item 1 wraps to 1 + 3 =
    // 4.
    const Case cases[] = {
        {"bar of 4: Right on the last item wraps to the first", 4, 1, 3, Script({Key::Right, Key::Enter}), 13,
         0},
        {"bar of 4: Left on the first wraps to the last", 4, 1, 0, Script({Key::Left, Key::Enter}), 13, 3},
        {"column of 5: Up from the top wraps to the bottom", 1, 5, 0, Script({Key::Up, Key::Enter}), 13, 4},
        {"column of 5: Down from the bottom wraps to the top", 1, 5, 4, Script({Key::Down, Key::Enter}), 13,
         0},
        {"2 x 2: Right at a row's end goes to the next row", 2, 2, 1, Script({Key::Right, Key::Enter}), 13,
         2},
        {"2 x 2: Left on item 0 goes to the very last", 2, 2, 0, Script({Key::Left, Key::Enter}), 13, 3},
        {"2 x 2: Left at a row's start goes to the previous row", 2, 2, 2, Script({Key::Left, Key::Enter}),
         13, 1},
        {"2 x 2: Down in the last row goes to the top row", 2, 2, 3, Script({Key::Down, Key::Enter}), 13, 1},
        {"3 x 2: Up in the top row goes to the last row", 3, 2, 1, Script({Key::Up, Key::Enter}), 13, 4},
        {"3 x 2: Home goes to the row's first item", 3, 2, 5, Script({Key::Home, Key::Enter}), 13, 3},
        {"3 x 2: End goes to the row's last item", 3, 2, 3, Script({Key::End, Key::Enter}), 13, 5},
        {"a choice of -1 starts on item 0", 4, 1, -1, {13}, 13, 0},
        {"a choice of columns x rows starts on item 0", 2, 2, 4, {13}, 13, 0},
        {"Esc returns 27 and keeps the highlighted item", 4, 1, 1, Script({Key::Right, Key::Esc}), 27, 2},
        {"Tab is not accepted: a beep, then Enter", 4, 1, 2, {9, 13}, 13, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Shape(c.columns, c.rows, c.choice);
        Keys(c.keys);
        // The list accepts just Enter. Esc is not in it, yet it ends the menu with 27, and the
        // cursor keys move the highlight without being listed.
        EXPECT_EQ(PopupMenu(2, 3, items, {13, 257}), c.result);
        EXPECT_EQ(menuSettings.choice, c.finalChoice);
        EXPECT_EQ(KeysLeft(), 0);
    }
}

TEST_F(PopupMenuTest, AcceptedExtendedKeysEndTheMenuAndOthersMove) {
    Shape(4, 1, 1);
    // Right moves from item 1 to 2. Up is in the accepted list, so it ends the menu with its scan
    // code instead of moving the highlight.
    Keys({0, int(ScanCode::Right), 0, int(ScanCode::Up)});
    EXPECT_EQ(PopupMenu(2, 3, items, {13, 0, int(ScanCode::Up), 0, int(ScanCode::Down), 257}),
              int(ScanCode::Up));
    EXPECT_EQ(menuSettings.choice, 2);
    // No new Shape here: the second call goes on from the choice the first one left, 2, and two
    // steps left bring it to 0.
    Keys({0, int(ScanCode::Left), 0, int(ScanCode::Left), 0, int(ScanCode::Down)});
    EXPECT_EQ(PopupMenu(2, 3, items, {13, 0, int(ScanCode::Up), 0, int(ScanCode::Down), 257}),
              int(ScanCode::Down));
    EXPECT_EQ(menuSettings.choice, 0);
    EXPECT_EQ(Beeps(), 0);
}

TEST_F(PopupMenuTest, UnacceptedKeysBeep) {
    Shape(4, 1, 0);
    Keys({9, 'x', 10, 0, int(ScanCode::F1), 0, int(ScanCode::Del), 13});  // 10: Ctrl+J is not Enter
    EXPECT_EQ(PopupMenu(2, 3, items, {13, 257}), 13);
    // Tab, 'x', 10, F1 and Del make five beeps. An extended key counts once, not once for its 0
    // and once for its scan code.
    EXPECT_EQ(Beeps(), 5);
    EXPECT_EQ(menuSettings.choice, 0);
}

TEST_F(PopupMenuTest, AllOrdinaryKeysAccepted) {
    Shape(4, 1, 0);
    Keys({'q'});
    EXPECT_EQ(PopupMenu(2, 3, items, {256, 257}), 'q');
}

TEST_F(PopupMenuTest, DrawsTheGridAndLeavesTheLastItemHighlighted) {
    SetAttribute(0x1F);
    Shape(3, 2, 0, 12);
    // Right goes from item 0 to 1 and Down from 1 to 1 + 3 = 4. Esc leaves the menu drawn, so the
    // result can be read from the screen.
    Keys(Script({Key::Right, Key::Down, Key::Esc}));
    EXPECT_EQ(PopupMenu(2, 3, items, {13, 257}), 27);
    EXPECT_EQ(menuSettings.choice, 4);
    EXPECT_EQ(Row(2), std::string(80, ' '));
    // With a step of 12 the items start at columns 2, 14 and 26.
    EXPECT_EQ(RowPart(3, 1, 40), " laden       sichern     drucken        ");
    EXPECT_EQ(RowPart(4, 1, 40), " Verzeichnis Ende        Hilfe          ");
    EXPECT_EQ(Attr(2, 3), 0x70);   // item 0 back in the normal colours
    EXPECT_EQ(Attr(14, 3), 0x70);  // item 1 visited and left
    EXPECT_EQ(Attr(14, 4), 0x07);  // item 4 stays highlighted
    // "Ende" covers columns 14 to 17. The highlight is as wide as the text, not as the step, so
    // column 18 keeps its old attribute.
    EXPECT_EQ(Attr(17, 4), 0x07);
    EXPECT_EQ(Attr(18, 4), 7);  // nothing around the items is touched
    EXPECT_EQ(Attr(1, 3), 7);
    EXPECT_EQ(CursorColumn(), 14);
    EXPECT_EQ(CursorRow(), 4);
    EXPECT_EQ(GetAttribute(), 0x1F);
}

TEST_F(PopupMenuTest, HelpKeyBelongsToTheProgram) {
    struct Case {
        bool constants;
        int scanCode;
        int calls;
        int beeps;
    };
    const Case cases[] = {{false, int(ScanCode::AltF1), 1, 0},
                          {false, int(ScanCode::F1), 0, 1},
                          {true, int(ScanCode::F1), 1, 0},
                          {true, int(ScanCode::AltF1), 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.constants << " " << c.scanCode);
        SetUp();
        toolkitProfile = c.constants ? ConstantsProfile(false) : SpreadsheetProfile();
        // The hook is set after the profile, because assigning a whole profile replaces the hook
        // as well.
        toolkitProfile.helpHook = CountHelp;
        helpCalls = 0;
        Shape(4, 1, 0);
        // Enter follows the help key in the script, which shows that help returns to the menu and
        // does not end it.
        Keys({0, c.scanCode, 13});
        EXPECT_EQ(PopupMenu(2, 3, items, {13, 257}), 13);
        EXPECT_EQ(helpCalls, c.calls);
        EXPECT_EQ(Beeps(), c.beeps);
    }
}

TEST_F(PopupMenuTest, MissingItemsDrawNothing) {
    Shape(2, 2, 3);
    Keys({13});
    const std::string_view two[] = {itemLaden, itemEnde};
    // The 2 x 2 grid has four places but two items. Choice 3 has no text, yet it is still a valid
    // place and is returned unchanged.
    EXPECT_EQ(PopupMenu(2, 3, two, {13, 257}), 13);
    EXPECT_EQ(menuSettings.choice, 3);
    EXPECT_EQ(RowPart(3, 1, 20), " laden     Ende     ");
    EXPECT_EQ(Row(4), std::string(80, ' '));
}

TEST(KeyListTest, ParseFillsBothTables) {
    struct Case {
        const char* name;
        std::vector<int> list;
        // The limit applies to each table separately, and a key that does not fit stops the
        // parsing with what was read so far kept. With a capacity of 3 the fourth scan code ends
        // it, so the 13 behind it is not recorded.
        int capacity;
        int result;
        std::vector<int> ordinary;  // {256} for all ordinary keys
        std::vector<int> extended;
    };
    const Case cases[] = {
        {"Enter only", {13, 257}, 10, Completion::Done, {13}, {}},
        {"Enter, Up and Down",
         {13, 0, int(ScanCode::Up), 0, int(ScanCode::Down), 257},
         10,
         Completion::Done,
         {13},
         {int(ScanCode::Up), int(ScanCode::Down)}},
        {"all ordinary keys, those after the marker not recorded",
         {65, 256, 66, 0, int(ScanCode::Del), 257},
         10,
         Completion::Done,
         {256},
         {int(ScanCode::Del)}},
        {"navigation list",
         {256,
          0,
          int(ScanCode::Del),
          0,
          int(ScanCode::F1),
          0,
          int(ScanCode::F2),
          0,
          int(ScanCode::F3),
          0,
          int(ScanCode::F4),
          0,
          int(ScanCode::F5),
          0,
          int(ScanCode::F6),
          0,
          int(ScanCode::F7),
          0,
          int(ScanCode::F8),
          0,
          int(ScanCode::F9),
          0,
          int(ScanCode::F10),
          0,
          int(ScanCode::AltF1),
          257},
         100,
         Completion::Done,
         {256},
         {int(ScanCode::Del), int(ScanCode::F1), int(ScanCode::F2), int(ScanCode::F3), int(ScanCode::F4),
          int(ScanCode::F5), int(ScanCode::F6), int(ScanCode::F7), int(ScanCode::F8), int(ScanCode::F9),
          int(ScanCode::F10), int(ScanCode::AltF1)}},
        {"values after the end are ignored",
         {13, 257, 27, 0, int(ScanCode::Up)},
         10,
         Completion::Done,
         {13},
         {}},
        {"exactly the capacity",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 257},
         10,
         Completion::Done,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {}},
        {"one ordinary key too many",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 257},
         10,
         keyListOverflow,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {}},
        {"one extended key too many", {0, 1, 0, 2, 0, 3, 0, 4, 13, 257}, 3, keyListOverflow, {}, {1, 2, 3}},
        {"a list without its end stops where it ends", {13, 0}, 10, Completion::Done, {13}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyTables tables;
        EXPECT_EQ(ParseKeyList(KeyList(std::span<const int>(c.list)), tables, c.capacity), c.result);
        // A count of 256 means that every ordinary key is accepted. It is not a number of stored
        // entries, so the table must not be copied by it as in the other branch.
        if (c.ordinary == std::vector<int>{256}) {
            EXPECT_EQ(tables.ordinaryCount, 256);
            EXPECT_TRUE(AcceptsOrdinaryKey(tables, 'x'));
        } else {
            EXPECT_EQ(std::vector<int>(tables.ordinaryKeys, tables.ordinaryKeys + tables.ordinaryCount),
                      c.ordinary);
        }
        EXPECT_EQ(std::vector<int>(tables.extendedKeys, tables.extendedKeys + tables.extendedCount),
                  c.extended);
    }
}

TEST(KeyListTest, AcceptedKeysAreKeptApartByKind) {
    KeyTables tables;
    ASSERT_EQ(ParseKeyList({13, 0, int(ScanCode::Up), 257}, tables, keyCapacityMenu), Completion::Done);
    EXPECT_TRUE(AcceptsOrdinaryKey(tables, 13));
    // The scan code of Up is 72, which is also the character 'H'. With one shared table, accepting
    // Up would accept that letter too.
    EXPECT_FALSE(AcceptsOrdinaryKey(tables, int(ScanCode::Up)));
    EXPECT_TRUE(AcceptsExtendedKey(tables, int(ScanCode::Up)));
    EXPECT_FALSE(AcceptsExtendedKey(tables, 13));
}
