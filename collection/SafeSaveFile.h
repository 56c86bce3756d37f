#pragma once

#include "collection/Errors.h"
#include "collection/FileHandle.h"
#include "collection/FileLock.h"
#include "collection/FileStamp.h"

#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace havenlist {

struct SaveOptions {
    // How long a save waits for another program's lock on the target.
    LockWait wait;
    // When set, an existing target that is no longer this version is not replaced: the save
    // throws FileChanged before writing anything.
    std::optional<FileStamp> expected;
};

// The target on disk is not the version the save expected: another program changed it.
class FileChanged : public Error {
public:
    explicit FileChanged(const FileStamp& now) : Error(ErrorCode::FileChanged), now_(now) {}
    // The version on disk, to expect in a save that replaces it knowingly.
    const FileStamp& now() const { return now_; }

private:
    FileStamp now_;
};

// Replaces a file's content so that a failing or interrupted save leaves the previous file as
// it was: the new content goes to a file beside the target, reaches the disk, and only then
// takes the target's place. That file is created closed to everyone but the saving user and
// given the target's owner and group (as far as the saving user may set them), ACL, permission
// bits and extended attributes before any data is written (see carryProtection), so nobody can
// read the new content whom the old file kept out; a file that did not exist has from its
// creation what the system gives every new file there (the umask, or the folder's default ACL).
// A symbolic link is written through; an
// existing file that may not be written is refused. The target stays under an exclusive lock
// from the start of the save until the new file has taken its place. A file that may be
// written in a folder that takes no new file, or that belongs to another user than the one
// saving (who could not hand a new file to its owner), is written in place instead, once all of
// its new content is known: not atomic, but the file and everything about it stay. Devices and
// pipes, which cannot be replaced, are written directly. Failures throw IoError with the runtime's
// codes.
class SafeSaveFile {
public:
    // Takes the target's lock itself.
    explicit SafeSaveFile(const std::string& path, const SaveOptions& options = {});
    // Under the exclusive lock the caller took before reading the file, which stays the
    // caller's to release once the save has committed.
    SafeSaveFile(const std::string& path, const LockedFile& held);
    // Without commit() the new content is thrown away and the target stays untouched.
    ~SafeSaveFile();
    SafeSaveFile(const SafeSaveFile&) = delete;
    SafeSaveFile& operator=(const SafeSaveFile&) = delete;

    // Buffered: the bytes reach the file in large blocks; written in place, all at commit().
    void write(std::string_view bytes)
    {
        buffer_.append(bytes);
        if (buffer_.size() >= kBlock && way_ != Way::InPlace)
            flushBuffer();
    }
    void commit();
    // After commit(): the version now on disk; none for a device or a pipe.
    const std::optional<FileStamp>& written() const { return written_; }

private:
    static constexpr std::size_t kBlock = 1 << 20;
    enum class Way { Direct, Replace, InPlace };

    void begin(const std::string& path, const LockedFile* held, const SaveOptions& options);
    // The save goes into the existing file itself (opened as existing_), at commit().
    void writeInPlace(const struct stat& old);
    void flushBuffer();
    void commitInPlace();
    void discard() noexcept;

    std::string target_; // the links resolved
    Way way_ = Way::Direct;
    std::string temporary_; // the new file's name while it replaces the target
    LockedFile lock_;       // the target's lock, when the save took it itself
    FileHandle existing_;   // the previous file, opened for writing to prove it may be written
    FileHandle out_;        // the new file, or the target itself when written in place
    std::string buffer_;
    off_t flushed_ = 0; // bytes of the temporary already handed to the system
    std::optional<FileStamp> written_;
    bool committed_ = false;
};

// Refuses at once, with the error a save would end with, a target no save could write: a folder,
// a missing folder, a file or a folder the user may not write. Changes nothing. For a command
// that works long before it saves.
void checkSaveTarget(const std::string& path);

} // namespace havenlist
