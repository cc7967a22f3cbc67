// The library store, its data file and the default constants. Lines of the file
// end in CR LF when written; on reading, LF alone ends a line too and Ctrl-Z ends
// the file.
#include "constants_store/library_store.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "platform/allocation.h"
#include "platform/ascii.h"
#include "platform/dos_names.h"
#include "platform/search_path.h"

// Keeps the libraries in memory and converts them to and from the data file's text. InitStore must
// run first, because loading and installing defaults both write into the name buffers it
// allocates. Loading passes the file's bytes through TextReader to ParseLibraryFile, which fills
// the global store section by section; saving builds the whole text with AppendSection before
// anything is written. In the file a section is a name line, one item per slot and a terminator
// line. Reader and writer share the 76-character limit, and a change to it on one side breaks the
// other.
LibraryStore libraryStore;

namespace {

constexpr std::string_view emptySlotLine = "NULL";
constexpr std::string_view terminatorLine = "Tovi Rast";
constexpr std::string_view lineEnd = "\r\n";
constexpr std::string_view rescueStem = "RETT";
constexpr std::string_view rescueExtension = ".KVB";
constexpr char endOfFile = 0x1a;
constexpr int nameLimit = nameBufferSize - 1;
// Far more than 15 full libraries take; a larger file is read up to here.
constexpr std::size_t largestDataFileSize = 16u << 20;

// A default constant in its columns; the line is built from them.
struct DefaultConstant {
    std::string_view name;    // positions 1-36
    std::string_view symbol;  // 37-38, then "= "
    std::string_view value;   // 41-52
    std::string_view power;   // 53-62
    std::string_view unit;    // 63-75
};

// clang-format off
constexpr DefaultConstant DefaultConstants[] = {
    {.name = "Farady-Konstante", .symbol = "F", .value = "9.648456", .power = "*10^4", .unit = "C/mol"},
    {.name = "Universelle (molare) Gaskonstante", .symbol = "R", .value = "8.31441", .power = "", .unit = "J/mol/K"},
    {.name = "Gravitationskonstante", .symbol = "G", .value = "6.6720", .power = "*10^-11", .unit = "m^3*s^-2/kg"},
    {.name = "Avogadro-Konstante", .symbol = "Na", .value = "6.022045", .power = "*10^23", .unit = "/mol"},
    {.name = "Rydberg-Konstante", .symbol = "Rg", .value = "1.097373177", .power = "*10^7", .unit = "/m"},
    {.name = "Stefan-Boltzmann-Konstante", .symbol = "S", .value = "5.67032", .power = "*10^-8", .unit = "W*m^-2*K^-4"},
    {.name = "Molares Volumen des idealen Gases", .symbol = "Vm", .value = "22.41383", .power = "*10^-3", .unit = "10^3/mol"},
    {.name = "Bohr-Radius", .symbol = "a", .value = "5.2917706", .power = "*10^-11", .unit = "m"},
    {.name = "Vakuumlichtgeschwindigkeit", .symbol = "c", .value = "299792458", .power = "", .unit = "m/s"},
    {.name = "Elementarladung", .symbol = "e", .value = "1.6021892", .power = "*10^-19", .unit = "C"},
    {.name = "Schwerbeschleunigung", .symbol = "g", .value = "9.80665", .power = "", .unit = "m*s^-2"},
    {.name = "Planck-Konstante", .symbol = "h", .value = "6.626176", .power = "*10^-34", .unit = "J*s"},
    {.name = "Boltzmann-Konstante", .symbol = "k", .value = "1.380662", .power = "*10^-23", .unit = "J/K"},
    {.name = "Ruhemasse des Elektrons", .symbol = "me", .value = "9.109534", .power = "*10^-31", .unit = "kg"},
    {.name = "Ruhemasse des Neutrons", .symbol = "mn", .value = "1.6749543", .power = "*10^-27", .unit = "kg"},
    {.name = "Ruhemasse des Protons", .symbol = "mp", .value = "1.6726485", .power = "*10^-27", .unit = "kg"},
    {.name = "Atommasseneinheit", .symbol = "u", .value = "1.6605655", .power = "*10^-27", .unit = "kg"},
    {.name = "Elektrische Feldkonstante", .symbol = "eo", .value = "8.854187818", .power = "*10^-12", .unit = "F/m"},
    {.name = "Leerinduktion", .symbol = "uo", .value = "12.566370614", .power = "*10^-7", .unit = "H/m"},
    {.name = "Bohr-Magnetron", .symbol = "ub", .value = "9.274078", .power = "*10^-24", .unit = "J/T"},
    {.name = "Magnetisches Monoment des Elektrons", .symbol = "ue", .value = "9.284832", .power = "*10^-24", .unit = "J/T"},
    {.name = "Magnetisches Monoment des Protons", .symbol = "up", .value = "1.4106171", .power = "*10^-26", .unit = "J/T"},
    {},  // end of the table
};
// clang-format on

constexpr std::string_view defaultNames[] = {"Allgemeine", "Physik", "Chemie", "Geowissenschaft"};

int DefaultLineCount() {
    int count = 0;
    while (!DefaultConstants[count].name.empty()) {
        ++count;
    }
    return count;
}

// The target width is the length before the call plus the column width. For a 16-character name
// after the leading blank this is 17 - 16 + 36 = 37. A text wider than its column is not cut and
// would shift the columns after it.
void AppendColumn(std::string& line, std::string_view text, std::size_t width) {
    line += text;
    PadRight(line, line.size() - text.size() + width);
}

// The parts add up to 1 + 36 + 2 + 2 + 12 + 10 + 13 = 76 characters, exactly entryLimit. A wider
// column would make SetSlotText cut the end of the unit.
std::string DefaultLine(const DefaultConstant& constant) {
    std::string line = " ";
    AppendColumn(line, constant.name, 36);
    AppendColumn(line, constant.symbol, 2);
    line += "= ";
    AppendColumn(line, constant.value, 12);
    AppendColumn(line, constant.power, 10);
    AppendColumn(line, constant.unit, 13);
    return line;
}

// The file's bytes as a text-mode read sees them: CR LF becomes LF, Ctrl-Z ends.
struct TextReader {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;

    // Next character, or -1 at the end.
    int Next() {
        // The position does not move at the end or at Ctrl-Z, so further calls keep returning -1.
        if (at >= bytes.size() || bytes[at] == endOfFile) {
            return -1;
        }
        // Skips the CR only when an LF follows; a lone CR is returned as an ordinary character.
        if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') {
            ++at;
        }
        return bytes[at++];
    }

    // Up to and including the next line end, at most 76 characters, without a
    // last character below 32 and without what follows a zero byte. False at the
    // end of the file.
    bool ReadLine(std::string& line) {
        line.clear();
        // The LF counts towards the limit. A line of 75 characters is read with its LF, while
        // after 76 characters the call stops and leaves whatever follows to the next one.
        while (line.size() < static_cast<std::size_t>(fileLineLimit)) {
            const int c = Next();
            if (c < 0) {
                break;
            }
            line += static_cast<char>(c);
            if (c == '\n') {
                break;
            }
        }
        // Tested before the LF is removed, so a blank line gives true with an empty text and only
        // the end of the data gives false.
        if (line.empty()) {
            return false;
        }
        // The unsigned cast keeps characters from 128 up, which would be negative where char is
        // signed and so count as below 32.
        if (static_cast<std::uint8_t>(line.back()) < 32) {
            line.pop_back();
        }
        // A line is a C text: a zero byte ends it, for the comparisons as for the store.
        line.erase(std::min(line.find('\0'), line.size()));
        return true;
    }
};

bool IsHostPath(const std::string& path) { return !path.empty() && path.front() == '/'; }

bool ReadDataFile(const std::string& path, std::vector<std::uint8_t>& bytes, FileIdentity& identity) {
    if (IsHostPath(path)) {
        return ReadHostFile(path, driveC, largestDataFileSize, bytes, &identity);
    }
    return ReadDosFile(path, largestDataFileSize, bytes, &identity);
}

FileIdentity DataFileIdentity(const std::string& path) {
    return IsHostPath(path) ? HostFileIdentity(path) : DosFileIdentity(path);
}

// The host directory of the data file: "" for the current one.
std::string DataFileDirectory(const std::string& path) {
    if (!IsHostPath(path)) {
        return {};
    }
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool SaveDataFile(const std::string& path, const SaveContent& content) {
    if (IsHostPath(path)) {
        return SaveHostFile(path, driveC, content);
    }
    return SaveDosFile(path, content);
}

void AppendSection(std::string& out, const Library& library) {
    out += library.name;
    out += lineEnd;
    for (int slot = 0; slot < library.entryCount; ++slot) {
        if (library.slots[slot] == nullptr) {
            out += emptySlotLine;
            out += lineEnd;
            continue;
        }
        const std::string_view text = library.slots[slot]->text;
        out += text;
        // A full 76-character entry gets no line end, because ReadLine stops after 76 characters
        // by itself. A CR LF here would be read as an additional blank entry and push the later
        // slots down by one. Default lines are all of this length.
        if (text.size() < static_cast<std::size_t>(entryLimit)) {
            out += lineEnd;
        }
    }
    out += terminatorLine;
    out += lineEnd;
}

// The store's file, put out a section at a time so that no copy of the whole file
// is held; where even a section's text cannot be had, the save fails.
void PutLibraryFile(SaveBuffer& out) {
    try {
        for (int k = 0; k < libraryStore.libraryCount && !out.failed; ++k) {
            std::string section;
            AppendSection(section, libraryStore.libraries[k]);
            out.Put(std::span(reinterpret_cast<const std::uint8_t*>(section.data()), section.size()));
        }
    } catch (const std::bad_alloc&) {
        out.failed = true;
        out.error = ENOMEM;
    }
}

}  // namespace

void ResetLibraryStore() {
    for (Library& library : libraryStore.libraries) {
        ReleaseBlock(library.name);
        // Goes through all 200 slots instead of entryCount, as a slot beyond the count may still
        // hold a buffer.
        for (int slot = 0; slot < maxSlots; ++slot) {
            ReleaseSlot(library, slot);
        }
    }
    // Must follow the releases, since it overwrites the pointers with null.
    libraryStore = LibraryStore{};
}

void TrimRight(std::string& text) {
    const std::size_t last = text.find_last_not_of(' ');
    // A text of blanks only gives npos and is erased completely.
    text.erase(last == std::string::npos ? 0 : last + 1);
}

void PadRight(std::string& text, std::size_t width) {
    if (text.size() < width) {
        text.append(width - text.size(), ' ');
    }
}

void TrimRight(char* text) {
    std::size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == ' ') {
        --length;
    }
    text[length] = '\0';
}

void PadRight(char* text, std::size_t width, std::size_t capacity) {
    std::size_t length = std::strlen(text);
    // Keeps one byte for the closing zero: with capacity 42 the text grows to at most 41
    // characters.
    while (length < width && length + 1 < capacity) {
        text[length++] = ' ';
    }
    text[length] = '\0';
}

// Needs the name buffer from InitStore. The text is cut to 41 characters, which leaves the last of
// the 42 bytes for the zero.
void SetLibraryName(Library& library, std::string_view name) {
    const std::size_t length = std::min(name.size(), static_cast<std::size_t>(nameLimit));
    name.copy(library.name, length);
    library.name[length] = '\0';
}

// The view points into the slot's buffer, so it must not be used after the slot is released or
// rewritten.
std::string_view SlotText(const Library& library, int slot) {
    if (slot < 0 || slot >= maxSlots || library.slots[slot] == nullptr) {
        return {};
    }
    return library.slots[slot]->text;
}

// Does not check the slot number; callers must keep it within 0 to 199. A new buffer starts as an
// empty text, which is not the same as an empty slot, whose pointer is null.
bool EnsureSlotBuffer(Library& library, int slot) {
    if (library.slots[slot] != nullptr) {
        return true;
    }
    auto* entry = static_cast<ConstantEntry*>(TryAllocate(sizeof(ConstantEntry)));
    if (entry == nullptr) {
        return false;
    }
    entry->text[0] = '\0';
    library.slots[slot] = entry;
    return true;
}

bool SetSlotText(Library& library, int slot, std::string_view text) {
    if (!EnsureSlotBuffer(library, slot)) {
        return false;
    }
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(entryLimit));
    text.copy(library.slots[slot]->text, length);
    library.slots[slot]->text[length] = '\0';
    return true;
}

void ReleaseSlot(Library& library, int slot) {
    ReleaseBlock(library.slots[slot]);
    // The null marks the slot as empty and lets EnsureSlotBuffer allocate again. entryCount stays
    // as it is, so the slot still counts and is saved as an empty one.
    library.slots[slot] = nullptr;
}

int InitStore() {
    for (Library& library : libraryStore.libraries) {
        // Existing name buffers are reused, so a repeated call does not allocate them twice. After
        // a failure the buffers already obtained stay in the store until ResetLibraryStore
        // releases them.
        if (library.name == nullptr) {
            library.name = static_cast<char*>(TryAllocate(nameBufferSize));
            if (library.name == nullptr) {
                return storeOutOfMemory;
            }
        }
        SetLibraryName(library, " ");
        library.entryCount = 1;
    }
    return 0;
}

std::string FindDataFile(std::string_view name) { return FindOnSearchPath(UpperAsciiText(name)); }

// Sections beyond the 15th are not read, slot lines beyond the 200th of a section
// are skipped (both mark the load as partial), and a name line is cut to what its
// buffer holds. A file that ends inside a section keeps that section with the
// slots read, so that a later save loses nothing that was read.
int ParseLibraryFile(std::span<const std::uint8_t> bytes) {
    TextReader reader{.bytes = bytes};
    std::string line;
    int k = 0;
    while (k < maxLibraries && reader.ReadLine(line)) {
        Library& library = libraryStore.libraries[k];
        SetLibraryName(library, line);
        int slot = 0;
        bool terminated = false;
        while (!terminated && reader.ReadLine(line)) {
            if (SameIgnoringAsciiCase(line, terminatorLine)) {
                terminated = true;
            } else if (slot >= maxSlots) {
                libraryStore.partialLoad = true;
                continue;
            } else if (SameIgnoringAsciiCase(line, emptySlotLine)) {
                ReleaseSlot(library, slot++);
            } else if (SetSlotText(library, slot, line)) {
                ++slot;
            } else {
                library.entryCount = static_cast<std::int16_t>(slot);
                libraryStore.libraryCount = static_cast<std::int16_t>(k + 1);
                libraryStore.partialLoad = true;
                return storeOutOfMemory;
            }
        }
        library.entryCount = static_cast<std::int16_t>(slot);
        ++k;
        if (!terminated) {
            break;
        }
    }
    if (k > 0) {
        libraryStore.libraryCount = static_cast<std::int16_t>(k);
    }
    if (k == maxLibraries && reader.ReadLine(line)) {
        libraryStore.partialLoad = true;  // a 16th section
    }
    return k;
}

int LoadLibraries(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    libraryStore.loadedFile = FileIdentity{};
    try {
        if (!ReadDataFile(path, bytes, libraryStore.loadedFile)) {
            // Unreadable is not absent: a file that appears or changes later is noticed.
            libraryStore.loadedFile = DataFileIdentity(path);
            return 0;
        }
    } catch (const std::bad_alloc&) {
        libraryStore.partialLoad = true;  // nothing read: the file must not be written over unasked
        return storeOutOfMemory;
    }
    return ParseLibraryFile(bytes);
}

bool DataFileChanged(const std::string& path) {
    const FileIdentity now = DataFileIdentity(path);
    return now.exists && now != libraryStore.loadedFile;
}

std::string SaveLibrariesToRescue(const std::string& path) {
    const SaveContent content = PutLibraryFile;
    const std::string directory = DataFileDirectory(path);
    std::string written =
        SaveUnderFreeName(directory, rescueStem, rescueExtension, getpid(), driveC, content);
    if (written.empty() && !directory.empty()) {
        written = SaveUnderFreeName({}, rescueStem, rescueExtension, getpid(), driveC, content);
    }
    const std::size_t slash = written.rfind('/');
    return slash == std::string::npos ? written : written.substr(slash + 1);
}

int InstallDefaults() {
    for (int k = 0; k < 4; ++k) {
        std::string name(defaultNames[k]);
        PadRight(name, nameWidth);
        SetLibraryName(libraryStore.libraries[k], name);
    }
    libraryStore.libraryCount = 4;
    Library& first = libraryStore.libraries[0];
    const int count = DefaultLineCount();
    // Set before the slots are filled; if memory runs out, those not reached remain in the count.
    // The other three libraries keep the entryCount they had, which is 1 after InitStore.
    first.entryCount = static_cast<std::int16_t>(count);
    for (int i = 0; i < count; ++i) {
        if (!SetSlotText(first, i, DefaultLine(DefaultConstants[i]))) {
            return storeOutOfMemory;
        }
    }
    return 0;
}

std::string LibraryFileBytes() {
    std::string out;
    for (int k = 0; k < libraryStore.libraryCount; ++k) {
        AppendSection(out, libraryStore.libraries[k]);
    }
    return out;
}

int SaveLibraries(const std::string& path) {
    if (!SaveDataFile(path, PutLibraryFile)) {
        return 0;
    }
    return libraryStore.libraryCount;
}
