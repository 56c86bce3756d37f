#include "cli/OpenedCollection.h"

#include "cli/Refusal.h"
#include "collection/CollectionFormat.h"
#include "collection/CollectionReader.h"
#include "collection/CollectionWriter.h"

namespace havenlist::cli {

OpenedCollection openCollection(const std::string& path, const LockWait& wait)
{
    CollectionReader reader(path, wait);
    return readCollection(reader);
}

OpenedCollection readCollection(CollectionReader& reader)
{
    if (!reader.signatureMatches())
        throw Refusal(kWrongSignatureText);
    LoadedCollection loaded = reader.load();
    OpenedCollection opened;
    opened.webCount = loaded.webCount;
    opened.unread = loaded.unread;
    opened.grid.replaceEntryRows(std::move(loaded.entries));
    return opened;
}

bool isNewCollection(const OpenedCollection& c)
{
    return c.webCount == 1 && c.grid.rowCount() == 2 && c.grid.cell(kWebColumn, 1).empty() &&
           c.grid.cell(kRemarkColumn, 1).empty();
}

void saveCollection(const std::string& path, const LockWait& wait,
                    const OpenedCollection& collection)
{
    refuseOversized(path, collection);
    writeCollection(path, collection.grid, collection.webCount, SaveOptions{wait, std::nullopt});
}

void refuseOversized(const std::string& path, const OpenedCollection& collection)
{
    if (collection.webCount > kMaxEntryCount)
        throw Refusal(path + " not saved: a collection file holds at most " +
                      std::to_string(kMaxEntryCount) + " entries");
}

} // namespace havenlist::cli
