#include "collection/SafeSaveFile.h"

#include "collection/Errors.h"
#include "collection/PathParts.h"
#include "collection/SaveTemporaries.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace havenlist {
namespace {

// The path that a write to `path` lands in: its chain of symbolic links followed, the last one
// possibly dangling (the file is then created where it points).
std::string resolveLinks(std::string path)
{
    for (int depth = 0; depth < 40; ++depth) {
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        if (n < 0)
            return path;
        std::string next(target, static_cast<std::size_t>(n));
        if (next.front() != '/')
            next = folderPart(path) + next;
        path = std::move(next);
    }
    throw IoError::fromErrno(ELOOP);
}

int createFile(const std::string& path, int flags, int* err)
{
    int fd;
    do
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
    while (fd < 0 && errno == EINTR);
    *err = errno;
    return fd;
}

int writeErrorCode(int err)
{
    // Creating in a folder that does not exist is a bad name, not a missing file.
    return IoError::codeForErrno(err == ENOENT ? ENOTDIR : err);
}

} // namespace

SafeSaveFile::SafeSaveFile(const std::string& path)
{
    int err = 0;
    struct stat st{};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        throw IoError::fromErrno(EISDIR);

    // Opened by the name given, as links such as /dev/stdout only lead there that way.
    if (exists && !S_ISREG(st.st_mode)) {
        const int fd = createFile(path, O_WRONLY | O_TRUNC, &err);
        if (fd < 0)
            throw IoError(writeErrorCode(err));
        out_ = FileHandle(fd);
        return;
    }

    target_ = resolveLinks(path);

    if (exists) {
        // Opening the old file for writing is the kernel's own answer to whether it may be
        // written; the rename below would otherwise replace a read-only file silently.
        const int fd = createFile(target_, O_WRONLY, &err);
        if (fd < 0)
            throw IoError(writeErrorCode(err));
        existing_ = FileHandle(fd);
        existing_.lock(true);
    }

    removeStaleTemporaries(target_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = temporaryNameFor(target_);
        const int fd = createFile(name, O_WRONLY | O_CREAT | O_EXCL, &err);
        if (fd >= 0) {
            out_ = FileHandle(fd);
            temporary_ = std::move(name);
            // Held until the file has taken the target's place: a later save tells an
            // abandoned temporary by its free lock.
            out_.lock(true);
            break;
        }
        if (err != EEXIST)
            throw IoError(writeErrorCode(err));
    }
    if (!out_.isOpen())
        throw IoError(writeErrorCode(err));

    if (exists && ::fchmod(out_.fd(), st.st_mode & 07777) != 0) {
        err = errno;
        discard();
        throw IoError(writeErrorCode(err));
    }
    buffer_.reserve(kBlock + 4096);
}

SafeSaveFile::~SafeSaveFile()
{
    if (!committed_)
        discard();
}

void SafeSaveFile::flushBuffer()
{
    try {
        out_.writeAll(buffer_.data(), buffer_.size());
    } catch (...) {
        discard();
        throw;
    }
    buffer_.clear();
}

void SafeSaveFile::commit()
{
    flushBuffer();
    if (temporary_.empty()) {
        out_.close();
        committed_ = true;
        return;
    }
    if (::fsync(out_.fd()) != 0) {
        const int err = errno;
        discard();
        throw IoError(writeErrorCode(err));
    }
    // Renamed while still open, so that its lock covers it until it is the target.
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int err = errno;
        discard();
        throw IoError(writeErrorCode(err));
    }
    committed_ = true;
    out_.close();
    existing_.close();
    // The new name must reach the disk too; a folder that cannot be synced is no failure of
    // the save.
    const std::string folder = folderPart(target_);
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void SafeSaveFile::discard() noexcept
{
    out_.close();
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
    existing_.close();
    committed_ = true;
}

} // namespace havenlist
