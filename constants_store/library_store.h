// The constants program's in-memory store: up to 15 named libraries of one-line
// entries, the data file BRASKEL.KVB that holds them, and the built-in defaults.
// Library positions and slot numbers are 0-based; the screens show them from 1.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos_names.h"

inline constexpr int maxLibraries = 15;
inline constexpr int maxSlots = 200;
inline constexpr int entryLimit = 76;       // characters of one entry
inline constexpr int entryBufferSize = 78;  // bytes given to a slot
inline constexpr int nameWidth = 40;        // a name is kept padded to this width
inline constexpr int nameBufferSize = 42;
inline constexpr int fileLineLimit = 76;  // characters the reader takes at a time

// Results of the store's operations besides counts.
inline constexpr int storeOutOfMemory = -2;

// One slot's buffer: a zero-terminated text of at most 76 characters.
struct ConstantEntry {
    char text[entryBufferSize];
};

struct Library {
    char* name = nullptr;              // 42-byte buffer; " " for a position without a library
    std::int16_t entryCount = 1;       // slots in use, counted from slot 0
    ConstantEntry* slots[maxSlots]{};  // null: an empty slot
};

struct LibraryStore {
    Library libraries[maxLibraries];
    std::int16_t libraryCount = 1;  // 1 ... 15
    bool modified = false;          // decides whether the file is written at the end
    bool partialLoad = false;  // the file held more than the store takes, or memory ran out while reading
    FileIdentity loadedFile;   // the data file as it was read (not existing: there was none)
    std::string dataFilePath = "BRASKEL.KVB";  // a DOS name, or a full host path found on a search list
};

extern LibraryStore libraryStore;
// Releases every buffer and returns to the state before InitStore.
void ResetLibraryStore();

// Gives every position its name buffer (" ") and an empty slot table.
// 0, or storeOutOfMemory when a name buffer cannot be had.
int InitStore();

// Full path of the file on the search lists (current directory, PELKAN, PATH), or empty.
std::string FindDataFile(std::string_view name);

// Number of libraries read (at least 1); 0 when the file cannot be opened or holds
// no section; storeOutOfMemory when an entry buffer could not be had (what was read
// before stays in the store). Records the file as it was read in loadedFile, and
// sets partialLoad when it was not read whole.
int LoadLibraries(const std::string& path);

// True when the data file exists and is not what was read at start-up: another
// program (another run of this one) wrote it meanwhile.
bool DataFileChanged(const std::string& path);

// Writes the store to RETTnnnn.KVB (nnnn from the process id, counting on past
// taken names) beside the data file, or in the current directory when that
// fails; never over any existing entry. The file name written (without its
// directory), or empty when nothing could be written.
std::string SaveLibrariesToRescue(const std::string& path);

// The four default libraries, 22 constants in the first. 0, or storeOutOfMemory.
int InstallDefaults();

// Writes the store (safely: the old file is replaced only by a complete new one).
// Number of libraries written, 0 when nothing could be written.
int SaveLibraries(const std::string& path);

// The file's bytes for the store as it is, and the reverse (used by the two above).
std::string LibraryFileBytes();
int ParseLibraryFile(std::span<const std::uint8_t> bytes);

// The slot's text, or an empty text for an empty slot.
std::string_view SlotText(const Library& library, int slot);
// Gives the slot its buffer if it has none (keeping an existing one). False when
// memory is short.
bool EnsureSlotBuffer(Library& library, int slot);
// Puts the text (cut to 76 characters) into the slot; false when memory is short.
bool SetSlotText(Library& library, int slot, std::string_view text);
// Empties the slot and releases its buffer.
void ReleaseSlot(Library& library, int slot);

void TrimRight(std::string& text);
void PadRight(std::string& text, std::size_t width);
// The same two on a zero-terminated buffer (PadRight never beyond capacity - 1).
void TrimRight(char* text);
void PadRight(char* text, std::size_t width, std::size_t capacity);
// Copies a text into a library's name buffer (at most 41 characters).
void SetLibraryName(Library& library, std::string_view name);
