// DOS names to host paths, the safe save and the device-error mapping.
#include "platform/dos_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/ascii.h"
#include "platform/outside_file.h"

DeviceErrorHandler deviceErrorHandler = nullptr;
std::int16_t DeviceErrorFlag = 0;
SaveFault saveFault;

namespace {

constexpr std::string_view driveVariablePrefix = "MORVEL_DRIVE_";

// Reports errno as a device error if DOS would have; the caller fails either way.
void ReportErrno(int drive, int error, bool writing) {
    const int code = DeviceErrorForErrno(error, writing);
    if (code >= 0) {
        ReportDeviceError(drive, code);
    }
}

std::string JoinPath(const std::string& directory, std::string_view name) {
    if (directory.empty()) {
        return std::string(name);
    }
    std::string joined = directory;
    if (joined.back() != '/') {
        joined += '/';
    }
    joined += name;
    return joined;
}

// The entry of `directory` whose name equals `name` but for the case of its
// letters; the exact name wins, then the first match in byte order so that the
// choice never depends on the directory's order. A new name is kept as given.
std::string MatchEntry(const std::string& directory, std::string_view name) {
    const std::string exact = JoinPath(directory, name);
    struct stat info {};
    if (lstat(exact.c_str(), &info) == 0) {
        return std::string(name);
    }
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) {
        return std::string(name);
    }
    std::string best;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view candidate = entry->d_name;
        if (SameIgnoringAsciiCase(candidate, name) && (best.empty() || candidate < best)) {
            best = candidate;
        }
    }
    closedir(dir);
    return best.empty() ? std::string(name) : best;
}

// Directory a drive stands for: "" for the current directory, or false when the
// drive has no mapping.
bool DriveDirectory(int drive, std::string& directory) {
    if (drive == driveC) {
        directory.clear();
        return true;
    }
    std::string variable(driveVariablePrefix);
    variable += static_cast<char>('A' + drive);
    const char* value = std::getenv(variable.c_str());
    if (value == nullptr || *value == '\0') {
        return false;
    }
    directory = value;
    return true;
}

// True when the step is the one a test asked to fail; errno is then set.
bool InjectedFault(SaveStep step) {
    if (saveFault.step != step) {
        return false;
    }
    if (saveFault.killed) {
        raise(SIGKILL);
    }
    errno = saveFault.error;
    return true;
}

mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666) & ~mask;
}

// The file a save replaces: a symbolic link is followed, so that the link stays
// and the file it names gets the new content.
std::string SaveTarget(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved) != nullptr) {
            return resolved;
        }
    }
    return path;
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// fsync, told to the test's probe when one is set.
int SyncToDisk(int fd, SaveSync what) {
    const int result = fsync(fd);
    if (saveFault.syncProbe != nullptr) {
        saveFault.syncProbe(what, fd);
    }
    return result;
}

void SyncDirectory(const std::string& directory) {
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        SyncToDisk(fd, SaveSync::Directory);
        close(fd);
    }
}

FileIdentity IdentityOf(const struct stat& info) {
    return FileIdentity{
        .exists = true,
        .device = static_cast<std::uint64_t>(info.st_dev),
        .inode = static_cast<std::uint64_t>(info.st_ino),
        .size = static_cast<std::int64_t>(info.st_size),
        .modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec),
        .modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec),
    };
}

// Gives the new file the old one's owner and group as far as the saver may: both
// (root, or an owner keeping a group it belongs to), else the group alone. True
// when both are kept.
bool KeepOwner(int fd, const struct stat& old) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
        fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    struct stat now {};
    return fstat(fd, &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid;
}

// Copies the extended attributes (ACLs among them) of the old file to the new
// one. One that may not be set (another name space) is left out, as the new file
// is no worse than a new file then.
void KeepAttributes(const std::string& old, int fd) {
    const ssize_t listed = listxattr(old.c_str(), nullptr, 0);
    if (listed <= 0) {
        return;
    }
    std::vector<char> names(static_cast<std::size_t>(listed));
    const ssize_t size = listxattr(old.c_str(), names.data(), names.size());
    std::vector<char> value;
    for (ssize_t at = 0; at < size; at += static_cast<ssize_t>(std::strlen(names.data() + at)) + 1) {
        const char* name = names.data() + at;
        const ssize_t length = getxattr(old.c_str(), name, nullptr, 0);
        if (length < 0) {
            continue;
        }
        value.resize(static_cast<std::size_t>(length));
        if (getxattr(old.c_str(), name, value.data(), value.size()) == length) {
            fsetxattr(fd, name, value.data(), value.size(), 0);
        }
    }
}

// Writes, flushes and closes the temporary file; false with errno set.
bool FillTemporary(int fd, const SaveContent& content, mode_t mode) {
    if (InjectedFault(SaveStep::Write)) {
        return false;
    }
    SaveBuffer out{.fd = fd};
    content(out);
    if (!out.Flush()) {
        errno = out.error;
        return false;
    }
    if (fchmod(fd, mode) != 0) {
        return false;
    }
    if (InjectedFault(SaveStep::Flush) || SyncToDisk(fd, SaveSync::File) != 0) {
        return false;
    }
    return true;
}

// The file a save writes before it is put in place. Where the file system allows,
// it has no name until it is complete, so that a save killed half-way leaves
// nothing behind; otherwise it is a hidden file beside the target.
struct Temporary {
    int fd = -1;
    std::string name;  // empty while the file has no name
};

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Temporaries are named ".NAME.pid-n" beside their target, so that one left by a
// killed save can be told by its process.
std::string TemporaryPrefix(const std::string& target) { return "." + BaseName(target) + "."; }

std::string TemporaryName(const std::string& target, int attempt) {
    return JoinPath(DirectoryOf(target),
                    TemporaryPrefix(target) + std::to_string(getpid()) + "-" + std::to_string(attempt));
}

// The process id in a temporary's name after its prefix ("pid-n"), or 0.
pid_t TemporaryOwner(std::string_view rest) {
    const std::size_t dash = rest.find('-');
    const auto digits = [](std::string_view text) {
        return !text.empty() && text.size() < 10 &&
               text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (dash == std::string_view::npos || !digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1))) {
        return 0;
    }
    return static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
}

// Removes the temporaries of this target that saves of ended processes left (a
// save killed where no unnamed temporary could be had).
void RemoveStaleTemporaries(const std::string& target) {
    const std::string directory = DirectoryOf(target);
    const std::string prefix = TemporaryPrefix(target);
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        const pid_t owner = name.rfind(prefix, 0) == 0 ? TemporaryOwner(name.substr(prefix.size())) : 0;
        if (owner <= 0 || owner == getpid() || kill(owner, 0) == 0 || errno != ESRCH) {
            continue;  // not one of ours, or its save may still run
        }
        const std::string path = JoinPath(directory, name);
        struct stat info {};
        if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            unlink(path.c_str());
        }
    }
    closedir(dir);
}

Temporary OpenTemporary(const std::string& target) {
    Temporary temporary;
    temporary.fd =
        saveFault.named ? -1 : open(DirectoryOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    for (int attempt = 0; temporary.fd < 0 && attempt < 100; ++attempt) {
        temporary.name = TemporaryName(target, attempt);
        temporary.fd = open(temporary.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (temporary.fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (temporary.fd < 0) {
        temporary.name.clear();
    }
    return temporary;
}

// Gives the unnamed temporary a name: linkat fails with EEXIST when it is taken.
bool LinkUnnamed(int fd, const std::string& name) {
    if (linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) {
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Names the unnamed temporary while its descriptor is still open: a new file
// takes the target's name at once (failing with EEXIST where any entry has it); a
// replacement takes a hidden name beside it, to be renamed over the old file.
// `placed` tells when the target is the new file already.
bool NameTemporary(Temporary& temporary, const std::string& target, SaveMode how, bool& placed) {
    if (how == SaveMode::CreateNew) {
        placed = !InjectedFault(SaveStep::Rename) && LinkUnnamed(temporary.fd, target);
        return placed;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = TemporaryName(target, attempt);
        if (LinkUnnamed(temporary.fd, name)) {
            temporary.name = std::move(name);  // no allocation that could fail between the link and this
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

// Moves the named temporary to the target: renamed over an old file, or linked in
// only where no entry of the target's name exists.
bool MoveInPlace(Temporary& temporary, const std::string& target, SaveMode how) {
    if (InjectedFault(SaveStep::Rename)) {
        return false;
    }
    if (how == SaveMode::Replace ? rename(temporary.name.c_str(), target.c_str()) != 0
                                 : link(temporary.name.c_str(), target.c_str()) != 0) {
        return false;
    }
    if (how == SaveMode::CreateNew) {
        unlink(temporary.name.c_str());
    }
    temporary.name.clear();
    return true;
}

// Copies what is left to read of one file into another; false with errno set.
bool CopyFileBytes(int from, int to) {
    std::array<std::uint8_t, 16384> buffer{};
    for (;;) {
        const ssize_t n = read(from, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n == 0;
        }
        if (!WriteOutsideFile(to,
                              std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n)))) {
            return false;
        }
    }
}

// Ends the file where its descriptor stands and flushes it; false with errno set.
bool EndAndFlush(int fd) {
    const off_t end = lseek(fd, 0, SEEK_CUR);
    return end >= 0 && ftruncate(fd, end) == 0 && fsync(fd) == 0;
}

// A complete, flushed copy of the file beside it, under a name no stale-temporary
// sweep removes; its name, or empty with errno set.
std::string CopyBeside(const std::string& target) {
    const int from = OpenFileForReading(target);
    if (from < 0) {
        return {};
    }
    std::string copy;
    int to = -1;
    for (int attempt = 0; to < 0 && attempt < 100; ++attempt) {
        copy = TemporaryName(target, attempt) + ".bak";
        to = open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (to < 0 && errno != EEXIST) {
            break;
        }
    }
    bool copied = to >= 0 && CopyFileBytes(from, to) && fsync(to) == 0;
    const int error = errno;
    close(from);
    if (to >= 0) {
        copied = close(to) == 0 && copied;
        if (!copied) {
            unlink(copy.c_str());
        }
    }
    errno = error;
    if (!copied) {
        return {};
    }
    SyncDirectory(DirectoryOf(target));
    return copy;
}

// Writes the old content back from its copy; true when the file is whole again.
bool RestoreFromCopy(const std::string& copy, int fd) {
    const int from = open(copy.c_str(), O_RDONLY | O_CLOEXEC);
    const bool restored =
        from >= 0 && lseek(fd, 0, SEEK_SET) == 0 && CopyFileBytes(from, fd) && EndAndFlush(fd);
    if (from >= 0) {
        close(from);
    }
    return restored;
}

// The save into the old file itself, where a replacement would lose its owner or
// its other links: first a complete copy of it beside it, then the content over
// the old bytes. When that fails the old content is written back from the copy;
// the copy is removed once the file is whole, and stays only when it could not be
// written back. False with errno set.
bool SaveInPlace(const std::string& target, const SaveContent& content) {
    const std::string copy = CopyBeside(target);
    if (copy.empty()) {
        return false;
    }
    const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
    bool saved = fd >= 0 && !InjectedFault(SaveStep::Write);
    if (saved) {
        SaveBuffer out{.fd = fd};
        content(out);
        saved = out.Flush();
        if (!saved) {
            errno = out.error;
        }
        saved = saved && !InjectedFault(SaveStep::Flush) && EndAndFlush(fd);
    }
    const int error = errno;
    // A file that could not even be opened for writing was never touched.
    const bool whole = saved || fd < 0 || RestoreFromCopy(copy, fd);
    if (fd >= 0) {
        close(fd);
    }
    if (whole) {
        unlink(copy.c_str());
    }
    errno = error;
    return saved;
}

}  // namespace

namespace {
bool MapName(std::string_view dosName, std::string& hostPath, bool report);
}  // namespace

FileIdentity HostFileIdentity(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? IdentityOf(info) : FileIdentity{};
}

FileIdentity DosFileIdentity(std::string_view dosName) {
    std::string path;
    return MapName(dosName, path, false) ? HostFileIdentity(path) : FileIdentity{};
}

std::string SaveUnderFreeName(const std::string& directory, std::string_view stem, std::string_view extension,
                              long first, int drive, const SaveContent& content) {
    constexpr long numbers = 10000;
    for (long n = 0; n < numbers; ++n) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%04ld", (first + n) % numbers);
        const std::string path = JoinPath(directory, std::string(stem) + digits + std::string(extension));
        struct stat info {};
        if (lstat(path.c_str(), &info) == 0) {
            continue;
        }
        if (SaveHostFile(path, drive, content, SaveMode::CreateNew)) {
            return path;
        }
        if (errno != EEXIST) {
            return {};
        }
    }
    return {};
}

void ReportDeviceError(int drive, int code) {
    if (deviceErrorHandler != nullptr) {
        DeviceErrorFlag = 1;
        deviceErrorHandler(drive, code);
    }
}

void ClearDeviceErrorFlag() { DeviceErrorFlag = 0; }

void ResetDosNames() {
    deviceErrorHandler = nullptr;
    DeviceErrorFlag = 0;
    saveFault = SaveFault{};
}

int DeviceErrorForErrno(int error, bool writing) {
    switch (error) {
        case EROFS:
            return DeviceErrorCode::WriteProtected;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return DeviceErrorCode::WriteFault;
        case EIO:
            return writing ? DeviceErrorCode::WriteFault : DeviceErrorCode::ReadFault;
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
            return DeviceErrorCode::NotReady;
        default:
            return -1;
    }
}

int DosDrive(std::string_view dosName) {
    if (dosName.size() >= 2 && IsAsciiLetter(dosName[0]) && dosName[1] == ':') {
        return UpperAscii(dosName[0]) - 'A';
    }
    return driveC;
}

bool MapDosName(std::string_view dosName, std::string& hostPath) { return MapName(dosName, hostPath, true); }

namespace {

// The mapping; `report` tells whether an unmapped drive goes to the device-error
// handler (a look that is no operation of the user's reports nothing).
bool MapName(std::string_view dosName, std::string& hostPath, bool report) {
    hostPath.clear();
    const int drive = DosDrive(dosName);
    std::string_view rest = dosName;
    if (dosName.size() >= 2 && dosName[1] == ':' && IsAsciiLetter(dosName[0])) {
        rest.remove_prefix(2);
    }
    if (rest.empty() || rest.find_first_of(std::string_view("/:\0", 3)) != std::string_view::npos) {
        errno = ENOENT;
        return false;
    }
    std::string path;
    if (!DriveDirectory(drive, path)) {
        if (report) {
            ReportDeviceError(drive, DeviceErrorCode::NotReady);
        }
        errno = ENXIO;
        return false;
    }
    while (!rest.empty()) {
        const std::size_t cut = rest.find('\\');
        const std::string_view part = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        if (part.empty()) {
            continue;  // a leading "\" (the drive's top) or a doubled one
        }
        const bool relative = part == "." || part == "..";
        path = JoinPath(path, relative ? std::string(part) : MatchEntry(path, part));
    }
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    hostPath = std::move(path);
    return true;
}

}  // namespace

bool DosFileExists(std::string_view dosName) {
    std::string path;
    if (!MapDosName(dosName, path)) {
        return false;
    }
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        ReportErrno(DosDrive(dosName), errno, false);
        return false;
    }
    return !S_ISDIR(info.st_mode);
}

bool DosNameTaken(std::string_view dosName) {
    std::string path;
    if (!MapDosName(dosName, path)) {
        return false;
    }
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

bool DosFileWritable(std::string_view dosName) {
    std::string path;
    if (!DosFileExists(dosName) || !MapDosName(dosName, path)) {
        return false;
    }
    return access(path.c_str(), W_OK) == 0;
}

bool ReadDosFile(std::string_view dosName, std::size_t maxBytes, std::vector<std::uint8_t>& bytes,
                 FileIdentity* identity) {
    bytes.clear();
    std::string path;
    if (!MapDosName(dosName, path)) {
        return false;
    }
    return ReadHostFile(path, DosDrive(dosName), maxBytes, bytes, identity);
}

bool ReadHostFile(const std::string& path, int drive, std::size_t maxBytes, std::vector<std::uint8_t>& bytes,
                  FileIdentity* identity) {
    bytes.clear();
    FileReader reader;
    if (!OpenHostFileReader(path, drive, maxBytes, reader)) {
        return false;
    }
    if (identity != nullptr) {
        *identity = reader.identity;
    }
    // Room for the file as it stands and one byte more, which shows whether it grew
    // meanwhile; the room grows then, never beyond maxBytes.
    bytes.resize(std::min(maxBytes, reader.size + 1));
    std::size_t done = 0;
    while (done < maxBytes) {
        if (done == bytes.size()) {
            bytes.resize(std::min(maxBytes, bytes.size() * 2));
        }
        const std::size_t n = ReadPiece(reader, std::span(bytes.data() + done, bytes.size() - done));
        if (n == 0) {
            break;
        }
        done += n;
    }
    CloseFileReader(reader);
    bytes.resize(reader.failed ? 0 : done);
    return !reader.failed;
}

bool OpenDosFileReader(std::string_view dosName, std::size_t maxBytes, FileReader& reader) {
    std::string path;
    if (!MapDosName(dosName, path)) {
        return false;
    }
    return OpenHostFileReader(path, DosDrive(dosName), maxBytes, reader);
}

bool OpenHostFileReader(const std::string& path, int drive, std::size_t maxBytes, FileReader& reader) {
    reader = FileReader{};
    reader.drive = drive;
    reader.left = maxBytes;
    const int fd = OpenFileForReading(path);
    if (fd < 0) {
        ReportErrno(drive, errno, false);
        return false;
    }
    struct stat info {};
    fstat(fd, &info);
    reader.identity = IdentityOf(info);
    reader.fd = fd;
    reader.size = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
    return true;
}

std::size_t ReadPiece(FileReader& reader, std::span<std::uint8_t> buffer) {
    const std::size_t wanted = std::min(buffer.size(), reader.left);
    while (wanted > 0 && reader.fd >= 0 && !reader.failed) {
        const ssize_t n = read(reader.fd, buffer.data(), wanted);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ReportErrno(reader.drive, errno, false);
            reader.failed = true;
            return 0;
        }
        reader.left -= static_cast<std::size_t>(n);
        return static_cast<std::size_t>(n);
    }
    return 0;
}

void CloseFileReader(FileReader& reader) {
    if (reader.fd >= 0) {
        close(reader.fd);
        reader.fd = -1;
    }
}

void SaveBuffer::Put(std::span<const std::uint8_t> more) {
    while (!more.empty() && !failed) {
        const std::size_t count = std::min(more.size(), bytes.size() - used);
        std::memcpy(bytes.data() + used, more.data(), count);
        used += count;
        more = more.subspan(count);
        if (used == bytes.size()) {
            Flush();
        }
    }
}

bool SaveBuffer::Flush() {
    if (!failed && used > 0) {
        failed = !WriteOutsideFile(fd, std::span<const std::uint8_t>(bytes.data(), used));
        error = failed ? errno : 0;
        written += used;
        used = 0;
        if (!failed && written - writebackStarted >= writebackPiece) {
            sync_file_range(fd, static_cast<off_t>(writebackStarted),
                            static_cast<off_t>(written - writebackStarted), SYNC_FILE_RANGE_WRITE);
            writebackStarted = written;
        }
    }
    return !failed;
}

bool SaveDosFile(std::string_view dosName, std::span<const std::uint8_t> bytes, SaveMode how) {
    return SaveDosFile(
        dosName, [bytes](SaveBuffer& out) { out.Put(bytes); }, how);
}

bool SaveDosFile(std::string_view dosName, const SaveContent& content, SaveMode how) {
    std::string path;
    if (!MapDosName(dosName, path)) {
        return false;
    }
    return SaveHostFile(path, DosDrive(dosName), content, how);
}

bool SaveHostFile(const std::string& path, int drive, std::span<const std::uint8_t> bytes, SaveMode how) {
    return SaveHostFile(
        path, drive, [bytes](SaveBuffer& out) { out.Put(bytes); }, how);
}

bool SaveHostFile(const std::string& path, int drive, const SaveContent& content, SaveMode how) {
    // A new file never follows a link: any entry of that name makes it fail.
    const std::string target = how == SaveMode::CreateNew ? path : SaveTarget(path);
    mode_t mode = NewFileMode();
    struct stat info {};
    if (how == SaveMode::CreateNew && lstat(target.c_str(), &info) == 0) {
        errno = EEXIST;
        return false;
    }
    const bool replacing = how == SaveMode::Replace && stat(target.c_str(), &info) == 0;
    if (replacing) {
        // Only a regular file is replaced: a device, a FIFO or a directory renamed
        // over would be lost (or, for a device, break the system).
        if (!S_ISREG(info.st_mode) || access(target.c_str(), W_OK) != 0) {
            errno = S_ISREG(info.st_mode) ? EACCES : EINVAL;
            return false;  // DOS cannot create a file over these either
        }
        mode = info.st_mode & 07777;
    }
    RemoveStaleTemporaries(target);
    Temporary temporary = InjectedFault(SaveStep::CreateTemporary) ? Temporary{} : OpenTemporary(target);
    if (temporary.fd < 0) {
        ReportErrno(drive, errno, true);
        return false;
    }
    // A file with other links, or one whose owner or group the new file could not
    // take, is written in place: a rename would leave the other names the old
    // content, or give the file to the saver.
    if (replacing && (info.st_nlink > 1 || !KeepOwner(temporary.fd, info))) {
        close(temporary.fd);
        if (!temporary.name.empty()) {
            unlink(temporary.name.c_str());
        }
        if (!SaveInPlace(target, content)) {
            const int error = errno;
            ReportErrno(drive, error, true);
            errno = error;
            return false;
        }
        return true;
    }
    if (replacing) {
        KeepAttributes(target, temporary.fd);
    }
    // The file is complete once flushed; it stays open until it is in place, as an
    // unnamed one can only be linked through its descriptor.
    bool saved = FillTemporary(temporary.fd, content, mode) && !InjectedFault(SaveStep::Close);
    int error = errno;
    bool placed = false;
    if (saved && temporary.name.empty() && !NameTemporary(temporary, target, how, placed)) {
        saved = false;
        error = errno;
    }
    if (saved && !placed && !MoveInPlace(temporary, target, how)) {
        saved = false;
        error = errno;
    }
    close(temporary.fd);
    if (!saved) {
        if (!temporary.name.empty()) {
            unlink(temporary.name.c_str());
        }
        ReportErrno(drive, error, true);
        errno = error;
        return false;
    }
    SyncDirectory(DirectoryOf(target));
    return true;
}
