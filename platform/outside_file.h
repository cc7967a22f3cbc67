// Files named from outside the program (sheets, help files, the data file, the
// printer file PRN, the screen hand-over MORVEL_SCREEN) opened so that no kind of
// file can hold the program up: a FIFO nobody writes or reads, a device that is not
// ready, a directory. Paths are host paths.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// How long a writer waits for a FIFO or a device to take bytes before it gives up.
inline constexpr int outsideWriteWaitMilliseconds = 1000;

// Opens a regular file for reading; anything else is refused at once (errno
// EINVAL). The descriptor, close-on-exec, or -1 with errno set.
int OpenFileForReading(const std::string& path);

// Opens a file for writing with the extra open flags given (O_CREAT, O_TRUNC,
// O_APPEND). A regular file is opened as it is; anything else only when it takes
// bytes within the writer's wait: a FIFO nobody reads fails at once (ENXIO), one
// whose reader does not read fails after the wait (EAGAIN). Such a descriptor stays
// non-blocking, for WriteOutsideFile. The descriptor, or -1 with errno set.
int OpenFileForWriting(const std::string& path, int flags);

// Writes every byte to a descriptor of OpenFileForWriting (or any other). Where it
// takes no more for the writer's wait, false with errno EAGAIN; false with errno
// on any other failure.
bool WriteOutsideFile(int fd, std::span<const std::uint8_t> bytes);
