#include "collection/SafeSaveFile.h"

#include "collection/Errors.h"
#include "collection/PathParts.h"
#include "collection/SaveTemporaries.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace havenlist {
namespace {

int createFile(const std::string& path, int flags, int* err)
{
    int fd;
    do
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
    while (fd < 0 && errno == EINTR);
    *err = errno;
    return fd;
}

// The old file's owner and group go to the new one when the saving user may set them (root may,
// and an owner may give a file to a group of theirs); otherwise the save keeps the saving user's,
// as any new file does.
void keepOwner(int fd, const struct stat& old)
{
    if (old.st_uid == ::geteuid() && old.st_gid == ::getegid())
        return;
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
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
    struct stat st{};
    bool exists = ::stat(path.c_str(), &st) == 0;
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

    if (exists) {
        // Opening the old file for writing is the kernel's own answer to whether it may be
        // written; the rename below would otherwise replace a read-only file silently.
        const int fd = createFile(target_, O_WRONLY, &err);
        if (fd < 0)
            throw IoError(writeErrorCode(err));
        existing_ = FileHandle(fd);
    }

    removeStaleTemporaries(target_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = temporaryNameFor(target_);
        const int fd = createFile(name, O_WRONLY | O_CREAT | O_EXCL, &err);
        if (fd >= 0) {
            out_ = FileHandle(fd);
            temporary_ = std::move(name);
            // Held until the file has taken the target's place: a later save tells an
            // abandoned temporary by its free lock, and a program that opens the target just
            // after the rename waits until this save is done.
            out_.lock(true);
            break;
        }
        if (err != EEXIST)
            throw IoError(writeErrorCode(err));
    }
    if (!out_.isOpen())
        throw IoError(writeErrorCode(err));

    if (exists) {
        keepOwner(out_.fd(), st);
        // After the owner: changing it clears the set-id bits.
        if (::fchmod(out_.fd(), st.st_mode & 07777) != 0) {
            err = errno;
            discard();
            throw IoError(writeErrorCode(err));
        }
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
    struct stat st{};
    if (::fstat(out_.fd(), &st) == 0)
        written_ = FileStamp::of(st);
    out_.close();
    existing_.close();
    lock_.release();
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
    lock_.release();
    committed_ = true;
}

} // namespace havenlist
