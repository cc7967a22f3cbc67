// The event handlers on the test console: device-error messages and the flag, the
// break question with its three outcomes, the abnormal end with and without a
// terminal (the rescue file), and a floating-point error in a typed formula.
#include "spreadsheet/handlers.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "files/file_command.h"
#include "files/printing.h"
#include "formula/formula_check.h"
#include "platform/allocation.h"
#include "platform/dos_names.h"
#include "platform/printer.h"
#include "platform/results.h"
#include "platform/signals.h"
#include "sheet/sheet.h"
#include "sheet_view/colours.h"
#include "sheet_view/display.h"
#include "sheet_view/recalc.h"
#include "spreadsheet/entry.h"
#include "spreadsheet/main_loop.h"
#include "tests/support/key_script.h"
#include "tests/support/sheet_screen_fixture.h"

namespace fs = std::filesystem;

// Every operator new of this test program is counted, and the next one can be made
// to fail: a rescue is seen to allocate nothing, a command to run out of memory.
struct NewProbe {
    long count = 0;
    bool failNext = false;
};
NewProbe newProbe;

// The pair below is malloc and free on both sides, which g++ cannot see through.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    if (newProbe.failNext) {
        newProbe.failNext = false;
        throw std::bad_alloc{};
    }
    ++newProbe.count;
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc{};
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {

constexpr int messageRow = 24;

std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class HandlersTest : public SheetScreenFixture {
protected:
    void SetUp() override {
        SheetScreenFixture::SetUp();
        ResetMainLoop();
        ResetSheetFile();
        ResetEntryState();
        ResetAllocation();
        ResetDosNames();
        ResetSignals();
        ResetHandlers();
        EnterScratchDirectory("handlers_test");
        SetDefaultColours();
        SetUpLoop();
        InstallHandlers(LeaveSheet);
    }
    void TearDown() override {
        LeaveScratchDirectory();
        SheetScreenFixture::TearDown();
        ResetAllocation();
        ResetDosNames();
        ResetSignals();
        ResetHandlers();
        breakPending = 0;
    }

    // Runs the loop from its restart point, as the main program does, until the
    // script is used up; any other way out is thrown on.
    static void RunUntilKeysEnd() {
        for (;;) {
            try {
                SetUpLoop();
                while (MainLoopStep()) {
                }
                return;
            } catch (const LoopRestart&) {
            }
        }
    }

    static void RunUntilKeysEnd_ExpectEnd() { EXPECT_THROW(RunUntilKeysEnd(), KeyScriptExhausted); }

    // The messages the reads saw, trimmed, without repeats of the same one.
    static std::vector<std::string> Messages() {
        std::vector<std::string> seen;
        for (const AtRead& read : reads) {
            const std::string text = Trimmed(read.Row(messageRow));
            if (!text.empty() && (seen.empty() || seen.back() != text)) {
                seen.push_back(text);
            }
        }
        return seen;
    }

    static void Modify() {
        char display[numberTextCapacity] = "5";
        ASSERT_EQ(StoreCell(0, display, nullptr, CellKind::Value), Completion::Done);
        ASSERT_EQ(sheet.modified, 1);
    }

    // Loads a rescue file into the emptied sheet; true when it is a whole sheet file.
    static bool LoadedAgain(const fs::path& file) {
        const std::string bytes = FileBytes(file);
        ResetSheet();
        return LoadSheetBytes({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}) ==
               SheetFileResult::Done;
    }

    static std::vector<fs::path> RescueFiles(const fs::path& in) {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(in)) {
            if (entry.path().filename().string().rfind("RETT", 0) == 0) {
                found.push_back(entry.path());
            }
        }
        return found;
    }
};

TEST(DeviceErrorMessage, PrefixByTheLowBitsOfTheDriveAndTextByTheCode) {
    struct Case {
        int drive;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {0, 0, "Lw:[A], nicht zu schreiben!"},     {1, 1, "Lw:[B], Unbekanntes Gerät!"},
        {0, 2, "Lw:[A], nicht bereit!"},           {2, 3, "Lw:[C], Unbekannter Fehler!"},
        {3, 4, "Lw:[D], Redundanzfehler!"},        {2, 5, "Lw:[C], Unbrauchbare Struktur-Länge!"},
        {2, 6, "Lw:[C], Positionierungsfehler!"},  {2, 7, "Lw:[C], Unbekannter Medientyp!"},
        {2, 8, "Lw:[C], Sektor nicht gefunden!"},  {2, 9, "Drucker-Papier-Ende!"},
        {2, 10, "Lw:[C], Fehler beim Schreiben!"}, {2, 11, "Lw:[C], Fehler beim Lesen!"},
        {2, 12, "Lw:[C], Allgemeiner Fehler!"},    {2, 13, "Lw:[C], Allgemeiner Fehler!"},
        {2, -1, "Lw:[C], Allgemeiner Fehler!"},    {4, 2, "Lw:[A], nicht bereit!"},  // E shows as A
        {5, 0, "Lw:[B], nicht zu schreiben!"},     {7, 11, "Lw:[D], Fehler beim Lesen!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.drive) + "/" + std::to_string(c.code));
        const std::string message = DeviceErrorMessage(c.drive, c.code);
        EXPECT_EQ(Cp437ToUtf8(message), c.message);
        EXPECT_LT(message.size(), deviceMessageCapacity);
    }
}

TEST_F(HandlersTest, SaveToADriveWithoutDiskShowsOneMessageAndFailsQuietly) {
    Modify();
    RecordKeys({' '});  // acknowledges the device error; a second message would find no key
    EXPECT_EQ(FileCommand(0, 0, "A:TEST.TAB", 's'), Completion::NotDone);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(Trimmed(reads[0].Row(messageRow)), "Lw:[A], nicht bereit! (OK?)");
    EXPECT_EQ(Trimmed(GridRowUtf8(messageRow - 1)), "");  // the row is restored
    EXPECT_EQ(DeviceErrorFlag, 0);                        // consumed by the file command
    EXPECT_EQ(sheet.modified, 1);
    EXPECT_TRUE(RescueFiles(dir_).empty());
}

TEST_F(HandlersTest, LeavingWithASaveThatMeetsADeviceErrorStaysInTheLoop) {
    Modify();
    sheet.path = "E:SHEET.TAB";
    sheet.name = "SHEET.TAB";
    RecordKeys({'J', ' '});
    EXPECT_THROW(LeaveSheet(), LoopRestart);
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "Datei geändert, abspeichern? [ESC:ABBROCH] (J/N)",
                              "Lw:[A], nicht bereit! (OK?)",
                          }));
    EXPECT_EQ(sheet.modified, 1);
}

TEST_F(HandlersTest, PrintingOntoAFullDestinationReportsThePaperEndOnce) {
    std::optional<std::string> savedPrn;
    if (const char* prn = std::getenv("PRN")) {
        savedPrn = prn;
    }
    setenv("PRN", "/dev/full", 1);
    for (const char* port : {"LPT1", "LPT2", "LPT3"}) {
        unsetenv(port);
    }
    ResetPrinter();
    ResetPrintSettings();
    ASSERT_EQ(CreateCell(GridIndex(0, 0), CellKind::Text, "Hallo", nullptr), Completion::Done);
    ASSERT_EQ(CreateCell(GridIndex(1, 0), CellKind::Text, "Welt", nullptr), Completion::Done);
    sheet.usedColumns = 2;
    sheet.usedRows = 1;
    // Acknowledge the paper end, give up at the printer test, acknowledge the end.
    RecordKeys({' ', ' ', ' ', ' ', ' ', ' '});
    PrintSheet(5, messageRow, 78, 0, 0, 1, 0);
    const std::vector<std::string> messages = Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], "Drucker-Papier-Ende! (OK?)");
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Drucker-Papier-Ende! (OK?)"), 1);
    EXPECT_EQ(DeviceErrorFlag, 0);  // left to no later file command
    EXPECT_FALSE(printer.open);
    if (savedPrn) {
        setenv("PRN", savedPrn->c_str(), 1);
    } else {
        unsetenv("PRN");
    }
    ResetPrinter();
}

TEST_F(HandlersTest, BreakAnsweredNoOrEscRestartsTheLoopAndKeepsTheSheet) {
    for (const int answer : {int{'N'}, int{'n'}, Key::Esc}) {
        SCOPED_TRACE(answer);
        reads.clear();
        ResetSheet();
        Modify();
        // Right moves the cursor; the break comes with the next read; after the
        // restart the loop waits on A0 again.
        RecordKeys(Script({{0, static_cast<int>(ScanCode::Right)}, {testBreakKey, answer}}));
        RunUntilKeysEnd_ExpectEnd();
        ASSERT_EQ(reads.size(), 4u);
        EXPECT_EQ(reads[1].cursorIndex, GridIndex(1, 0));
        EXPECT_EQ(Trimmed(reads[2].Row(messageRow)), "Programm abbrechen [ESC:ABBROCH] (J/N)");
        EXPECT_EQ(Trimmed(reads[3].Row(messageRow)), "");
        EXPECT_EQ(reads[3].cursorIndex, 0);
        EXPECT_EQ(sheet.modified, 1);
        EXPECT_EQ(sheet.usedColumns, 1);
        EXPECT_TRUE(handlers.breakArmed);
    }
}

TEST_F(HandlersTest, BreakAnsweredYesOnAnUnchangedSheetGoesToTheExitPoint) {
    RecordKeys({testBreakKey, 'j'});
    EXPECT_THROW(RunUntilKeysEnd(), ExitPointReturn);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Programm abbrechen [ESC:ABBROCH] (J/N)"});
}

TEST_F(HandlersTest, BreakAnsweredYesThenEscGoesOnAndTheNextBreakAsksAgain) {
    Modify();
    // A break while the question is open is ignored. Esc at the save question
    // refuses leaving: the key read goes on and takes Right. The next break, J and
    // N leave without saving.
    RecordKeys(Script({{testBreakKey, testBreakKey, 'J', Key::Esc},
                       {0, static_cast<int>(ScanCode::Right)},
                       {testBreakKey, 'J', 'N'}}));
    EXPECT_THROW(RunUntilKeysEnd(), ExitPointReturn);
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "Programm abbrechen [ESC:ABBROCH] (J/N)",
                              "Datei geändert, abspeichern? [ESC:ABBROCH] (J/N)",
                              "Programm abbrechen [ESC:ABBROCH] (J/N)",
                              "Datei geändert, abspeichern? [ESC:ABBROCH] (J/N)",
                          }));
    EXPECT_EQ(reads.back().cursorIndex, GridIndex(1, 0));  // the Right after Esc was taken
    EXPECT_EQ(sheet.modified, 1);
    EXPECT_FALSE(fs::exists(dir_ / "KEINNAME.TAB"));
}

TEST_F(HandlersTest, BreakDuringARecalculationAbandonsIt) {
    sheet.calcMode = CalcMode::Manual;
    for (int row = 0; row < 3; ++row) {
        char display[numberTextCapacity] = "1";
        ASSERT_EQ(StoreCell(GridIndex(0, row), display, "1+0", CellKind::Formula), Completion::Done);
    }
    sheetView.state = ViewState::Normal;
    RecordKeys({'N'});
    breakPending = 1;
    EXPECT_THROW(Recalculate(), LoopRestart);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Programm abbrechen [ESC:ABBROCH] (J/N)"});
    EXPECT_EQ(sheetView.state, ViewState::RedrawRequest);
    EXPECT_TRUE(handlers.breakArmed);
}

TEST_F(HandlersTest, AbnormalEndWithATerminalAsksAndEndsWhateverTheAnswer) {
    struct Case {
        bool modified;
        std::vector<int> keys;
        std::vector<std::string> messages;
        bool rescued;
    };
    const std::string notice = "Unnormaler Programmabbruch! (OK?)";
    const std::string question = "Datei geändert, abspeichern? [ESC:ABBROCH] (J/N)";
    const Case cases[] = {
        {.modified = false, .keys = {' '}, .messages = {notice}, .rescued = false},
        {.modified = true, .keys = {' ', 'N'}, .messages = {notice, question}, .rescued = false},
        // Esc would keep the program, but it must end: the sheet goes to the rescue file.
        {.modified = true, .keys = {' ', Key::Esc}, .messages = {notice, question}, .rescued = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.back());
        for (const fs::path& old : RescueFiles(dir_)) {
            fs::remove(old);
        }
        reads.clear();
        ResetSheet();
        ResetHandlers();
        if (c.modified) {
            Modify();
        }
        RecordKeys(c.keys);  // installing the script clears a pending break
        EXPECT_TRUE(AbnormalEndHandler(SIGTERM));
        EXPECT_EQ(breakPending, 1);
        EXPECT_THROW(RunUntilKeysEnd(), ExitPointReturn);
        EXPECT_EQ(Messages(), c.messages);
        EXPECT_EQ(RescueFiles(dir_).size(), c.rescued ? 1u : 0u);
        EXPECT_EQ(TestKeysLeft(), 0);
    }
}

TEST_F(HandlersTest, AbnormalEndSavesWhenTheUserSaysYes) {
    Modify();
    sheet.path = "MEIN.TAB";
    sheet.name = "MEIN.TAB";
    RecordKeys({' ', 'J'});
    AbnormalEndHandler(SIGTERM);
    EXPECT_THROW(RunUntilKeysEnd(), ExitPointReturn);
    EXPECT_TRUE(fs::exists(dir_ / "MEIN.TAB"));
    EXPECT_TRUE(RescueFiles(dir_).empty());
    EXPECT_EQ(sheet.modified, 0);
}

TEST_F(HandlersTest, SignalsThatEndAtOnce) {
    EXPECT_FALSE(AbnormalEndHandler(SIGABRT));
    EXPECT_FALSE(AbnormalEndHandler(SIGHUP));  // an unchanged sheet needs no rescue
    EXPECT_EQ(handlers.abnormalEndPending, 0);
    EXPECT_EQ(breakPending, 0);
    EXPECT_TRUE(AbnormalEndHandler(SIGTERM));
    EXPECT_FALSE(AbnormalEndHandler(SIGTERM));  // asked twice: no second dialog
}

TEST_F(HandlersTest, HangUpWritesTheSheetToARescueFileBesideIt) {
    Modify();
    char display[numberTextCapacity] = "10";
    ASSERT_EQ(StoreCell(GridIndex(1, 2), display, "A0*2", CellKind::Formula), Completion::Done);
    fs::create_directory(dir_ / "SUB");
    const std::string userBytes = "the user's own file";
    std::ofstream(dir_ / "SUB" / "MEIN.TAB", std::ios::binary) << userBytes;
    sheet.path = "SUB\\MEIN.TAB";
    sheet.name = "MEIN.TAB";

    RecordKeys({});  // nobody can answer: any key read fails the test
    EXPECT_TRUE(AbnormalEndHandler(SIGHUP));
    EXPECT_TRUE(AbnormalEndHandler(SIGTERM));  // the rescue of the hang-up goes on
    EXPECT_THROW(PollBreak(), ExitPointReturn);

    EXPECT_EQ(FileBytes(dir_ / "SUB" / "MEIN.TAB"), userBytes);
    const std::vector<fs::path> rescued = RescueFiles(dir_ / "SUB");
    ASSERT_EQ(rescued.size(), 1u);
    char expected[16];
    std::snprintf(expected, sizeof expected, "RETT%04ld.TAB", static_cast<long>(getpid()) % 10000);
    EXPECT_EQ(rescued[0].filename().string(), expected);
    EXPECT_EQ(handlers.rescuePath, "SUB\\" + rescued[0].filename().string());
    EXPECT_TRUE(reads.empty());

    // It is a sheet file holding the whole sheet.
    EXPECT_TRUE(LoadedAgain(rescued[0]));
    EXPECT_EQ(sheet.usedColumns, 2);
    EXPECT_EQ(sheet.usedRows, 3);
    ASSERT_NE(CellAt(GridIndex(1, 2)), nullptr);
    EXPECT_STREQ(CellAt(GridIndex(1, 2))->formula, "A0*2");
}

TEST_F(HandlersTest, HangUpRescuesIntoTheCurrentDirectoryWhenTheSheetsDriveFails) {
    Modify();
    sheet.path = "A:MEIN.TAB";  // drive A is not mapped: not ready, and nobody to tell
    sheet.name = "MEIN.TAB";
    RecordKeys({});
    AbnormalEndHandler(SIGHUP);
    EXPECT_THROW(PollBreak(), ExitPointReturn);
    EXPECT_EQ(RescueFiles(dir_).size(), 1u);
    EXPECT_EQ(DeviceErrorFlag, 0);
    EXPECT_TRUE(reads.empty());
}

TEST_F(HandlersTest, HangUpDuringTheAbnormalEndDialogStillRescues) {
    Modify();
    // The notice is up when the terminal hangs up; the key read comes back empty.
    RecordKeys({testBreakKey});
    AbnormalEndHandler(SIGTERM);
    console.readKey = [] {
        const PcKey key = RecordingReadKey();
        if (handlers.abnormalEndPending == SIGTERM && !reads.empty()) {
            EXPECT_TRUE(AbnormalEndHandler(SIGHUP));
        }
        return key;
    };
    EXPECT_THROW(PollBreak(), ExitPointReturn);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Unnormaler Programmabbruch! (OK?)"});
    EXPECT_EQ(RescueFiles(dir_).size(), 1u);
}

// A second request to end while the first one asks, or any other signal sent to
// end the program: nothing more is asked, the modified sheet goes to a rescue file.
TEST_F(HandlersTest, EndsWithoutAQuestionStillRescueTheSheet) {
    struct Case {
        int first;
        int second;  // 0: none, the first one ends without asking
    };
    const Case cases[] = {
        {SIGTERM, SIGTERM}, {SIGTERM, SIGHUP}, {SIGTERM, SIGQUIT}, {SIGTERM, SIGUSR1}, {SIGQUIT, 0},
        {SIGUSR2, 0},       {SIGALRM, 0},      {SIGRTMIN, 0},      {SIGABRT, 0},  // sent by another process:
                                                                                  // the program's own abort()
                                                                                  // never gets here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
        for (const fs::path& old : RescueFiles(dir_)) {
            fs::remove(old);
        }
        reads.clear();
        ResetSheet();
        ResetHandlers();
        Modify();
        static int second = 0;
        second = c.second;
        // The notice waits for its key when the second signal comes; the read wakes up.
        RecordKeys(c.second != 0 ? std::vector<int>{testBreakKey} : std::vector<int>{});
        console.readKey = [] {
            const PcKey key = RecordingReadKey();
            EXPECT_TRUE(AbnormalEndHandler(second));
            return key;
        };
        EXPECT_TRUE(AbnormalEndHandler(c.first));
        EXPECT_THROW(PollBreak(), ExitPointReturn);
        EXPECT_EQ(Messages(), c.second != 0 ? std::vector<std::string>{"Unnormaler Programmabbruch! (OK?)"}
                                            : std::vector<std::string>{});
        const std::vector<fs::path> rescued = RescueFiles(dir_);
        ASSERT_EQ(rescued.size(), 1u);
        EXPECT_TRUE(LoadedAgain(rescued[0]));
        ASSERT_NE(CellAt(0), nullptr);
        EXPECT_STREQ(CellAt(0)->display, "5");
    }
}

TEST_F(HandlersTest, RescueNamesNeverTakeAnExistingEntry) {
    std::ofstream("RETT0042.TAB") << "x";
    std::ofstream("rett0043.tab") << "x";  // found whatever its case
    fs::create_directory("RETT0044.TAB");
    fs::create_symlink("nowhere", "RETT0045.TAB");
    EXPECT_EQ(RescueFileName("", 42), "RETT0046.TAB");
    EXPECT_EQ(RescueFileName("", 7), "RETT0007.TAB");
    EXPECT_EQ(RescueFileName("", 19999), "RETT9999.TAB");  // four digits at most
    EXPECT_EQ(RescueFileName("SUB\\", 42), "SUB\\RETT0042.TAB");
    EXPECT_TRUE(ValidFileName(RescueFileName("", 123456)));
}

// A directory of the rescue name, as another user of the folder could make it,
// does not stop the rescue: the next number is written.
TEST_F(HandlersTest, RescueGoesPastADirectoryOfItsName) {
    Modify();
    char taken[16];
    std::snprintf(taken, sizeof taken, "RETT%04ld.TAB", static_cast<long>(getpid()) % 10000);
    fs::create_directory(taken);
    ASSERT_TRUE(WriteRescueFile());
    EXPECT_TRUE(fs::is_directory(taken));
    EXPECT_NE(handlers.rescuePath, taken);
    EXPECT_TRUE(fs::is_regular_file(handlers.rescuePath));
}

TEST_F(HandlersTest, FloatingPointErrorReopensTheEntryAndLaterCalculationsWork) {
    sheet.inputMode = InputMode::Auto;  // the raised error is shown even in this mode
    RecordKeys(Script({Typed("1E300*1E300"), {Key::Enter, ' ', Key::Esc}, Typed("2*3"), {Key::Enter}}));
    RunUntilKeysEnd_ExpectEnd();
    const std::vector<std::string> messages = Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], "Gleitkomma-Fehler (OK?)");
    ASSERT_NE(CellAt(0), nullptr);
    EXPECT_EQ(Trimmed(CellAt(0)->display), "6");
    EXPECT_EQ(KindAt(0), CellKind::Value);
}

// The rescue that a fault runs: the whole sheet beside it, past a taken name, with
// nothing allocated; an unchanged sheet writes nothing.
TEST_F(HandlersTest, RescueAfterAFaultNeedsNoAllocation) {
    fs::create_directory(dir_ / "SUB");
    sheet.path = "SUB\\MEIN.TAB";
    PrepareFaultRescue();
    EXPECT_FALSE(WriteFaultRescueFile());
    EXPECT_TRUE(RescueFiles(dir_ / "SUB").empty());

    Modify();
    char display[numberTextCapacity] = "10";
    ASSERT_EQ(StoreCell(GridIndex(1, 2), display, "A0*2", CellKind::Formula), Completion::Done);
    char taken[16];
    std::snprintf(taken, sizeof taken, "RETT%04ld.TAB", static_cast<long>(getpid()) % 10000);
    std::ofstream(dir_ / "SUB" / taken) << "taken";
    newProbe.count = 0;
    ASSERT_TRUE(WriteFaultRescueFile());
    EXPECT_EQ(newProbe.count, 0);

    EXPECT_EQ(FileBytes(dir_ / "SUB" / taken), "taken");
    std::vector<fs::path> rescued = RescueFiles(dir_ / "SUB");
    std::erase(rescued, dir_ / "SUB" / taken);
    ASSERT_EQ(rescued.size(), 1u);
    EXPECT_TRUE(LoadedAgain(rescued[0]));
    ASSERT_NE(CellAt(GridIndex(1, 2)), nullptr);
    EXPECT_STREQ(CellAt(GridIndex(1, 2))->formula, "A0*2");
}

// A sheet on a drive that is not ready is rescued in the current directory, and
// looking for its place beforehand tells the user nothing.
TEST_F(HandlersTest, RescueAfterAFaultFallsBackToTheCurrentDirectory) {
    Modify();
    sheet.path = "A:MEIN.TAB";
    RecordKeys({});
    PrepareFaultRescue();
    EXPECT_EQ(DeviceErrorFlag, 0);
    EXPECT_TRUE(reads.empty());
    ASSERT_TRUE(WriteFaultRescueFile());
    EXPECT_EQ(RescueFiles(dir_).size(), 1u);
}

// A real fault (a write to a protected page) with a changed sheet: the rescue file
// is written and the program ends with the fault's signal.
TEST_F(HandlersTest, RealFaultRescuesTheSheetAndEndsWithItsSignal) {
    Modify();
    const pid_t child = fork();
    if (child == 0) {
        const rlimit noCore{.rlim_cur = 0, .rlim_max = 0};
        setrlimit(RLIMIT_CORE, &noCore);
        PrepareFaultRescue();
        InstallSignalHandlers();
        void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile char*>(page) = 1;
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
    const std::vector<fs::path> rescued = RescueFiles(dir_);
    ASSERT_EQ(rescued.size(), 1u);
    char expected[16];
    std::snprintf(expected, sizeof expected, "RETT%04ld.TAB", static_cast<long>(child) % 10000);
    EXPECT_EQ(rescued[0].filename().string(), expected);
    EXPECT_TRUE(LoadedAgain(rescued[0]));
    ASSERT_NE(CellAt(0), nullptr);
    EXPECT_STREQ(CellAt(0)->display, "5");
}

// Memory running out in a command (here the recalculation of F9) drops it with the
// message; the cells stay and the next entry is taken as usual.
TEST_F(HandlersTest, RunningOutOfMemoryDropsTheCommandAndGoesOn) {
    Modify();
    char display[numberTextCapacity] = "10";
    ASSERT_EQ(StoreCell(GridIndex(1, 0), display, "A0*2", CellKind::Formula), Completion::Done);
    RecordKeys(Script({Key::F(9), {Key::Enter}, Typed("7"), {Key::Enter}}));
    console.readKey = [] {
        const PcKey key = RecordingReadKey();
        newProbe.failNext = key.ascii == 0 && key.scan == static_cast<std::uint8_t>(ScanCode::F9);
        return key;
    };
    RunUntilKeysEnd_ExpectEnd();
    newProbe.failNext = false;
    const std::vector<std::string> messages = Messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Unzurechender Speicher! (OK?)"), messages.end());
    ASSERT_NE(CellAt(GridIndex(1, 0)), nullptr);
    EXPECT_STREQ(CellAt(GridIndex(1, 0))->formula, "A0*2");
    ASSERT_NE(CellAt(0), nullptr);
    EXPECT_EQ(Trimmed(CellAt(0)->display), "75");
}

// A hang-up whose rescue runs out of memory is not dropped like a command: it goes
// on to the entry, whose rescue needs no memory. (The folder's name is long enough
// that the rescue's names need memory of their own.)
TEST_F(HandlersTest, AHangUpThatRunsOutOfMemoryIsNotDropped) {
    Modify();
    fs::create_directory(dir_ / "TABELLENORDNER");
    sheet.path = "TABELLENORDNER\\MEIN.TAB";
    PrepareFaultRescue();
    RecordKeys({'x'});
    console.readKey = [] {
        const PcKey key = RecordingReadKey();
        AbnormalEndHandler(SIGHUP);
        newProbe.failNext = true;
        return key;
    };
    EXPECT_THROW(MainLoopStep(), std::bad_alloc);
    newProbe.failNext = false;
    EXPECT_TRUE(RescueFiles(dir_ / "TABELLENORDNER").empty());
    ASSERT_TRUE(WriteFaultRescueFile());
    const std::vector<fs::path> rescued = RescueFiles(dir_ / "TABELLENORDNER");
    ASSERT_EQ(rescued.size(), 1u);
    EXPECT_TRUE(LoadedAgain(rescued[0]));
}

}  // namespace
