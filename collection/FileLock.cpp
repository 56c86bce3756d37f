#include "collection/FileLock.h"

#include "collection/PathParts.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace havenlist {
namespace {

using Clock = std::chrono::steady_clock;

// Takes the lock, trying again now and then until the deadline; false when another program
// still holds it then. A file system without locks counts as locked.
bool lockBefore(int fd, LockKind kind, Clock::time_point deadline)
{
    const int operation = (kind == LockKind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(fd, operation) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return true;
        const auto now = Clock::now();
        if (now >= deadline)
            return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

// A collection is a regular file. A pipe would hold up an open or a read until someone writes
// to it, and a device or a socket holds no collection: each is refused as a folder is, with
// "File access denied".
void refuseUnlessRegular(const struct stat& st)
{
    if (S_ISDIR(st.st_mode))
        throw IoError::fromErrno(EISDIR);
    if (!S_ISREG(st.st_mode))
        throw IoError::fromErrno(EACCES);
}

int openNoTerminal(const std::string& path, int flags)
{
    int fd;
    do
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

FileInUse::FileInUse(std::string path) : IoError(codeForErrno(EWOULDBLOCK)), path_(std::move(path))
{
}

LockedFile LockedFile::acquire(const std::string& path, LockKind kind, const LockWait& wait,
                               bool missingAllowed)
{
    const auto deadline = Clock::now() + wait.limit;
    // Each new round follows a save that replaced the file; a hundred in a row mean a file
    // system whose names and open files disagree, where the lock taken has to do.
    for (int round = 0;; ++round) {
        LockedFile held;
        struct stat named {};
        if (::stat(path.c_str(), &named) == 0)
            refuseUnlessRegular(named);

        // Without waiting, should the name have become a pipe since it was looked at.
        const int fd = openNoTerminal(path, O_RDONLY | O_NONBLOCK);
        if (fd < 0) {
            const int code = openErrorCode(errno, path);
            if (code != IoError::numberOf(ErrorCode::FileNotFound) || !missingAllowed)
                throw IoError(code);
            const std::string folder = folderPart(resolveLinks(path));
            const int dir = openNoTerminal(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY);
            // A folder that may not be read cannot be locked; the save that follows goes on
            // without, as on a file system without locks.
            if (dir < 0)
                return held;
            held.folder_ = FileHandle(dir);
            if (!lockBefore(dir, kind, deadline))
                throw FileInUse(path);
            if (::stat(path.c_str(), &named) != 0)
                return held;
            continue; // created meanwhile: hold the file itself
        }
        held.file_ = FileHandle(fd);
        if (::fstat(fd, &held.status_) != 0)
            throw IoError::fromErrno(errno);
        refuseUnlessRegular(held.status_);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        if (!lockBefore(fd, kind, deadline))
            throw FileInUse(path);
        if (round >= 100 ||
            (::stat(path.c_str(), &named) == 0 && named.st_dev == held.status_.st_dev &&
             named.st_ino == held.status_.st_ino)) {
            ::fstat(fd, &held.status_);
            return held;
        }
        // Replaced or removed while this waited: start again on what the name holds now.
    }
}

FileHandle LockedFile::duplicate() const
{
    const int fd = ::fcntl(file_.fd(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        throw IoError::fromErrno(errno);
    return FileHandle(fd);
}

std::optional<FileStamp> LockedFile::stamp() const
{
    if (!file_.isOpen() || !S_ISREG(status_.st_mode))
        return std::nullopt;
    return FileStamp::of(status_);
}

void LockedFile::release()
{
    file_.close();
    folder_.close();
}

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

} // namespace havenlist
