#include "cli/CollectionUpdate.h"

#include "cli/Refusal.h"
#include "collection/CollectionReader.h"
#include "collection/CollectionWriter.h"
#include "collection/SafeSaveFile.h"

#include <sys/stat.h>

namespace havenlist::cli {
namespace {

// Whether `output` names the file `file` names, so that saving there changes the file read.
bool sameFile(const std::string& file, const std::string& output)
{
    struct stat a{}, b{};
    return output.empty()
        || (::stat(file.c_str(), &a) == 0 && ::stat(output.c_str(), &b) == 0 && a.st_dev == b.st_dev
            && a.st_ino == b.st_ino);
}

} // namespace

void updateCollection(const std::string& file, const LockWait& wait, MissingFile missing,
                      const std::function<void(OpenedCollection&)>& change)
{
    // Reading a pipe would wait for a writer, and writing back into one makes no file.
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        throw Refusal(file + " is not a regular file");

    const LockedFile held =
        LockedFile::acquire(file, LockKind::Exclusive, wait, missing == MissingFile::StartNew);
    OpenedCollection collection;
    if (held.exists()) {
        CollectionReader reader(held);
        collection = readCollection(reader);
    }
    change(collection);
    refuseOversized(file, collection);
    SafeSaveFile out(file, held);
    writeCollection(out, collection.grid, collection.webCount);
}

void updateCollectionTo(const std::string& file, const std::string& output, const LockWait& wait,
                        const std::function<void(OpenedCollection&)>& change)
{
    if (sameFile(file, output)) {
        updateCollection(file, wait, MissingFile::Refuse, change);
        return;
    }
    OpenedCollection c = openCollection(file, wait);
    change(c);
    saveCollection(output, wait, c);
}

} // namespace havenlist::cli
