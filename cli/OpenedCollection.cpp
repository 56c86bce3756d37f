#include "cli/OpenedCollection.h"

#include "cli/Refusal.h"
#include "collection/CollectionReader.h"
#include "collection/CollectionWriter.h"

namespace havenlist::cli {

OpenedCollection openCollection(const std::string& path)
{
    CollectionReader reader(path);
    if (!reader.signatureMatches())
        throw Refusal(kWrongSignatureText);
    LoadedCollection loaded = reader.load();
    OpenedCollection opened;
    opened.webCount = loaded.webCount;
    opened.grid.replaceEntryRows(std::move(loaded.entries));
    return opened;
}

void saveCollection(const std::string& path, const OpenedCollection& collection)
{
    writeCollection(path, collection.grid, collection.webCount);
}

} // namespace havenlist::cli
