/*
 * Works on paths as text alone, without asking the disk; folder part and name part joined give the
 * path back.
 */
#include "collection/PathParts.h"

namespace havenlist {

std::string fileNamePart(const std::string& path)
{
    const auto slash = path.rfind('/');
    // Empty when the path ends in '/'.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderPart(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string initialFolder(const std::string& folder)
{
    if (folder.size() > 1 && folder.back() == '/')
        return folder.substr(0, folder.size() - 1);
    return folder;
}

} // namespace havenlist
