/*
 * Builds the bytes of a collection file from a list of pairs and reads such a file back through
 * CollectionReader, so that tests can compare whole collections.
 */
#include "cli/support/CollectionFiles.h"

#include "collection/CollectionReader.h"

namespace havenlist::test {

std::string collectionBytes(const Entries& entries)
{
    std::string bytes = "Havenlist v.1.0\r\n" + std::to_string(entries.size()) + "\r\n";
    for (const auto& [web, remark] : entries)
        bytes += web + "\r\n" + remark + "\r\n";
    return bytes;
}

Entries entriesIn(const std::string& path)
{
    CollectionReader reader(path);
    // Checked before load(); the path in the returned entry then shows in the failed comparison.
    if (!reader.signatureMatches())
        return {{"wrong signature", path}};
    const auto loaded = reader.load();
    Entries out;
    for (int r = 0; r < loaded.entries.rowCount(); ++r)
        out.emplace_back(loaded.entries.cell(0, r), loaded.entries.cell(1, r));
    return out;
}

} // namespace havenlist::test
