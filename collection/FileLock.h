#pragma once

#include "collection/Errors.h"
#include "collection/FileHandle.h"
#include "collection/FileStamp.h"

#include <chrono>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace havenlist {

// How long a lock that another program holds is waited for before the file counts as in use.
struct LockWait {
    std::chrono::milliseconds limit{0};
};

// Another program kept the file locked for longer than the wait. The code is the system's own
// for a busy file, so the window reports it as it always has ("I/O error 11."); hvl names the
// file instead.
class FileInUse : public IoError {
public:
    explicit FileInUse(std::string path);
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

enum class LockKind { Shared, Exclusive };

// A collection file opened for reading and held under an advisory whole-file lock: shared while
// it is read, exclusive from before a read until a save has put the new file in its place. A
// save replaces the file by renaming a new one onto its name, so once the lock is taken it is
// checked to be on the file the name holds now, and taken again on that one if not. A missing
// file, where that is allowed, is held through its folder's lock, which every program creating
// that name takes, so that the second of two creators finds and waits for the first one's file.
// Only a regular file is a collection file: a folder, a pipe, a device or a socket is refused
// with "File access denied", before it is opened and again on what the open found, and never
// waited for.
class LockedFile {
public:
    LockedFile() = default;

    // Throws IoError with the runtime's codes for the open ("File not found" for a missing file
    // unless missingAllowed), and FileInUse once the wait has run out.
    static LockedFile acquire(const std::string& path, LockKind kind, const LockWait& wait,
                              bool missingAllowed = false);

    // False for a missing file, whose folder is held instead.
    bool exists() const { return file_.isOpen(); }
    const FileHandle& file() const { return file_; }
    // Another descriptor of the file, for a reader that closes it when done; the lock stays.
    FileHandle duplicate() const;
    // The version that was locked; none for a missing file.
    std::optional<FileStamp> stamp() const;
    // Unlocks and closes.
    void release();

private:
    FileHandle file_;
    FileHandle folder_;
    struct stat status_ {};
};

// The path that a write to `path` lands in: its chain of symbolic links followed, the last one
// possibly dangling (the file is then created where it points). Throws IoError for a loop.
std::string resolveLinks(std::string path);

} // namespace havenlist
