// The file command (save, load, new) and the file-name prompt on the test console.
#include "files/file_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/allocation.h"
#include "platform/ascii.h"
#include "platform/dos_names.h"
#include "platform/results.h"
#include "sheet/sheet.h"
#include "tests/support/key_script.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/sheet_file_bytes.h"
#include "tests/support/sheet_state.h"

namespace fs = std::filesystem;

// ---- File command and file-name prompt on the test console -------------------

namespace {

int deviceErrorCalls = 0;
// Stands in for the program's device-error hook (which also shows its message).
void CountDeviceError(int, int) { ++deviceErrorCalls; }

// The current directory (drive C) is a fresh temporary directory.
class FileCommandTest : public ScreenFixture {
protected:
    fs::path root;
    fs::path before;

    void SetUp() override {
        ScreenFixture::SetUp();
        ResetSheetState();
        ResetAllocation();
        ResetSheetFile();
        ResetDosNames();
        deviceErrorHandler = CountDeviceError;
        deviceErrorCalls = 0;
        unsetenv("MORVEL_DRIVE_E");
        char pattern[] = "/tmp/file_command_XXXXXX";
        root = mkdtemp(pattern);
        before = fs::current_path();
        fs::current_path(root);
    }
    void TearDown() override {
        fs::current_path(before);
        fs::remove_all(root);
        ResetSheetState();
        ResetDosNames();
    }

    static int Save(std::string_view path) { return FileCommand(0, LastUsedIndex(), path, 's'); }
    static int Load(std::string_view path) { return FileCommand(0, 0, path, 'l'); }

    // Runs a command whose key script ends while a message waits for its key, and
    // returns the message row as it stands then.
    std::string MessageShownBy(int (*command)(std::string_view), std::string_view path) {
        try {
            command(path);
        } catch (const KeyScriptExhausted&) {
            return Trimmed(Row(24));
        }
        ADD_FAILURE() << "no message waited for a key";
        return {};
    }

    Bytes FileBytes(const std::string& name) const { return ReadBytes(root / name); }
    void WriteFile(const std::string& name, const Bytes& bytes) const { WriteBytes(root / name, bytes); }
    // A sheet file holding one text cell at A0.
    static Bytes OneCellFile(std::string_view text) {
        Bytes bytes = Header{.blockColumns = 1, .blockRows = 1}.Encode();
        AppendEntry(bytes, 0, text);
        AppendInt16(bytes, 0);
        return bytes;
    }
};

}  // namespace

TEST_F(FileCommandTest, SavingUnderTheCurrentNameAsksNothing) {
    WriteFile("CUR.TAB", OneCellFile("old"));
    sheet.path = "CUR.TAB";
    Store(0, 0, "new");
    EXPECT_EQ(Save("cur.tab"), Completion::Done);  // no keys in the script: any question would throw
    EXPECT_EQ(FileBytes("CUR.TAB"), OneCellFile("new"));
    EXPECT_EQ(sheet.modified, 0);
    EXPECT_EQ(Trimmed(Row(24)), "");  // the notice is gone
}

// A block that leaves used cells out is an extract, not the sheet: saving it must
// not make the sheet count as saved, or leaving would drop the rest unasked.
TEST_F(FileCommandTest, SavingABlockKeepsTheSheetsNameAndChangedState) {
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            Store(column, row, CellName(column, row).c_str());
        }
    }
    ASSERT_EQ(Save("ganz"), Completion::Done);
    Store(0, 0, "neu");  // changed again since
    const int b1 = GridIndex(1, 1);
    const int c2 = GridIndex(2, 2);

    ASSERT_EQ(FileCommand(b1, c2, "TEIL.TAB", 's'), Completion::Done);
    EXPECT_EQ(FileBytes("TEIL.TAB").size(), 48u + 4 * 12 + 2);  // the 2 x 2 block
    EXPECT_EQ(sheet.path, "GANZ");
    EXPECT_EQ(sheet.name, "GANZ");
    EXPECT_EQ(sheet.modified, 1);

    // Saved, then a block written over its own file: the file no longer holds the sheet.
    ASSERT_EQ(Save("GANZ"), Completion::Done);
    ASSERT_EQ(sheet.modified, 0);
    ASSERT_EQ(FileCommand(b1, c2, "GANZ", 's'), Completion::Done);
    EXPECT_EQ(sheet.modified, 1);

    // A block that holds every used cell is the whole sheet.
    ASSERT_EQ(FileCommand(0, GridIndex(5, 5), "MEHR.TAB", 's'), Completion::Done);
    EXPECT_EQ(sheet.path, "MEHR.TAB");
    EXPECT_EQ(sheet.modified, 0);
}

TEST_F(FileCommandTest, SavingOverAnotherExistingFileAsks) {
    WriteFile("OTHER.TAB", OneCellFile("old"));
    Store(0, 0, "new");
    EXPECT_EQ(MessageShownBy(Save, "OTHER.TAB"), "Datei existiert, überschreiben? [ESC:ABBROCH] (J/N)");

    for (const int answer : {int{'n'}, int{'N'}, Key::Esc}) {
        SCOPED_TRACE(answer);
        Keys({answer});
        EXPECT_EQ(Save("OTHER.TAB"), Completion::NotDone);
        EXPECT_EQ(FileBytes("OTHER.TAB"), OneCellFile("old"));
        EXPECT_EQ(sheet.path, "KEINNAME.TAB");
        EXPECT_EQ(sheet.modified, 1);
    }
    Keys({'x', 'J'});
    EXPECT_EQ(Save("other.tab"), Completion::Done);
    EXPECT_EQ(FileBytes("OTHER.TAB"), OneCellFile("new"));
    EXPECT_EQ(sheet.path, "OTHER.TAB");
    EXPECT_EQ(sheet.name, "OTHER.TAB");
    EXPECT_EQ(sheet.modified, 0);
}

TEST_F(FileCommandTest, PromptedNameIsSavedInUpperCase) {
    char buffer[fileNameBufferSize] = {};
    Keys(Typed("test\r"));
    ASSERT_EQ(FileNamePrompt(6, 23, 77, buffer), LeftWith::Enter);
    EXPECT_STREQ(buffer, "TEST.tab");
    Store(2, 1, "x");
    EXPECT_EQ(Save(buffer), Completion::Done);
    EXPECT_EQ(sheet.path, "TEST.TAB");
    EXPECT_EQ(sheet.name, "TEST.TAB");
    EXPECT_TRUE(fs::exists(root / "TEST.TAB"));
    EXPECT_EQ(FileBytes("TEST.TAB").size(), 48u + 5 + 12 + 2);
}

TEST_F(FileCommandTest, NewNameWithDirectoryTakesOnlyTheFileNameAsName) {
    fs::create_directory(root / "Daten");
    setenv("MORVEL_DRIVE_E", root.c_str(), 1);
    EXPECT_EQ(Save("e:\\daten\\Blatt1.tab"), Completion::Done);
    EXPECT_EQ(sheet.path, "E:\\DATEN\\BLATT1.TAB");
    EXPECT_EQ(sheet.name, "BLATT1.TAB");
    EXPECT_TRUE(fs::exists(root / "Daten" / "BLATT1.TAB"));
    unsetenv("MORVEL_DRIVE_E");
}

TEST_F(FileCommandTest, LoadOutcomes) {
    WriteFile("GOOD.TAB", OneCellFile("loaded"));
    Bytes foreign = OneCellFile("x");
    foreign[0] = 'X';
    WriteFile("FOREIGN.TAB", foreign);
    const Bytes good = OneCellFile("loaded");
    WriteFile("CUT.TAB", Bytes(good.begin(), good.end() - 1));
    struct Case {
        const char* path;
        const char* message;  // "" when none waits for a key
        int result;
        bool nameTaken;
        int modified;  // a load cut short leaves the sheet changed
    };
    const Case cases[] = {
        {"good.tab", "", Completion::Done, true, 0},
        {"MISSING.TAB", "Datei existiert nicht! (OK?)", Completion::NotDone, false, 0},
        {"A B.TAB", "Falsche Datei-Angabe!! (OK?)", Completion::NotDone, false, 0},
        {"FOREIGN.TAB", "Es ist keine Datei von RINDO! (OK?)", Completion::NotDone, false, 0},
        {"CUT.TAB", "Laden untergebrochen wegen Ladenfehler! (OK?)", Completion::Done, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto prepare = [] {
            ResetSheet();
            Store(3, 3, "mine");
            sheet.modified = 0;
        };
        prepare();
        if (*c.message != '\0') {
            Keys({});
            EXPECT_EQ(MessageShownBy(Load, c.path), c.message);
            prepare();
            Keys({' '});
        }
        EXPECT_EQ(Load(c.path), c.result);
        EXPECT_EQ(KeysLeft(), 0);
        EXPECT_EQ(sheet.path, c.nameTaken ? UpperAsciiText(c.path) : "KEINNAME.TAB");
        EXPECT_EQ(DisplayAt(0, 0), c.nameTaken ? "loaded" : "<empty>");
        EXPECT_EQ(DisplayAt(3, 3), c.nameTaken ? "<empty>" : "mine");
        EXPECT_EQ(sheet.modified, c.modified);
        ExpectInvariants();
    }
}

TEST_F(FileCommandTest, LoadStoppedByLackOfMemoryTakesTheName) {
    WriteFile("BIG.TAB", OneCellFile("cell"));
    FailAllocationAt(0);
    Keys({' '});
    EXPECT_EQ(Load("BIG.TAB"), Completion::Done);
    EXPECT_EQ(sheet.path, "BIG.TAB");
    EXPECT_EQ(CellsInSheet(), 0);
    ResetSheet();
    Keys({});
    FailAllocationAt(0);
    EXPECT_EQ(MessageShownBy(Load, "BIG.TAB"), "Laden untergebrochen wegen Speichermangel! (OK?)");
}

// A load that stops before the end of the file keeps the cells read so far under
// the file's name; no way of saving may then replace the file unasked, or the
// cells not read would be lost.
TEST_F(FileCommandTest, PartialLoadNeverReplacesTheFileUnasked) {
    // Fifty text cells down column A; `damaged` gets a kind byte no cell has.
    const auto fiftyCells = [](int damaged, int blockRows) {
        Bytes bytes = Header{.blockColumns = 1, .blockRows = blockRows}.Encode();
        for (int row = 0; row < 50; ++row) {
            AppendEntry(bytes, row == damaged ? 7 : 0, "Z" + std::to_string(row));
        }
        AppendInt16(bytes, 0);
        return bytes;
    };
    struct Case {
        const char* what;
        Bytes file;
        long failingAllocation;  // -1: none
        const char* message;
    };
    const Case cases[] = {
        {"load error", fiftyCells(15, 50), -1, "Laden untergebrochen wegen Ladenfehler! (OK?)"},
        {"block too large", fiftyCells(-1, sheetRows + 1), -1,
         "Laden untergebrochen wegen Ladenfehler! (OK?)"},
        {"out of memory", fiftyCells(-1, 50), 20, "Laden untergebrochen wegen Speichermangel! (OK?)"},
    };
    const std::string overwrite = "Datei existiert, überschreiben? [ESC:ABBROCH] (J/N)";
    WriteFile("OTHER.TAB", OneCellFile("other"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSheet();
        WriteFile("DAMAGED.TAB", c.file);
        if (c.failingAllocation >= 0) {
            FailAllocationAt(c.failingAllocation);
        }
        Keys({});
        EXPECT_EQ(MessageShownBy(Load, "DAMAGED.TAB"), c.message);
        ResetSheet();
        if (c.failingAllocation >= 0) {
            FailAllocationAt(c.failingAllocation);
        }
        Keys({' '});
        ASSERT_EQ(Load("DAMAGED.TAB"), Completion::Done);
        ResetAllocation();
        EXPECT_EQ(sheet.path, "DAMAGED.TAB");
        EXPECT_EQ(sheet.modified, 1);
        Store(1, 0, "neu");

        // Saved under the name shown: the overwrite question comes; N keeps the file.
        Keys({});
        EXPECT_EQ(MessageShownBy(Save, "DAMAGED.TAB"), overwrite);
        Keys({'N'});
        EXPECT_EQ(Save("DAMAGED.TAB"), Completion::NotDone);
        // Another load offers to save first, and that save asks as well.
        Keys({'J', 'N'});
        EXPECT_EQ(Load("OTHER.TAB"), Completion::NotDone);
        EXPECT_EQ(FileBytes("DAMAGED.TAB"), c.file);
        EXPECT_EQ(sheet.modified, 1);
        EXPECT_EQ(KeysLeft(), 0);

        // J replaces it, as the user said; the sheet then is that file.
        Keys({'J'});
        EXPECT_EQ(Save("DAMAGED.TAB"), Completion::Done);
        EXPECT_NE(FileBytes("DAMAGED.TAB"), c.file);
        EXPECT_EQ(sheet.modified, 0);
        Store(1, 1, "mehr");
        EXPECT_EQ(Save("DAMAGED.TAB"), Completion::Done);  // no keys: nothing is asked any more
    }
}

TEST_F(FileCommandTest, LoadingAFileWhoseNameOnDiskIsLowerCase) {
    WriteFile("lower.tab", OneCellFile("found"));
    EXPECT_EQ(Load("LOWER.TAB"), Completion::Done);
    EXPECT_EQ(DisplayAt(0, 0), "found");
    EXPECT_EQ(sheet.path, "LOWER.TAB");
    // Saving under the current name writes the same file, not a second one.
    Store(1, 0, "more");
    EXPECT_EQ(Save("LOWER.TAB"), Completion::Done);
    EXPECT_FALSE(fs::exists(root / "LOWER.TAB"));
    EXPECT_EQ(FileBytes("lower.tab").size(), 48u + 12 + 12 + 2);
}

TEST_F(FileCommandTest, ModifiedSheetBeforeLoadOrNew) {
    WriteFile("GOOD.TAB", OneCellFile("loaded"));
    Store(4, 4, "changed");
    EXPECT_EQ(MessageShownBy(Load, "GOOD.TAB"), "Datei geändert, abspeichern? [ESC:ABBROCH] (J/N)");

    Keys({Key::Esc});
    EXPECT_EQ(Load("GOOD.TAB"), Completion::NotDone);
    EXPECT_EQ(DisplayAt(4, 4), "changed");
    EXPECT_EQ(sheet.modified, 1);

    Keys({'N'});
    EXPECT_EQ(Load("GOOD.TAB"), Completion::Done);
    EXPECT_EQ(DisplayAt(0, 0), "loaded");
    EXPECT_FALSE(fs::exists(root / "KEINNAME.TAB"));

    ResetSheet();
    Store(4, 4, "changed");
    Keys({'J'});
    EXPECT_EQ(Load("GOOD.TAB"), Completion::Done);
    EXPECT_TRUE(fs::exists(root / "KEINNAME.TAB"));  // never saved: written under its start name
    EXPECT_EQ(FileBytes("KEINNAME.TAB").size(), 48u + 24 + 12 + 2);
    EXPECT_EQ(sheet.path, "GOOD.TAB");

    Store(4, 4, "changed");
    Keys({'n'});
    EXPECT_EQ(FileCommand(0, 0, "KEINNAME.TAB", 'n'), Completion::Done);
    EXPECT_EQ(CellsInSheet(), 0);
    EXPECT_EQ(sheet.usedColumns, 0);
    EXPECT_EQ(sheet.path, "KEINNAME.TAB");
    EXPECT_EQ(sheet.name, "KEINNAME.TAB");
    EXPECT_EQ(sheet.modified, 0);
    EXPECT_EQ(KeysLeft(), 0);
}

TEST_F(FileCommandTest, SaveFailuresKeepTheOldFileAndTheSheetModified) {
    WriteFile("KEEP.TAB", OneCellFile("old"));
    sheet.path = "KEEP.TAB";
    Store(0, 0, "new");

    saveFault = {.step = SaveStep::CreateTemporary, .error = EACCES};  // a directory we may not write
    Keys({});
    EXPECT_EQ(MessageShownBy(Save, "KEEP.TAB"), "Fehler bei Dateiöffnen! (OK?)");
    Keys({' '});
    EXPECT_EQ(Save("KEEP.TAB"), Completion::NotDone);

    saveFault = {.step = SaveStep::Write, .error = ENOSPC};  // the hook's own message only
    Keys({});
    EXPECT_EQ(Save("KEEP.TAB"), Completion::NotDone);
    EXPECT_EQ(deviceErrorCalls, 1);
    EXPECT_EQ(DeviceErrorFlag, 0);

    EXPECT_EQ(FileBytes("KEEP.TAB"), OneCellFile("old"));
    EXPECT_EQ(sheet.modified, 1);
    EXPECT_EQ(sheet.path, "KEEP.TAB");
}

TEST_F(FileCommandTest, DeviceErrorsEndTheCommandQuietly) {
    Store(0, 0, "x");
    // Drive E is not mapped: not ready, reported by the hook; nothing else is shown.
    EXPECT_EQ(Save("E:\\X.TAB"), Completion::NotDone);
    Keys({'n'});  // not saving the changes first
    EXPECT_EQ(Load("E:\\X.TAB"), Completion::NotDone);
    EXPECT_EQ(deviceErrorCalls, 2);
    EXPECT_EQ(DeviceErrorFlag, 0);
    EXPECT_EQ(sheet.modified, 1);

    // While saving a modified sheet before a load.
    sheet.path = "E:\\X.TAB";
    deviceErrorCalls = 0;
    Keys({'j'});
    WriteFile("GOOD.TAB", OneCellFile("loaded"));
    EXPECT_EQ(Load("GOOD.TAB"), Completion::NotDone);
    EXPECT_EQ(deviceErrorCalls, 1);
    EXPECT_EQ(DisplayAt(0, 0), "x");
    EXPECT_EQ(KeysLeft(), 0);
}

TEST_F(FileCommandTest, PromptAcceptsOnlyValidShortNames) {
    struct Case {
        const char* typed;
        const char* buffer;  // after the first Enter
        bool accepted;
    };
    const Case cases[] = {
        {"test", "TEST.tab", true},
        {"a b.tab", "AB.TAB", true},
        {"c:\\daten\\x.t", "C:\\DATEN\\X.T", true},
        {"..\\x.a.b", "..\\X.A.B", true},
        {"ABCDEFGH.TAB", "ABCDEFGH.TAB", true},
        {"X.TAB", "X.TAB", true},
        {"*.tab", "*.TAB", false},
        {"?.tab", "?.TAB", false},
        {".tab", ".TAB", false},
        {"ABCDEFGHI.TAB", "ABCDEFGHI.TAB", false},
        {"X.TABS", "X.TABS", false},
        {"\x84.tab", "\x84.TAB", false},  // a umlaut stays as it is
        {"dir\\", "DIR\\", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        char buffer[fileNameBufferSize] = {};
        std::vector<int> keys = Typed(c.typed);
        keys.push_back(Key::Enter);
        if (!c.accepted) {
            keys.push_back(Key::Esc);  // back in the editor, with the text as it now is
        }
        Keys(keys);
        const int beepsBefore = Beeps();
        EXPECT_EQ(FileNamePrompt(6, 23, 77, buffer), c.accepted ? LeftWith::Enter : LeftWith::Esc);
        EXPECT_STREQ(buffer, c.buffer);
        EXPECT_EQ(Beeps() - beepsBefore, c.accepted ? 0 : 1);
        EXPECT_EQ(KeysLeft(), 0);
    }
}

TEST_F(FileCommandTest, PromptRetriesEditsInPlaceAndRestoresTheAttribute) {
    SetColors(3, 1);
    EditStartColumn = 2;
    const int attribute = GetAttribute();
    char buffer[fileNameBufferSize] = "X.TABS";
    // End, Backspace, Tab: X.TAB is accepted with Tab after one refusal.
    Keys({Key::Enter, 0, int(ScanCode::End), 8, Key::Tab});
    EXPECT_EQ(FileNamePrompt(6, 23, 77, buffer), LeftWith::Tab);
    EXPECT_STREQ(buffer, "X.TAB");
    EXPECT_EQ(Beeps(), 1);
    EXPECT_EQ(Attr(6, 23), 0x0F);  // the field in white on black
    EXPECT_EQ(GetAttribute(), attribute);
    EXPECT_EQ(EditStartColumn, 1);
}

TEST_F(FileCommandTest, PromptLeavesRoomForTheExtension) {
    // A name of 122 characters without extension gets ".tab" (126); one of 123
    // would outgrow the longest name and is refused.
    std::string name;
    for (int i = 0; i < 13; ++i) {
        name += "ABCDEFGH\\";
    }
    name += "NNNNN";
    ASSERT_EQ(name.size(), 122u);
    char buffer[fileNameBufferSize] = {};
    std::snprintf(buffer, sizeof buffer, "%s", name.c_str());
    Keys({Key::Enter});
    EXPECT_EQ(FileNamePrompt(6, 23, 77, buffer), LeftWith::Enter);
    EXPECT_EQ(std::string(buffer), name + ".tab");

    std::snprintf(buffer, sizeof buffer, "%sN", name.c_str());
    Keys({Key::Enter, Key::Esc});
    EXPECT_EQ(FileNamePrompt(6, 23, 77, buffer), LeftWith::Esc);
    EXPECT_EQ(Beeps(), 1);
}

// Two programs on one file: a save under the shown name never drops unasked what
// another one wrote since this one loaded or saved the file.
TEST_F(FileCommandTest, SavingOverAFileChangedMeanwhileAsks) {
    const std::string question =
        "Datei wurde inzwischen geändert, trotzdem überschreiben? [ESC:ABBROCH] (J/N)";
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "written over");
        ResetSheet();
        WriteFile("X.TAB", OneCellFile("loaded"));
        ASSERT_EQ(Load("X.TAB"), Completion::Done);
        Store(1, 0, "mine");
        if (replaced) {
            WriteFile("NEW.TMP", OneCellFile("theirs"));
            fs::rename(root / "NEW.TMP", root / "X.TAB");
        } else {
            // In place, as a shell's ">" does; one byte longer, as a time stamp may
            // not have moved on within the same clock tick.
            Bytes longer = OneCellFile("theirs");
            longer.push_back(0);
            WriteFile("X.TAB", longer);
        }
        const Bytes theirs = FileBytes("X.TAB");
        Keys({});
        EXPECT_EQ(MessageShownBy(Save, "X.TAB"), question);
        for (const int answer : {int{'n'}, Key::Esc}) {
            Keys({answer});
            EXPECT_EQ(Save("X.TAB"), Completion::NotDone);
            EXPECT_EQ(FileBytes("X.TAB"), theirs);
            EXPECT_EQ(sheet.modified, 1);
        }
        // Saving before another load asks the same.
        WriteFile("OTHER.TAB", OneCellFile("other"));
        Keys({'j', 'n'});
        EXPECT_EQ(Load("OTHER.TAB"), Completion::NotDone);
        EXPECT_EQ(FileBytes("X.TAB"), theirs);
        Keys({'j'});
        EXPECT_EQ(Save("X.TAB"), Completion::Done);
        EXPECT_NE(FileBytes("X.TAB"), theirs);
        Store(2, 0, "again");
        EXPECT_EQ(Save("X.TAB"), Completion::Done);  // the file is ours again: nothing is asked
        EXPECT_EQ(KeysLeft(), 0);
    }
    // A file removed meanwhile is simply written again; a new sheet's name that
    // another program takes afterwards is asked for.
    fs::remove(root / "X.TAB");
    Store(3, 0, "gone");
    EXPECT_EQ(Save("X.TAB"), Completion::Done);
    ASSERT_EQ(FileCommand(0, 0, "KEINNAME.TAB", 'n'), Completion::Done);
    WriteFile("KEINNAME.TAB", OneCellFile("theirs"));
    Store(0, 0, "mine");
    Keys({'n'});
    EXPECT_EQ(Save("KEINNAME.TAB"), Completion::NotDone);
    EXPECT_EQ(FileBytes("KEINNAME.TAB"), OneCellFile("theirs"));
}
