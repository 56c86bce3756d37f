#include "cli/CollectionUpdate.h"

#include "cli/Refusal.h"
#include "collection/CollectionReader.h"
#include "collection/CollectionWriter.h"
#include "collection/SafeSaveFile.h"

#include <sys/stat.h>

namespace havenlist::cli {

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

} // namespace havenlist::cli
