#include "bookmarks/ShortcutFolderReader.h"

#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/SourceInput.h"
#include "bookmarks/TextEncoding.h"
#include "collection/Errors.h"
#include "collection/FileHandle.h"

#include <ini.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>
#include <vector>

namespace havenlist::bookmarks {
namespace {

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

// Names as the Favorites menu orders them: letters without regard to case, then byte by byte.
bool nameOrder(const std::string& a, const std::string& b)
{
    const auto ci = std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return lower(x) < lower(y); });
    const auto ic = std::lexicographical_compare(
        b.begin(), b.end(), a.begin(), a.end(), [](char x, char y) { return lower(x) < lower(y); });
    return ci || (!ic && a < b);
}

// inih as a shortcut is read: no inline comments (an address may hold " ;"), no continued
// lines, and a line as long as the file (whose size is bounded before it is read). Debian's
// inih takes these as settings at run time; they are set once, before the first file.
void setUpInih()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ini_allow_inline_comments = false;
        ini_allow_multiline = false;
        ini_use_stack = false;
        ini_allow_realloc = true;
        ini_max_line = INT_MAX / 2;
    });
}

int onPair(void* found, const char* section, const char* name, const char* value)
{
    auto* address = static_cast<std::string*>(found);
    if (address->empty() && equalNoCase(section, "InternetShortcut") && equalNoCase(name, "URL"))
        address->assign(value);
    return 1;
}

struct CloseDir {
    void operator()(DIR* d) const { ::closedir(d); }
};

struct Entry {
    std::string name;
    std::string title; // of a shortcut: the name without ".url"
};

// What the walk does next: read a folder (and queue its folders and links), or take the links
// of a folder already read.
struct FolderTask {
    std::string path;
    std::size_t folder;
    std::size_t depth;
};
struct LinksTask {
    std::string path;
    std::size_t folder;
    std::vector<Entry> shortcuts;
};

class Walk {
public:
    Walk(BookmarkList& list, const FolderBounds& bounds) : collector_(list), bounds_(bounds) {}

    void run(const std::string& root)
    {
        tasks_.emplace_back(FolderTask{root, 0, 0});
        while (!tasks_.empty()) {
            auto task = std::move(tasks_.back());
            tasks_.pop_back();
            if (auto* folder = std::get_if<FolderTask>(&task))
                readFolder(*folder);
            else
                takeLinks(std::get<LinksTask>(task));
        }
    }

private:
    void readFolder(const FolderTask& task)
    {
        const int fd = ::open(task.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            throw IoError::fromErrno(errno);
        const std::unique_ptr<DIR, CloseDir> dir(::fdopendir(fd));
        if (!dir) {
            const int err = errno;
            ::close(fd);
            throw IoError::fromErrno(err);
        }
        std::vector<Entry> folders, shortcuts;
        errno = 0;
        while (const dirent* entry = ::readdir(dir.get())) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            if (++entries_ > bounds_.maxEntries)
                throw DamagedBookmarkFile("more than " + std::to_string(bounds_.maxEntries) +
                                          " files and folders under it");
            // The entry itself, not what a symbolic link points to: linked folders are not walked.
            struct stat st {};
            if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue; // gone since it was listed
            if (S_ISDIR(st.st_mode)) {
                folders.push_back({std::string(name), {}});
            } else if (name.size() > 4 && equalNoCase(name.substr(name.size() - 4), ".url")) {
                shortcuts.push_back(
                    {std::string(name), std::string(name.substr(0, name.size() - 4))});
            }
            errno = 0;
        }
        if (errno != 0)
            throw IoError::fromErrno(errno);
        if (!folders.empty() && task.depth >= bounds_.maxDepth)
            throw DamagedBookmarkFile("folders nested more than " +
                                      std::to_string(bounds_.maxDepth) + " deep, at " + task.path);
        auto byName = [](const Entry& a, const Entry& b) { return nameOrder(a.name, b.name); };
        std::sort(folders.begin(), folders.end(), byName);
        std::sort(shortcuts.begin(), shortcuts.end(), byName);
        // Last in, first out: the folders, in order, then this folder's own links.
        tasks_.emplace_back(LinksTask{task.path, task.folder, std::move(shortcuts)});
        std::vector<FolderTask> below;
        for (const Entry& f : folders)
            below.push_back({task.path + "/" + f.name,
                             collector_.folderIn(task.folder, utf8Cell(f.name, room_)),
                             task.depth + 1});
        for (auto it = below.rbegin(); it != below.rend(); ++it)
            tasks_.emplace_back(std::move(*it));
    }

    void takeLinks(const LinksTask& task)
    {
        for (const Entry& shortcut : task.shortcuts) {
            std::string bytes;
            if (!readShortcut(task.path + "/" + shortcut.name, bytes))
                continue;
            const std::string address = shortcutAddress(bytes);
            std::string addressRoom;
            collector_.addIn(task.folder, utf8Cell(address, addressRoom),
                             utf8Cell(shortcut.title, room_));
        }
    }

    // The file's bytes, when it is a regular file (what a symbolic link points to, for a file).
    bool readShortcut(const std::string& path, std::string& bytes)
    {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return false;
        // Should it have become a FIFO since, O_NONBLOCK keeps the open from waiting for a writer.
        FileHandle file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!file.isOpen())
            throw IoError::fromErrno(errno);
        if (::fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode))
            return false;
        bytes = readUpTo(file, bounds_.maxShortcutBytes + 1);
        if (bytes.size() > bounds_.maxShortcutBytes)
            throw DamagedBookmarkFile(path + " is larger than " +
                                      std::to_string(bounds_.maxShortcutBytes) +
                                      " bytes, which no Internet Shortcut is");
        return true;
    }

    BookmarkCollector collector_;
    const FolderBounds& bounds_;
    std::vector<std::variant<FolderTask, LinksTask>> tasks_;
    std::size_t entries_ = 0;
    std::string room_;
};

} // namespace

std::string shortcutAddress(std::string_view bytes)
{
    std::string converted;
    const std::string text(textAfterByteOrderMark(bytes, converted));
    setUpInih();
    std::string address;
    ini_parse_string(text.c_str(), onPair, &address);
    return address;
}

BookmarkList readShortcutFolder(const std::string& path, const FolderBounds& bounds)
{
    BookmarkList list;
    Walk walk(list, bounds);
    walk.run(path);
    return list;
}

} // namespace havenlist::bookmarks
