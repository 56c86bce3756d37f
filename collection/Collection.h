#pragma once

#include "collection/CollectionReader.h"
#include "collection/EntryAppend.h"
#include "collection/FileLock.h"
#include "collection/FileStamp.h"
#include "collection/MemoryGrid.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace havenlist {

// One collection as the program holds it, whichever front end shows it: the entries (the grid),
// their count, the file it was opened from or saved to, whether it has changed since, the
// version of that file on disk, and what the file held beyond the entries. Every change the
// program makes to a collection goes through here, so each rule lives once.
class Collection {
public:
    // As New leaves it: one entry, both cells empty; no file yet.
    Collection() = default;
    // A collection of these entries, one a row; no file yet.
    explicit Collection(CellTable&& entries);
    Collection(const Collection&) = delete;
    Collection& operator=(const Collection&) = delete;
    Collection(Collection&&) = default;
    Collection& operator=(Collection&&) = default;

    MemoryGrid& grid() { return grid_; }
    const MemoryGrid& grid() const { return grid_; }
    // The entry count. The window names it and keeps it beside its count indicator.
    std::int32_t& webCount() { return webCount_; }
    std::int32_t webCount() const { return webCount_; }
    // Changed since it was opened or saved.
    bool& modified() { return modified_; }
    bool modified() const { return modified_; }
    // The file's path in the system's bytes; empty before the first Open or Save As.
    const std::string& fileName() const { return fileName_; }
    void setFileName(std::string path) { fileName_ = std::move(path); }
    // The version of fileName() on disk as this collection last opened or saved it.
    const std::optional<FileStamp>& diskStamp() const { return diskStamp_; }
    // What the file opened held beyond its entries, which a save drops.
    const UnreadData& unread() const { return unread_; }
    // The reader of an Open under way, from its signature check to the end of its loading.
    std::unique_ptr<CollectionReader>& reader() { return reader_; }

    // Opens the file as the Open command does, waiting as long as `wait` for a program that is
    // saving it; a wrong signature is an IncorrectFileVersion Error, a file failure an IoError
    // (FileInUse when the wait ran out).
    static Collection open(const std::string& path, const LockWait& wait);
    // The same from a reader already opened: the signature check, then the loading.
    static Collection read(CollectionReader& reader);

    // Open's first step: opens the file into reader() and checks its signature line. False, and
    // no reader left, when the signature differs; nothing else changes either way.
    bool beginOpen(const std::string& path, const LockWait& wait);
    // Open's second step: the whole file is read before anything changes, so a failed read
    // leaves the collection and its name as they were. Then the count, the entries, the name and
    // the disk version are the file's and the collection is saved. `countKnown` runs once the
    // count is, before the entries are replaced.
    void finishOpen(const std::function<void()>& countKnown = {});

    // Writes the collection to fileName(). A file that another program changed since `expected`
    // throws FileChanged, the file left as it was; `expected` is diskStamp() unless the user
    // agreed to replace a newer version. Marks the collection saved.
    void save(const LockWait& wait, const std::optional<FileStamp>& expected);
    // Writes the collection to `path`, which then becomes its file; a failed save leaves the
    // name as it was. Marks the collection saved.
    void saveAs(const std::string& path, const LockWait& wait);
    // Writes the collection back to `path`, whose exclusive lock `held` the caller has held
    // since it read the file, so no other program's save comes between; the lock stays the
    // caller's. Marks the collection saved.
    void saveHeld(const std::string& path, const LockedFile& held);

    // New: one entry, both cells empty, and saved. The file name stays.
    void clear();
    // Add Web: one empty entry at the end.
    void addEmptyEntry();
    // Appends entries given as outside text, by the rules of appendEntries.
    void append(std::size_t count, const std::function<EntryText(std::size_t)>& entry);
    // Delete Web on the entry in `row`: every entry below moves up a row and the count drops
    // by one. The last entry is emptied rather than removed, and an empty collection (no entry
    // row) stays as it is. True when a row went.
    bool deleteEntry(int row);
    // Replaces every address that `moved` lists by the address it gives; returns how many
    // entries changed.
    int replaceAddresses(const std::unordered_map<std::string, std::string>& moved);
    // Sorts the entries by the column (collection/Sort); false when `keepGoing` stopped it,
    // the entries then as they were.
    bool sort(int column,
              const std::function<bool(std::int64_t done, std::int64_t total)>& keepGoing = {});
    // The first entry row whose cell in the column holds the text (collection/Search); -1 when
    // none does.
    int find(int column, std::string_view text) const;

private:
    void take(LoadedCollection&& loaded, const std::function<void()>& countKnown);

    MemoryGrid grid_;
    std::int32_t webCount_ = 1;
    bool modified_ = false;
    std::string fileName_;
    std::string pendingName_; // the file of the Open under way
    std::optional<FileStamp> diskStamp_;
    UnreadData unread_;
    std::unique_ptr<CollectionReader> reader_;
};

} // namespace havenlist
