/*
 * Keeps a grid of entries in step with its count, change mark, file name and disk version. An open
 * runs in one call, or in two steps that hand the reader and the pending name from beginOpen to
 * finishOpen; either way the loaded data goes in through take. Each save records the stamp of what
 * it wrote, which a later save can compare with the file on disk.
 */
#include "collection/Collection.h"

#include "collection/CellTable.h"
#include "collection/CollectionWriter.h"
#include "collection/Errors.h"
#include "collection/Search.h"
#include "collection/Sort.h"

namespace havenlist {

// The count is read in the initialiser, before the body moves the entries away. An empty table
// gives 0, not the 1 of a new collection.
Collection::Collection(CellTable&& entries) : webCount_(entries.rowCount())
{
    grid_.replaceEntryRows(std::move(entries));
}

Collection Collection::open(const std::string& path, const LockWait& wait)
{
    CollectionReader reader(path, wait);
    Collection c = read(reader);
    // Set only once the read has succeeded; a collection from read() alone has no name.
    c.fileName_ = path;
    return c;
}

Collection Collection::read(CollectionReader& reader)
{
    if (!reader.signatureMatches())
        throw Error(ErrorCode::IncorrectFileVersion);
    Collection c;
    c.take(reader.load(), {});
    c.diskStamp_ = reader.stamp();
    return c;
}

bool Collection::beginOpen(const std::string& path, const LockWait& wait)
{
    reader_ = std::make_unique<CollectionReader>(path, wait);
    if (reader_->signatureMatches()) {
        // Kept apart from fileName_, which still names the old file until the new one is loaded.
        pendingName_ = path;
        return true;
    }
    reader_.reset();
    return false;
}

// Needs a beginOpen that returned true, since reader_ is null otherwise.
void Collection::finishOpen(const std::function<void()>& countKnown)
{
    LoadedCollection loaded = reader_->load();
    // Taken before the reader is destroyed.
    const std::optional<FileStamp> version = reader_->stamp();
    reader_.reset();
    diskStamp_ = version;
    fileName_ = std::move(pendingName_);
    pendingName_.clear();
    take(std::move(loaded), countKnown);
    modified_ = false;
}

void Collection::take(LoadedCollection&& loaded, const std::function<void()>& countKnown)
{
    webCount_ = loaded.webCount;
    unread_ = loaded.unread;
    // The grid still holds the old rows here, so the callback may use the new count but not the
    // entries.
    if (countKnown)
        countKnown();
    grid_.replaceEntryRows(std::move(loaded.entries));
    // Every entry row shown is saved: the title row is never one of them.
    grid_.fixTitleRow();
}

void Collection::save(const LockWait& wait, const std::optional<FileStamp>& expected)
{
    // If the write throws, neither the stamp nor the mark is touched, and the collection still
    // counts as changed.
    diskStamp_ = writeCollection(fileName_, grid_, webCount_, {wait, expected});
    modified_ = false;
}

void Collection::saveAs(const std::string& path, const LockWait& wait)
{
    diskStamp_ = writeCollection(path, grid_, webCount_, {wait, std::nullopt});
    fileName_ = path;
    modified_ = false;
}

void Collection::saveHeld(const std::string& path, const LockedFile& held)
{
    // Comes before the SafeSaveFile is made, so an oversized collection is refused before the save
    // begins.
    refuseOversized(path, webCount_);
    SafeSaveFile out(path, held);
    writeCollection(out, grid_, webCount_);
    diskStamp_ = out.written();
    modified_ = false;
}

void Collection::clear()
{
    webCount_ = 1;
    unread_ = {};
    grid_.replaceEntryRows(CellTable(1));
    grid_.fixTitleRow();
    modified_ = false;
}

void Collection::addEmptyEntry()
{
    // The qualified name reaches the free function; the bare one would find this method.
    havenlist::addEmptyEntry(grid_, webCount_);
    modified_ = true;
}

void Collection::append(std::size_t count, const std::function<EntryText(std::size_t)>& entry)
{
    appendEntries(grid_, webCount_, count, entry);
    if (count > 0)
        modified_ = true;
}

bool Collection::deleteEntry(int row)
{
    modified_ = true;
    // Row 0 alone is the title row of an empty collection, no entry: nothing is deleted, and the
    // count never goes below 0.
    if (grid_.rowCount() < 2)
        return false;
    // The title row and one entry: the cells are emptied and webCount_ stays.
    if (grid_.rowCount() == 2) {
        grid_.setCell(kWebColumn, 1, {});
        grid_.setCell(kRemarkColumn, 1, {});
        return false;
    }
    --webCount_;
    // Every entry below the deleted one moves up a row and the last row goes.
    grid_.removeRowShifting(row);
    return true;
}

int Collection::replaceAddresses(const std::unordered_map<std::string, std::string>& moved)
{
    int replaced = 0;
    for (int row = 1; row <= webCount_; ++row) {
        // The whole cell must match, and each row is looked up once: with a to b and b to c in the
        // map, an entry a becomes b, not c.
        const auto found = moved.find(std::string(grid_.cell(kWebColumn, row)));
        if (found == moved.end())
            continue;
        grid_.setCell(kWebColumn, row, found->second);
        ++replaced;
    }
    if (replaced > 0)
        modified_ = true;
    return replaced;
}

bool Collection::sort(int column,
                      const std::function<bool(std::int64_t done, std::int64_t total)>& keepGoing)
{
    // A stopped sort leaves modified_ as it was.
    if (!sortRows(grid_, column, keepGoing))
        return false;
    modified_ = true;
    return true;
}

int Collection::find(int column, std::string_view text) const
{
    return findFirstRow(grid_, column, text);
}

} // namespace havenlist
