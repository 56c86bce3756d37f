#pragma once

#include <string>
#include <utility>
#include <vector>

namespace havenlist::test {

struct HvlResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built hvl with the arguments and waits for it. Its standard output goes to
// `outputPath` when one is given (and `out` stays empty).
HvlResult runHvl(const std::vector<std::string>& args, const std::string& outputPath = {});
// The same with the limit on open files lowered to `openFiles`, soft and hard alike, as
// `prlimit --nofile=N:N` or a shell's `ulimit -n N` leave it.
HvlResult runHvlWithOpenFiles(const std::vector<std::string>& args, int openFiles);

// Bounds on what one hvl run may take, set on the child as `prlimit` sets them; 0 for none.
struct RunLimits {
    // Address space, in bytes. Not set in a build with AddressSanitizer, whose shadow memory
    // alone passes any such limit; the CPU limit still holds there.
    unsigned long long memory = 0;
    unsigned long cpuSeconds = 0;
    // The largest file it may write, in bytes.
    unsigned long long fileSize = 0;
};
HvlResult runHvlWithin(const std::vector<std::string>& args, const RunLimits& limits);
// Runs hvl on a terminal of its own: its standard error always, its standard output too unless
// `outPath` names a file for it. Gives what the terminal showed (line ends as CR LF) and sets
// `status` to the exit status (-1 when it did not exit).
std::string runHvlOnTerminal(const std::vector<std::string>& args, const std::string& outPath,
                             int& status);

// A fresh folder for one test's files (under the system's temporary folder, or under `base`),
// removed at the end.
class WorkDir {
public:
    WorkDir();
    explicit WorkDir(const std::string& base);
    ~WorkDir();
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

using Entries = std::vector<std::pair<std::string, std::string>>;

// The bytes the program writes for a collection of these entries.
std::string collectionBytes(const Entries& entries);
// The entries of a collection file as the program opens it; one entry
// {"wrong signature", path} when the signature does not match.
Entries entriesIn(const std::string& path);

std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);

} // namespace havenlist::test
