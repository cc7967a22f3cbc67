// Feeds arbitrary bytes to the data file reader and checks that the store stays
// within its limits, and that writing it out and reading it back gives the same
// store (names, counts and texts).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "constants_store/library_store.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

struct Snapshot {
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> entries;  // "\x01" marks an empty slot
};

Snapshot Take() {
    Snapshot snapshot;
    Require(libraryStore.libraryCount >= 1 && libraryStore.libraryCount <= maxLibraries);
    for (int k = 0; k < libraryStore.libraryCount; ++k) {
        const Library& library = libraryStore.libraries[k];
        Require(std::strlen(library.name) < nameBufferSize);
        Require(library.entryCount >= 0 && library.entryCount <= maxSlots);
        snapshot.names.emplace_back(library.name);
        auto& entries = snapshot.entries.emplace_back();
        for (int slot = 0; slot < library.entryCount; ++slot) {
            const ConstantEntry* entry = library.slots[slot];
            if (entry != nullptr) {
                Require(std::strlen(entry->text) <= static_cast<std::size_t>(entryLimit));
            }
            entries.emplace_back(entry == nullptr ? std::string("\x01") : std::string(entry->text));
        }
    }
    return snapshot;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ResetLibraryStore();
    Require(InitStore() != storeOutOfMemory);
    const int result = ParseLibraryFile(std::span<const std::uint8_t>(data, size));
    Require(result >= 0 && result <= maxLibraries);
    const Snapshot first = Take();
    const std::string written = LibraryFileBytes();
    ResetLibraryStore();
    Require(InitStore() != storeOutOfMemory);
    ParseLibraryFile(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(written.data()), written.size()));
    const Snapshot second = Take();
    Require(first.names == second.names && first.entries == second.entries);
    ResetLibraryStore();
    return 0;
}
