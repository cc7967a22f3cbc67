// Fixture for the constants program's screens: a clean store, window, transfer
// list and toolkit on the test console, run in an empty temporary directory so
// that no data file or help file is found unless a test writes one.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "constants/constant_list.h"
#include "constants/library_screen.h"
#include "constants_store/library_store.h"
#include "platform/allocation.h"
#include "platform/dos_names.h"
#include "platform/printer.h"
#include "platform/search_path.h"
#include "tests/support/key_script.h"
#include "tests/support/screen_fixture.h"

class ConstantsFixture : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        ResetAllocation();
        ResetDosNames();
        ResetLibraryStore();
        ResetLibraryScreen();
        ResetTransferList();
        ResetPrinter();
        toolkitProfile = ConstantsProfile(false);
        char pattern[] = "/tmp/braskel_screen_XXXXXX";
        root = mkdtemp(pattern);
        oldDir = std::filesystem::current_path();
        std::filesystem::current_path(root);
        const char* pelkan = getenv("PELKAN");
        savedPelkan = pelkan != nullptr ? std::optional<std::string>(pelkan) : std::nullopt;
        unsetenv("PELKAN");
        // Not the build folder, where the built help files lie beside the test.
        programLocation = {.directory = root, .known = true};
    }
    void TearDown() override {
        std::filesystem::current_path(oldDir);
        std::filesystem::remove_all(root);
        ResetProgramLocation();
        if (savedPelkan) {
            setenv("PELKAN", savedPelkan->c_str(), 1);
        }
        ResetLibraryStore();
        ResetPrinter();
        ResetAllocation();
    }

    // Runs the whole program; -100 when the script ran out before the end (the
    // screen then shows where the program waited). Each run starts from a clean store.
    int Run(std::vector<std::string_view> args, const std::vector<int>& script, int displayMode = 3) {
        ResetLibraryStore();
        ResetLibraryScreen();
        ResetTransferList();
        Keys(script, displayMode);
        toolkitProfile = ConstantsProfile(displayMode == 7);
        try {
            return RunConstantsProgram(args);
        } catch (const KeyScriptExhausted&) {
            return scriptRanOut;
        }
    }

    // The store as the file would hold it: a data file written by the test.
    void WriteDataFile(const std::string& bytes, const std::string& name = "BRASKEL.KVB") const {
        std::ofstream(root + "/" + name, std::ios::binary) << bytes;
    }
    std::string DataFile(const std::string& name = "BRASKEL.KVB") const {
        std::ifstream in(root + "/" + name, std::ios::binary);
        if (!in) {
            return "<none>";
        }
        std::stringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static std::string Name(int library) { return libraryStore.libraries[library].name; }
    static std::string Slot(int library, int slot) {
        const ConstantEntry* entry = libraryStore.libraries[library].slots[slot];
        return entry == nullptr ? "<empty>" : std::string(entry->text);
    }
    static std::string Padded(std::string text, std::size_t width = 40) {
        text.resize(std::max(text.size(), width), ' ');
        return text;
    }

    static constexpr int scriptRanOut = -100;
    std::string root;
    std::filesystem::path oldDir;
    std::optional<std::string> savedPelkan;
};

inline const std::vector<std::string_view> hostArgs = {"mv", "3", "2", "78", "24", "3", "1", "36", "25", "0"};
