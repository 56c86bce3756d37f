#pragma once

#include "collection/Collection.h"
#include "collection/FileLock.h"

#include <functional>
#include <string>

namespace havenlist::cli {

// What an update does when the file does not exist.
enum class MissingFile {
    StartNew, // the change starts from a new collection (one empty entry)
    Refuse,   // "File not found", as Open says
};

// Reads the collection file, lets `change` change it, and saves it back, holding the file's
// exclusive lock from before the read until the new file has taken the old one's place: another
// program's save can come neither between the read and the save nor during them, so no change
// is lost. A lock another program holds is waited for as long as `wait` allows (FileInUse
// after that). A file that is not a regular one (a pipe, a device) is refused, as is a file that
// holds more than the reader takes (lines after the count's entries, data after an end-of-file
// mark), which the save would drop, and a changed collection beyond the entries a collection
// file may hold; in every refusal and failure the file stays as it was. Throws Error (IoError for a
// file failure); what `change` throws ends the update too, nothing saved.
void updateCollection(const std::string& file, const LockWait& wait, MissingFile missing,
                      const std::function<void(Collection&)>& change);

// Reads the collection file, lets `change` change it, and saves the result as `output`. When
// `output` is empty or names the file read, this is updateCollection, the lock held throughout;
// otherwise the file is read, then `output` written, each under its own lock, and what the file
// holds beyond its entries is named on standard error as left out of `output`.
void updateCollectionTo(const std::string& file, const std::string& output, const LockWait& wait,
                        const std::function<void(Collection&)>& change);

} // namespace havenlist::cli
