#include "collection/SafeSaveFile.h"

#include "collection/Errors.h"
#include "collection/FileProtection.h"
#include "collection/PathParts.h"
#include "collection/SaveTemporaries.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace havenlist {
namespace {

int createFile(const std::string& path, int flags, int* err, mode_t mode = 0666)
{
    int fd;
    do
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode);
    while (fd < 0 && errno == EINTR);
    *err = errno;
    return fd;
}

// Why creating a file in the target's folder can fail although the target may be written: the
// folder is not the user's to write, is marked immutable, or is on a read-only mount of its own.
bool folderTakesNoNewFile(int err)
{
    return err == EACCES || err == EPERM || err == EROFS;
}

int writeErrorCode(int err)
{
    // Creating in a folder that does not exist is a bad name, not a missing file.
    return IoError::codeForErrno(err == ENOENT ? ENOTDIR : err);
}

} // namespace

SafeSaveFile::SafeSaveFile(const std::string& path, const SaveOptions& options)
{
    begin(path, nullptr, options);
}

SafeSaveFile::SafeSaveFile(const std::string& path, const LockedFile& held)
{
    begin(path, &held, {});
}

void SafeSaveFile::begin(const std::string& path, const LockedFile* held,
                         const SaveOptions& options)
{
    int err = 0;
    struct stat st {};
    bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        throw IoError::fromErrno(EISDIR);

    // Opened by the name given, as links such as /dev/stdout only lead there that way. Without
    // waiting: a pipe nobody reads would hold the save up for good, so it is refused as reading
    // one is, with "File access denied".
    if (exists && !S_ISREG(st.st_mode)) {
        const int fd = createFile(path, O_WRONLY | O_TRUNC | O_NONBLOCK, &err);
        if (fd < 0)
            throw IoError(writeErrorCode(err == ENXIO ? EACCES : err));
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        out_ = FileHandle(fd);
        return;
    }

    target_ = resolveLinks(path);
    if (!held) {
        lock_ = LockedFile::acquire(path, LockKind::Exclusive, options.wait, true);
        held = &lock_;
    }
    const std::optional<FileStamp> onDisk = held->stamp();
    if (options.expected && onDisk && *onDisk != *options.expected)
        throw FileChanged(*onDisk);
    // Looked at again under the lock: the file may have come or gone while the save waited.
    exists = ::stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        throw IoError::fromErrno(EISDIR);

    struct stat old {};
    if (exists) {
        // Opening the old file for writing is the kernel's own answer to whether it may be
        // written; the rename below would otherwise replace a read-only file silently.
        const int fd = createFile(target_, O_WRONLY, &err);
        if (fd < 0)
            throw IoError(writeErrorCode(err));
        existing_ = FileHandle(fd);
        if (::fstat(fd, &old) != 0)
            throw IoError::fromErrno(errno);
    }

    removeStaleTemporaries(target_);
    // A new file starts closed to all but the saving user until it carries the old file's
    // protection. Without an old file it starts as the final file, with what the system gives
    // every new file in that folder.
    const mode_t mode = exists ? 0600 : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = temporaryNameFor(target_);
        // Noted before it exists, so that an interrupt at any moment after finds it (its random
        // name is no other file's).
        noteTemporaryBeingWritten(name.c_str());
        const int fd = createFile(name, O_WRONLY | O_CREAT | O_EXCL, &err, mode);
        if (fd >= 0) {
            out_ = FileHandle(fd);
            temporary_ = std::move(name);
            // Held until the file has taken the target's place: a later save tells an
            // abandoned temporary by its free lock, and a program that opens the target just
            // after the rename waits until this save is done.
            out_.lock(true);
            break;
        }
        noteTemporaryBeingWritten(nullptr);
        if (err != EEXIST)
            break;
    }
    if (!out_.isOpen()) {
        if (!exists || !folderTakesNoNewFile(err))
            throw IoError(writeErrorCode(err));
        writeInPlace(old);
        return;
    }
    way_ = Way::Replace;

    if (exists) {
        try {
            carryProtection(existing_.fd(), old, out_.fd());
        } catch (...) {
            discard();
            throw;
        }
        // A user other than the owner (a member of the file's group, say) cannot hand a new file
        // to the owner: replacing the file would give it to the saving user and their group, or
        // fail in a sticky folder such as /tmp. Such a file is written in place, keeping its
        // owner, its group and every name it has.
        struct stat made {};
        if (::fstat(out_.fd(), &made) == 0 &&
            (made.st_uid != old.st_uid || made.st_gid != old.st_gid)) {
            out_.close();
            ::unlink(temporary_.c_str());
            noteTemporaryBeingWritten(nullptr);
            temporary_.clear();
            writeInPlace(old);
            return;
        }
    }
    buffer_.reserve(kBlock + 4096);
}

void SafeSaveFile::writeInPlace(const struct stat& old)
{
    way_ = Way::InPlace;
    out_ = std::move(existing_);
    // The whole new content is gathered before the file is touched; it is most often about the
    // old one's size.
    buffer_.reserve(static_cast<std::size_t>(old.st_size) + kBlock);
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
    if (way_ == Way::Replace) {
        // The disk starts on each block now rather than all of them at the final fsync, which
        // then has only the last ones to wait for.
        ::sync_file_range(out_.fd(), flushed_, static_cast<off_t>(buffer_.size()),
                          SYNC_FILE_RANGE_WRITE);
        flushed_ += static_cast<off_t>(buffer_.size());
    }
    buffer_.clear();
}

void SafeSaveFile::commit()
{
    if (way_ == Way::InPlace) {
        commitInPlace();
        return;
    }
    flushBuffer();
    if (way_ == Way::Direct) {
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
    noteTemporaryBeingWritten(nullptr);
    struct stat st {};
    if (::fstat(out_.fd(), &st) == 0)
        written_ = FileStamp::of(st);
    out_.close();
    existing_.close();
    lock_.release();
    // The new name must reach the disk too; a folder that cannot be synced is no failure of
    // the save.
    const std::string folder = folderPart(target_);
    const int dir =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// One pass over the file under the save's lock, so that programs that take the lock never see
// it half written; a crash part way leaves it so, though.
void SafeSaveFile::commitInPlace()
{
    const int fd = out_.fd();
    const auto size = static_cast<off_t>(buffer_.size());
    try {
        // Room for the new content is claimed before the old content is touched, so that a
        // full disk stops the save with the file still whole. A file system that cannot claim
        // room ahead is written all the same.
        if (size > 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
            (errno == ENOSPC || errno == EDQUOT))
            throw IoError::fromErrno(errno);
        // Nor may the process's own file size limit (ulimit -f) stop the writing part way;
        // claiming room ahead does not meet it.
        struct rlimit limit {};
        if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
            static_cast<rlim_t>(size) > limit.rlim_cur)
            throw IoError::fromErrno(EFBIG);
        out_.writeAll(buffer_.data(), buffer_.size());
        if (::ftruncate(fd, size) != 0 || ::fsync(fd) != 0)
            throw IoError::fromErrno(errno);
    } catch (...) {
        discard();
        throw;
    }
    committed_ = true;
    struct stat st {};
    if (::fstat(fd, &st) == 0)
        written_ = FileStamp::of(st);
    out_.close();
    lock_.release();
}

void checkSaveTarget(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            throw IoError::fromErrno(EISDIR);
        // Opened without a change, as the save will open it; a pipe or a device is left to the
        // save, as opening one can already be noticed at its other end.
        if (S_ISREG(st.st_mode)) {
            int err = 0;
            const int fd = createFile(path, O_WRONLY, &err);
            if (fd < 0)
                throw IoError(writeErrorCode(err));
            ::close(fd);
        }
        return;
    }
    if (errno != ENOENT)
        throw IoError(writeErrorCode(errno));
    const std::string folder = folderPart(resolveLinks(path));
    if (::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) != 0)
        throw IoError(writeErrorCode(errno));
}

void SafeSaveFile::discard() noexcept
{
    out_.close();
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        noteTemporaryBeingWritten(nullptr);
    }
    temporary_.clear();
    existing_.close();
    lock_.release();
    committed_ = true;
}

} // namespace havenlist
