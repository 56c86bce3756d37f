/*
 * Manages a file descriptor through a movable handle whose opening, locking, reading and writing
 * repeat calls interrupted by a signal and report system errors as IoError. A descriptor of -1
 * stands for no file, and release and close both leave that behind.
 */
#include "collection/FileHandle.h"

#include "collection/Errors.h"
#include "collection/PathParts.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace havenlist {

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    // Without this test a self-move would close the descriptor and keep -1.
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

int FileHandle::release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void FileHandle::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

FileHandle FileHandle::openForReading(const std::string& path)
{
    int fd;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw IoError(openErrorCode(errno, path));
    FileHandle handle(fd);
    struct stat st {};
    // open() accepts a directory for reading, so it is refused here, with number 5, before any
    // read is tried.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
        throw IoError::fromErrno(EISDIR);
    return handle;
}

void FileHandle::lock(bool exclusive)
{
    int rc;
    do
        rc = ::flock(fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0 && errno == EWOULDBLOCK)
        throw IoError::fromErrno(errno);
}

std::size_t FileHandle::readSome(char* data, std::size_t size)
{
    for (;;) {
        // A result of 0 means the end of the file, but a size of 0 gives it too, so callers
        // looping to the end must offer room.
        const ssize_t n = ::read(fd_, data, size);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            throw IoError::fromErrno(errno);
    }
}

void FileHandle::writeAll(const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw IoError::fromErrno(errno);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

int openErrorCode(int err, const std::string& path)
{
    // ENOENT does not say what is missing: a missing folder becomes 3, invalid filename, and a
    // missing file in an existing folder stays 2.
    if (err == ENOENT) {
        const std::string folder = folderPart(path);
        struct stat st {};
        if (!folder.empty() && (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
            return IoError::codeForErrno(ENOTDIR);
    }
    return IoError::codeForErrno(err);
}

} // namespace havenlist
