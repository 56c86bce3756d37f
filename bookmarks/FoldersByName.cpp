/*
 * Finds a name's folder with one hash lookup; a new entry holds 0 until its folder is made.
 */
#include "bookmarks/FoldersByName.h"

namespace havenlist::bookmarks {

std::size_t FoldersByName::operator()(std::string_view name)
{
    if (name.empty())
        return 0;
    const auto [it, added] = folders_.try_emplace(std::string(name), 0);
    if (added)
        it->second = collector_.folderIn(0, name);
    return it->second;
}

} // namespace havenlist::bookmarks
