#pragma once

#include "collection/CellTable.h"
#include "collection/FileHandle.h"
#include "collection/FileLock.h"
#include "collection/FileStamp.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace havenlist {

// What a file holds beyond what the reader takes. The writer puts nothing after the last entry
// pair, so any of it is text that a save of the loaded collection would drop.
struct UnreadData {
    // Lines after the entry pairs the count asks for, up to the end or an end-of-file mark: an
    // empty line and a line without a line end count too.
    std::int64_t linesAfterEntries = 0;
    // Bytes after a SUB (Ctrl+Z), which ends the file for the reader; a SUB that is the
    // file's last byte, the end mark that old programs wrote, leaves nothing unread.
    std::int64_t bytesAfterEndMark = 0;

    bool any() const { return linesAfterEntries > 0 || bytesAfterEndMark > 0; }
};

struct LoadedCollection {
    std::int32_t webCount = 0;
    CellTable entries; // webCount rows
    UnreadData unread;
};

// Reads a collection file in the two steps of Open: the signature check, then the loading. The
// file stays open (under a shared lock, so that other programs can read but not write it)
// from the constructor until the signature fails or loading ends.
class CollectionReader {
public:
    // Opens the file, waiting as long as `wait` for a program that is saving it; throws
    // IoError (FileInUse when the wait runs out).
    explicit CollectionReader(const std::string& path, const LockWait& wait = {});
    // Reads a file the caller holds locked; the lock stays the caller's.
    explicit CollectionReader(const LockedFile& held);
    ~CollectionReader();
    CollectionReader(const CollectionReader&) = delete;
    CollectionReader& operator=(const CollectionReader&) = delete;

    // Reads line 1 and compares it with the signature line byte for byte; closes the file when
    // they differ.
    bool signatureMatches();
    // Reads the count line and as many line pairs as it asks for, then closes the file, saying
    // what the file holds beyond them. A negative count loads as 0; a count above kMaxEntryCount or
    // beyond 32 bits throws IoError(InvalidNumericInput). The file's other failures throw
    // IoError too.
    LoadedCollection load();
    // The version of the file being read.
    const std::optional<FileStamp>& stamp() const { return stamp_; }

private:
    std::string_view firstLine();
    void readToEnd();
    void reserve(std::size_t capacity);
    void close();

    LockedFile lock_; // when the reader took the lock itself
    FileHandle file_;
    std::optional<FileStamp> stamp_;
    // The room read into; its first size_ bytes hold the file. A std::string, so that the
    // loaded table can take it over as the store of its texts.
    std::string data_;
    std::size_t size_ = 0;
    std::size_t afterFirstLine_ = 0;
    bool firstLineRead_ = false;
};

} // namespace havenlist
