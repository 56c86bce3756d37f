/*
 * Runs system tools as child processes and builds on them the privileged set-up that tests need.
 * Commands travel as word lists: asRoot and asNobody only put words in front, then runCommand
 * reports a failing command in its result, or mustRun turns it into an exception. The two lifetime
 * classes take their step in the constructor, where a failure throws, and undo it in the
 * destructor, where a failing command is ignored.
 */
#include "support/SystemSteps.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; through it the children get the tests' own
// environment.
extern char** environ;

namespace havenlist::test {
namespace {

// For error messages only: words are joined without quoting, so the text is not meant to be run
// again.
std::string joined(const std::vector<std::string>& command)
{
    std::string text;
    for (const std::string& word : command)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// Whether a file in `folder` takes an ACL entry and a user.* attribute; why not otherwise.
std::string aclTrouble(const std::string& folder)
{
    const std::string probe = folder + "/.havenlist-acl-probe";
    ::close(::open(probe.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    // An entry for a named user cannot be expressed in the mode bits, so it needs real ACL support
    // from the file system.
    CommandResult acl = runCommand({"setfacl", "-m", "u:" + std::to_string(kNobody) + ":r", probe});
    CommandResult attribute =
        runCommand({"setfattr", "-n", "user.havenlist.probe", "-v", "1", probe});
    ::unlink(probe.c_str());
    // The ACL's output comes first when both fail; aclCapableBase takes empty text as a yes.
    return acl.status != 0 ? acl.output : attribute.status != 0 ? attribute.output : "";
}

} // namespace

int startCommand(const std::vector<std::string>& command, int in, int out)
{
    // The copies dup2 makes stay open across exec, even when `in` and `out` themselves are
    // close-on-exec as runCommand's are.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, out, STDERR_FILENO);
    // The pointers lead into the strings of `command`, which must stay unchanged until the spawn
    // returns.
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    // posix_spawnp returns the error number instead of setting errno, hence strerror(spawned)
    // below.
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot run " + command[0] + ": " + std::strerror(spawned));
    // The caller has to wait for the child, or it stays behind as a zombie.
    return child;
}

CommandResult runCommand(const std::vector<std::string>& command)
{
    int out[2];
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (in < 0 || ::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe");
    CommandResult result;
    pid_t child = -1;
    try {
        child = startCommand(command, in, out[1]);
    } catch (const std::runtime_error& e) {
        // As in a shell, 127 stands for a program that could not be started, so a missing tool
        // looks like a failed command.
        result.status = 127;
        result.output = e.what();
    }
    ::close(in);
    ::close(out[1]);
    if (child < 0) {
        ::close(out[0]);
        return result;
    }
    char block[4096];
    // Reads to the end before waiting, as a child with much output would otherwise block on a full
    // pipe. The end comes only when no write end is open, which is why the parent closed its own
    // above.
    for (;;) {
        const ssize_t n = ::read(out[0], block, sizeof block);
        if (n > 0)
            result.output.append(block, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal gets the shell's form of status: signal 9 gives 128 + 9 = 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::string mustRun(const std::vector<std::string>& command)
{
    CommandResult result = runCommand(command);
    if (result.status != 0)
        throw std::runtime_error("`" + joined(command) + "` failed with status " +
                                 std::to_string(result.status) + ": " + result.output);
    return result.output;
}

std::string protectionOf(const std::string& path)
{
    // Numeric ids and hex values keep the text independent of user names and of unprintable bytes;
    // the pattern "-" takes in attributes outside user.* too.
    return mustRun({"getfacl", "-c", "-n", "-p", path}) +
           mustRun({"getfattr", "-d", "-m", "-", "-e", "hex", "--absolute-names", path});
}

std::vector<std::string> asRoot(std::vector<std::string> command)
{
    // With -n, sudo fails instead of waiting for a password.
    if (::geteuid() != 0)
        command.insert(command.begin(), {"sudo", "-n"});
    return command;
}

std::vector<std::string> asNobody(std::vector<std::string> command)
{
    const std::string id = std::to_string(kNobody);
    // setpriv needs root's rights to change the user, so it goes in front first and sudo in front
    // of it: "cat f" becomes "sudo -n setpriv ... -- cat f".
    command.insert(command.begin(),
                   {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"});
    return asRoot(std::move(command));
}

ImmutableFolder::ImmutableFolder(std::string path) : path_(std::move(path))
{
    mustRun(asRoot({"chattr", "+i", path_}));
}

ImmutableFolder::~ImmutableFolder()
{
    // A folder left immutable could not be cleaned up, so the flag has to go before the folder
    // does.
    runCommand(asRoot({"chattr", "-i", path_}));
}

TmpfsMount::TmpfsMount(std::string where, const std::string& size) : where_(std::move(where))
{
    std::filesystem::create_directories(where_);
    // Without uid and gid the new root folder would belong to root when sudo mounts it. A size of
    // 1m for user and group 1000 gives "size=1m,mode=0755,uid=1000,gid=1000".
    const std::string options = "size=" + size + ",mode=0755,uid=" + std::to_string(::geteuid()) +
                                ",gid=" + std::to_string(::getegid());
    // Root, also the root of a private user namespace (inPrivateMounts), mounts it itself.
    if (::geteuid() == 0) {
        if (::mount("tmpfs", where_.c_str(), "tmpfs", 0, options.c_str()) != 0)
            throw std::runtime_error("mounting a tmpfs on " + where_ + ": " + std::strerror(errno));
        return;
    }
    mustRun(asRoot({"mount", "-t", "tmpfs", "-o", options, "tmpfs", where_}));
}

TmpfsMount::~TmpfsMount()
{
    // A lazy unmount takes the folder out of the tree even while a file in it is still open.
    if (::geteuid() == 0)
        ::umount2(where_.c_str(), MNT_DETACH);
    else
        runCommand(asRoot({"umount", "--lazy", where_}));
}

void TmpfsMount::makeReadOnly()
{
    if (::geteuid() == 0) {
        if (::mount("tmpfs", where_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            throw std::runtime_error("making " + where_ + " read-only: " + std::strerror(errno));
        return;
    }
    mustRun(asRoot({"mount", "-o", "remount,ro", where_}));
}

std::string aclCapableBase()
{
    // Probed once per process and then remembered; when the lambda throws, nothing is stored and
    // the next call probes again.
    static const std::string base = [] {
        const std::string temporary = std::filesystem::temp_directory_path().string();
        const std::string inTemporary = aclTrouble(temporary);
        if (inTemporary.empty())
            return temporary;
        const std::string build = HAVENLIST_BIN_DIR "/../test-files";
        std::filesystem::create_directories(build);
        const std::string inBuild = aclTrouble(build);
        if (inBuild.empty())
            return build;
        throw std::runtime_error("neither " + temporary + " nor " + build +
                                 " takes ACLs and user.* attributes, which this test needs: " +
                                 inTemporary + " / " + inBuild);
    }();
    return base;
}

} // namespace havenlist::test
