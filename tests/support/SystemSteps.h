#pragma once

#include <string>
#include <vector>

namespace havenlist::test {

// Steps a test takes on the machine beyond its own rights or with the system's own tools: as
// root (directly when the tests run as root, through `sudo -n` otherwise), as another user, on
// a file system that holds ACLs and extended attributes. A step that cannot be taken throws
// with the reason, so the test fails; none is skipped.

struct CommandResult {
    int status = -1;
    std::string output; // standard output and error together
};

// Starts a program found on PATH with its standard input read from `in` and its standard output
// and error written to `out`, and gives its process id; throws std::runtime_error when it
// cannot start.
int startCommand(const std::vector<std::string>& command, int in, int out);
// Runs a program found on PATH and waits for it; its standard input is empty.
CommandResult runCommand(const std::vector<std::string>& command);
// Runs it and gives its output; throws std::runtime_error with the command and its output when
// it fails.
std::string mustRun(const std::vector<std::string>& command);

// The command with root's rights.
std::vector<std::string> asRoot(std::vector<std::string> command);
// The command as the user nobody (65534), with no group but nobody's.
std::vector<std::string> asNobody(std::vector<std::string> command);
inline constexpr unsigned kNobody = 65534;

// A file's ACL and every extended attribute the user may read (getfacl, getfattr), as text to
// compare before and after a change.
std::string protectionOf(const std::string& path);

// A folder marked immutable (chattr +i) for its lifetime: no name in it can be created, removed
// or renamed, even by root, while the files in it can still be written.
class ImmutableFolder {
public:
    explicit ImmutableFolder(std::string path);
    ~ImmutableFolder();
    ImmutableFolder(const ImmutableFolder&) = delete;
    ImmutableFolder& operator=(const ImmutableFolder&) = delete;

private:
    std::string path_;
};

// A tmpfs of `size` (as mount's size= takes it) mounted on `where` (made when missing) for its
// lifetime, owned by the user the tests run as: a file system that can fill up or refuse every
// write, which root's rights pass by otherwise.
class TmpfsMount {
public:
    TmpfsMount(std::string where, const std::string& size);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;
    void makeReadOnly();

private:
    std::string where_;
};

// A folder on a file system that takes POSIX ACLs and user.* extended attributes, for tests to
// make their folders in: the system's temporary folder when it does, otherwise the build tree.
// Throws naming both places when neither does.
std::string aclCapableBase();

} // namespace havenlist::test
