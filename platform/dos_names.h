// DOS file names on the host: drive letters and "\" separators mapped to host
// paths, existing files found whatever the case of their name on disk, the safe
// save (temporary file renamed over the old one) and the operating system's
// errors turned into the DOS critical-error codes of the device-error hook.
//
// Drives: "C:" and a name without drive are the current directory; any other
// drive letter X is the directory named by the environment variable
// MORVEL_DRIVE_X (for example MORVEL_DRIVE_A=/media/floppy). A drive without
// such a setting is "not ready". A leading "\" is the drive's top directory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The DOS critical-error codes the device-error hook is called with.
namespace DeviceErrorCode {
inline constexpr int WriteProtected = 0;
inline constexpr int UnknownUnit = 1;
inline constexpr int NotReady = 2;
inline constexpr int UnknownCommand = 3;
inline constexpr int DataError = 4;
inline constexpr int BadRequestLength = 5;
inline constexpr int SeekError = 6;
inline constexpr int UnknownMedia = 7;
inline constexpr int SectorNotFound = 8;
inline constexpr int OutOfPaper = 9;
inline constexpr int WriteFault = 10;
inline constexpr int ReadFault = 11;
inline constexpr int GeneralFailure = 12;
}  // namespace DeviceErrorCode

// Drive numbers as DOS passes them: 0 = A, 1 = B, 2 = C ...
inline constexpr int driveC = 2;

// Called whenever an operation below meets an error that DOS would have sent to
// its critical-error handler; the operation then fails. The program installs its
// handler (its message) here; with none installed the failure is silent.
using DeviceErrorHandler = void (*)(int drive, int errorCode);
extern DeviceErrorHandler deviceErrorHandler;

// 1 once a device error was reported to an installed handler: the command that
// finds it raised gives up without a message of its own and takes it down. Only
// ReportDeviceError raises it and only ClearDeviceErrorFlag takes it down, so it
// is written here alone; the layers above read it.
extern std::int16_t DeviceErrorFlag;

// Reports a device error: raises DeviceErrorFlag and calls the installed handler;
// nothing happens while none is installed.
void ReportDeviceError(int drive, int code);
void ClearDeviceErrorFlag();

// Test seam: makes one step of the next safe saves fail with an errno value.
enum class SaveStep { None, CreateTemporary, Write, Flush, Close, Rename };
enum class SaveSync { File, Directory };
struct SaveFault {
    SaveStep step = SaveStep::None;
    int error = 0;        // errno value the step fails with
    bool killed = false;  // the process is killed with SIGKILL at the step instead
    bool named = false;   // as on a file system without unnamed temporaries
    // Told of each sync the save makes, right after it, with the descriptor synced.
    void (*syncProbe)(SaveSync what, int fd) = nullptr;
};
extern SaveFault saveFault;

// Restores the start-up state: no handler, no fault.
void ResetDosNames();

// The device-error code for an errno value, or -1 for an ordinary failure (file
// not found, permission denied ...). `writing` tells a write fault from a read fault.
int DeviceErrorForErrno(int error, bool writing);

// Drive number of a DOS name (driveC when it names no drive).
int DosDrive(std::string_view dosName);

// Maps a DOS name to a host path. False when the name cannot be mapped: an
// unmapped drive (reported to the device-error handler as not ready), or a name
// that no DOS name can be (empty, a "/", a zero byte, a colon after the drive).
bool MapDosName(std::string_view dosName, std::string& hostPath);

// True when a file (anything but a directory) of that name exists.
bool DosFileExists(std::string_view dosName);
// True when any entry of that name exists: a directory, a link (also one that
// names nothing), a device or a file.
bool DosNameTaken(std::string_view dosName);
// True when that file exists and may be written.
bool DosFileWritable(std::string_view dosName);

// What tells one state of a file from another: a file replaced by another (a new
// inode) or written over (size or modification time) differs from what was seen.
struct FileIdentity {
    bool exists = false;  // false: no file of that name (the other fields are 0)
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file a name stands for (a link is followed); not existing
// when nothing of that name can be found.
FileIdentity HostFileIdentity(const std::string& path);
FileIdentity DosFileIdentity(std::string_view dosName);

// Reads at most maxBytes of a regular file. False when it cannot be opened or
// read (device errors are reported first); `bytes` then holds nothing. `identity`,
// when given, gets the file as it was opened.
bool ReadDosFile(std::string_view dosName, std::size_t maxBytes, std::vector<std::uint8_t>& bytes,
                 FileIdentity* identity = nullptr);

// A regular file read piece by piece, at most a limit of bytes in all.
struct FileReader {
    int fd = -1;
    int drive = 0;          // the drive errors are reported for
    std::size_t left = 0;   // bytes the limit still allows
    std::size_t size = 0;   // the file's size when it was opened
    bool failed = false;    // a read failed (and was reported)
    FileIdentity identity;  // the file as it was opened
};

// Opens a regular file for reading in pieces of at most maxBytes in all. False
// when ReadDosFile would fail to open it.
bool OpenDosFileReader(std::string_view dosName, std::size_t maxBytes, FileReader& reader);
// Reads the next piece into the buffer and returns its size: 0 at the end of the
// file or of the limit, and after a failed read (failed is set then).
std::size_t ReadPiece(FileReader& reader, std::span<std::uint8_t> buffer);
void CloseFileReader(FileReader& reader);

// How a save puts its file in place.
enum class SaveMode {
    Replace,    // an old regular file of that name is replaced (a link to one: the file it names)
    CreateNew,  // only where no entry of that name exists; fails with errno EEXIST otherwise
};

// Writes `bytes` as the file without ever destroying an old one: the content goes
// to a temporary file in the same directory (unnamed where the file system allows,
// so that a killed save leaves nothing; a named one that a killed save left is
// removed by the next save of that file), is flushed, and is put in place only
// when complete. The new file keeps the old one's owner and group where the saver
// may give them (the group alone where only that is allowed) and its extended
// attributes (ACLs among them). Where the owner or group cannot be kept, or the
// old file has more than one link, the content is written into the old file
// itself, after a complete copy of it has been put beside it (".NAME.pid-n.bak"),
// which is removed once the file is whole again. False on any failure (device errors are reported first;
// errno tells why); the old file is then intact and the temporary file gone. An existing entry that is not a
// regular file (a directory, a device, a FIFO) is never replaced, nor a file that may not be written, as DOS
// refuses to create over it.
bool SaveDosFile(std::string_view dosName, std::span<const std::uint8_t> bytes,
                 SaveMode how = SaveMode::Replace);

// The bytes of a save on their way into the file: gathered in a fixed buffer that
// is written out whenever it is full, so that no file is ever built whole in memory.
// After a failed write the rest is dropped and the save fails. Each time another
// writebackPiece bytes are written, the disk is asked to start writing them, so that
// the flush at the end of the save finds most of the file on its way already (the
// flush alone makes the file safe).
struct SaveBuffer {
    static constexpr std::size_t writebackPiece = 512 * 1024;

    int fd = -1;
    std::array<std::uint8_t, 16384> bytes{};
    std::size_t used = 0;
    bool failed = false;
    int error = 0;                     // errno of the failed write
    std::size_t written = 0;           // bytes written from the file's start
    std::size_t writebackStarted = 0;  // bytes whose writing to the disk was asked for

    void Put(std::span<const std::uint8_t> more);
    void Put(std::uint8_t byte) { Put(std::span<const std::uint8_t>(&byte, 1)); }
    // Writes out what is gathered; false after any failed write.
    bool Flush();
};

// Writes the content of a save into the buffer.
using SaveContent = std::function<void(SaveBuffer&)>;

// SaveDosFile with the content written piece by piece.
bool SaveDosFile(std::string_view dosName, const SaveContent& content, SaveMode how = SaveMode::Replace);

// Saves under the first name stem + four digits + extension in the host directory
// ("" the current one) that no entry has, counting on from `first`; the file is
// created only where no entry has its name. The host path written, or empty.
std::string SaveUnderFreeName(const std::string& directory, std::string_view stem, std::string_view extension,
                              long first, int drive, const SaveContent& content);

// The same two on a host path that was already found (a search-list result);
// errors are reported for the given drive.
bool ReadHostFile(const std::string& path, int drive, std::size_t maxBytes, std::vector<std::uint8_t>& bytes,
                  FileIdentity* identity = nullptr);
bool OpenHostFileReader(const std::string& path, int drive, std::size_t maxBytes, FileReader& reader);
bool SaveHostFile(const std::string& path, int drive, std::span<const std::uint8_t> bytes,
                  SaveMode how = SaveMode::Replace);
bool SaveHostFile(const std::string& path, int drive, const SaveContent& content,
                  SaveMode how = SaveMode::Replace);
