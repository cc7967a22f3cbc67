// Non-blocking opening of files named from outside, and the bounded writer.
#include "platform/outside_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// True when the descriptor takes bytes within the writer's wait.
bool WaitUntilWritable(int fd) {
    pollfd waiting{.fd = fd, .events = POLLOUT, .revents = 0};
    int ready = 0;
    do {
        ready = poll(&waiting, 1, outsideWriteWaitMilliseconds);
    } while (ready < 0 && errno == EINTR);
    // A timeout makes poll return 0 without setting errno, so EAGAIN is supplied here; an error or
    // hang-up reported without POLLOUT ends the same way.
    if (ready <= 0 || (waiting.revents & POLLOUT) == 0) {
        errno = ready < 0 ? errno : EAGAIN;
        return false;
    }
    return true;
}

// Closes the descriptor keeping the errno of the failure that led to it.
int CloseFailed(int fd, int error) {
    close(fd);
    errno = error;
    return -1;
}

}  // namespace

int OpenFileForReading(const std::string& path) {
    // O_NONBLOCK lets the open of a FIFO without a writer return at once, so the type check below
    // is reached.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    // Asking the descriptor rather than the path checks the very file that was opened.
    if (fstat(fd, &info) != 0) {
        return CloseFailed(fd, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return CloseFailed(fd, EINVAL);
    }
    return fd;
}

int OpenFileForWriting(const std::string& path, int flags) {
    // The mode counts only when flags holds O_CREAT, and the umask still reduces it.
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags, 0666);
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        return CloseFailed(fd, errno);
    }
    if (!S_ISREG(info.st_mode) && !WaitUntilWritable(fd)) {
        return CloseFailed(fd, errno);
    }
    return fd;
}

bool WriteOutsideFile(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            // When the wait fails it has set errno itself, which the caller then reads after the
            // false below.
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitUntilWritable(fd)) {
                continue;
            }
            return false;
        }
        // A write may take only part: 4 of 10 bytes taken leaves 6 for the next round.
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}
