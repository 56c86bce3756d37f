#include "cli/support/HvlRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using havenlist::test::collectionBytes;
using havenlist::test::Entries;
using havenlist::test::WorkDir;

namespace {

std::string bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

bool holdsATemporary(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    bool found = false;
    while (const dirent* entry = ::readdir(dir))
        found = found || std::string(entry->d_name).find(".havenlist-save.") != std::string::npos;
    ::closedir(dir);
    return found;
}

// `hvl copy SOURCE TARGET`, started as from a shell: the three signals at their defaults.
pid_t startCopy(const std::string& source, const std::string& target)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const int s : {SIGINT, SIGTERM, SIGHUP})
            std::signal(s, SIG_DFL);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        const std::string program = std::string(HAVENLIST_BIN_DIR) + "/hvl";
        ::execl(program.c_str(), "hvl", "copy", source.c_str(), target.c_str(), nullptr);
        ::_exit(127);
    }
    return pid;
}

// Ctrl+C (or SIGTERM, or a closed terminal's SIGHUP) while hvl writes a large save: the
// program ends as the signal ends it, with no hidden temporary left beside the target, and the
// target either not there yet or the whole copy.
TEST(InterruptedSave, LeavesNoTemporaryBehind)
{
    WorkDir dir;
    Entries entries;
    for (int i = 0; i < 500'000; ++i)
        entries.emplace_back("https://site" + std::to_string(i) + ".example/page",
                             "A remark long enough to make the save take a moment " +
                                 std::to_string(i));
    const std::string source = dir.file("source.hvl");
    std::ofstream(source, std::ios::binary) << collectionBytes(entries);
    const std::string whole = bytesOf(source);
    const std::string target = dir.file("copy.hvl");

    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        bool caught = false;
        // Until one run is caught with its temporary on disk; each run's result holds anyway.
        for (int attempt = 0; attempt < 50 && !caught; ++attempt) {
            ::unlink(target.c_str());
            const pid_t pid = startCopy(source, target);
            int status = 0;
            bool ended = false;
            while (!ended && !caught) {
                if (holdsATemporary(dir.path())) {
                    ::kill(pid, signal);
                    caught = true;
                } else if (::waitpid(pid, &status, WNOHANG) == pid) {
                    ended = true;
                } else {
                    ::usleep(100);
                }
            }
            if (!ended)
                ::waitpid(pid, &status, 0);
            EXPECT_FALSE(holdsATemporary(dir.path())) << "signal " << signal;
            if (::access(target.c_str(), F_OK) == 0) {
                EXPECT_TRUE(bytesOf(target) == whole) << "a partial target, signal " << signal;
            }
            if (caught) {
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
                    << "signal " << signal << ", status " << status;
            }
        }
        EXPECT_TRUE(caught) << "no run was caught while it saved, signal " << signal;
    }
}

} // namespace
