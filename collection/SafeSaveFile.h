#pragma once

#include "collection/Errors.h"
#include "collection/FileHandle.h"
#include "collection/FileLock.h"
#include "collection/FileStamp.h"

#include <optional>
#include <string>
#include <string_view>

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
    explicit FileChanged(const FileStamp& now) : Error("changed by another program"), now_(now) {}
    // The version on disk, to expect in a save that replaces it knowingly.
    const FileStamp& now() const { return now_; }

private:
    FileStamp now_;
};

// Replaces a file's content so that a failing or interrupted save leaves the previous file as
// it was: the new content goes to a file beside the target, reaches the disk, and only then
// takes the target's place. A symbolic link is written through; the target's owner, group and
// permission bits are kept (the owner and group as far as the saving user may set them); an
// existing file that may not be written is refused. The target stays under an exclusive lock
// from the start of the save until the new file has taken its place. Devices and pipes, which
// cannot be replaced, are written directly. Failures throw IoError with the runtime's codes.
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

    // Buffered: the bytes reach the file in large blocks.
    void write(std::string_view bytes)
    {
        buffer_.append(bytes);
        if (buffer_.size() >= kBlock)
            flushBuffer();
    }
    void commit();
    // After commit(): the version now on disk; none for a device or a pipe.
    const std::optional<FileStamp>& written() const { return written_; }

private:
    static constexpr std::size_t kBlock = 1 << 20;

    void begin(const std::string& path, const LockedFile* held, const SaveOptions& options);
    void flushBuffer();
    void discard() noexcept;

    std::string target_;    // the links resolved
    std::string temporary_; // empty when writing directly
    LockedFile lock_;       // the target's lock, when the save took it itself
    FileHandle existing_;   // the previous file, opened for writing to prove it may be written
    FileHandle out_;
    std::string buffer_;
    std::optional<FileStamp> written_;
    bool committed_ = false;
};

} // namespace havenlist
