#pragma once

#include <string>
#include <string_view>

namespace havenlist::bookmarks {

// What Firefox's two bookmark stores (places.sqlite and its JSON backups) share about folders.

// The name Firefox shows for a folder: its built-in folders, which the files hold under short
// names, by their fixed guids; any other folder by its title.
std::string firefoxFolderName(std::string_view guid, std::string_view title);

// The tags folder, which holds a second copy of every tagged link and is never taken.
bool isFirefoxTagsFolder(std::string_view guid);

} // namespace havenlist::bookmarks
