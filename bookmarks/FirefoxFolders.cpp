/*
 * Known folders are matched by their whole guid, so their titles are ignored; a folder with
 * another guid keeps its title, which may be empty.
 */
#include "bookmarks/FirefoxFolders.h"

namespace havenlist::bookmarks {

std::string firefoxFolderName(std::string_view guid, std::string_view title)
{
    if (guid == "menu________")
        return "Bookmarks Menu";
    if (guid == "toolbar_____")
        return "Bookmarks Toolbar";
    if (guid == "unfiled_____")
        return "Other Bookmarks";
    if (guid == "mobile______")
        return "Mobile Bookmarks";
    return std::string(title);
}

bool isFirefoxTagsFolder(std::string_view guid)
{
    return guid == "tags________";
}

} // namespace havenlist::bookmarks
