#pragma once

#include <string>

namespace havenlist {

// What follows the path's last '/'; the whole path when it has none.
std::string fileNamePart(const std::string& path);
// Everything up to and including the path's last '/'; empty when it has none.
std::string folderPart(const std::string& path);
// The text a file dialog's initial folder is set to: one trailing '/' dropped, except from the
// root folder "/" itself.
std::string initialFolder(const std::string& folder);

} // namespace havenlist
