#include "collection/SaveTemporaries.h"

#include "collection/PathParts.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace havenlist {
namespace {

constexpr std::string_view kSuffixLetters = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::size_t kSuffixLength = 12;
// What no user names a file: the cleanup removes only names of exactly this form.
constexpr std::string_view kMarker = ".havenlist-save.";

// The name's part before the random suffix; the target's name stays short enough that the
// temporary name fits where the target fits.
std::string prefixFor(const std::string& target)
{
    return "." + fileNamePart(target).substr(0, 200) + std::string(kMarker);
}

bool isTemporaryOf(std::string_view name, const std::string& prefix)
{
    return name.size() == prefix.size() + kSuffixLength &&
           name.substr(0, prefix.size()) == prefix &&
           name.find_first_not_of(kSuffixLetters, prefix.size()) == std::string_view::npos;
}

// Removes the file when no save holds it: a save keeps its lock until the file has taken the
// target's place, and a killed save's lock went with it. The name must still be the file that
// was locked, or it has just become a target.
void removeIfAbandoned(const std::string& path) noexcept
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return;
    struct stat held {
    }, named{};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino)
        ::unlink(path.c_str());
    ::close(fd);
}

} // namespace

std::string temporaryNameFor(const std::string& target)
{
    static std::mt19937 random{std::random_device{}()};
    std::string name = folderPart(target) + prefixFor(target);
    for (std::size_t i = 0; i < kSuffixLength; ++i)
        name += kSuffixLetters[random() % kSuffixLetters.size()];
    return name;
}

void removeStaleTemporaries(const std::string& target) noexcept
{
    try {
        const std::string folder = folderPart(target);
        const std::string prefix = prefixFor(target);
        DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
        if (!dir)
            return;
        while (const dirent* entry = ::readdir(dir)) {
            if (isTemporaryOf(entry->d_name, prefix))
                removeIfAbandoned(folder + entry->d_name);
        }
        ::closedir(dir);
    } catch (...) {
        // Out of memory for a name: the temporaries wait for a later save.
    }
}

namespace {

// The temporary being written, for the signal handler: a fixed buffer, readable at any moment,
// and whether it holds a name now.
char temporaryBeingWritten[PATH_MAX + 1];
std::atomic<bool> haveTemporary{false};

void onInterrupt(int signal)
{
    if (haveTemporary.load())
        ::unlink(temporaryBeingWritten);
    // The handler was reset on entry (SA_RESETHAND): the signal now ends the program.
    ::raise(signal);
}

} // namespace

void removeTemporaryOnInterrupt()
{
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {};
        // A signal the program was started to ignore (nohup) stays ignored.
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            ::sigaction(signal, &action, nullptr);
    }
}

void noteTemporaryBeingWritten(const char* path) noexcept
{
    haveTemporary.store(false);
    if (!path || std::strlen(path) > PATH_MAX)
        return;
    std::strcpy(temporaryBeingWritten, path);
    haveTemporary.store(true);
}

} // namespace havenlist
