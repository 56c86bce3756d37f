/*
 * Loads a collection file into a plain struct and writes such a struct back, with no file name,
 * change mark or disk version kept beside it. openCollection makes the reader and leaves the rest
 * to readCollection.
 */
#include "cli/OpenedCollection.h"

#include "collection/CollectionFormat.h"
#include "collection/CollectionReader.h"
#include "collection/CollectionWriter.h"
#include "collection/Errors.h"

namespace havenlist::cli {

OpenedCollection openCollection(const std::string& path, const LockWait& wait)
{
    CollectionReader reader(path, wait);
    return readCollection(reader);
}

OpenedCollection readCollection(CollectionReader& reader)
{
    if (!reader.signatureMatches())
        throw Error(ErrorCode::IncorrectFileVersion);
    LoadedCollection loaded = reader.load();
    OpenedCollection opened;
    opened.webCount = loaded.webCount;
    opened.unread = loaded.unread;
    opened.grid.replaceEntryRows(std::move(loaded.entries));
    return opened;
}

void saveCollection(const std::string& path, const LockWait& wait,
                    const OpenedCollection& collection)
{
    // The nullopt stands for the expected disk version, which OpenedCollection does not carry.
    writeCollection(path, collection.grid, collection.webCount, SaveOptions{wait, std::nullopt});
}

} // namespace havenlist::cli
