/*
 * Starts the built hvl as a child process and hands the test its exit status and what it printed.
 * Three of the entry points share run(), which sends the child's output to files, sets limits
 * between fork and exec, waits, and reads the files back. The terminal variant gives the child a
 * pseudo-terminal instead and reads from it while the child runs. WorkDir supplies fresh folders,
 * and the byte and entry helpers prepare collections and read back what hvl wrote.
 */
#include "cli/support/HvlRun.h"

#include "collection/CollectionReader.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace havenlist::test {

WorkDir::WorkDir() : WorkDir(std::filesystem::temp_directory_path().string()) {}

WorkDir::WorkDir(const std::string& base)
{
    std::string pattern = base + "/hvl-test-XXXXXX";
    // mkdtemp replaces the six X characters in place, so path_ can be taken from pattern only
    // after the call.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

WorkDir::~WorkDir()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string collectionBytes(const Entries& entries)
{
    std::string bytes = "Havenlist v.1.0\r\n" + std::to_string(entries.size()) + "\r\n";
    for (const auto& [web, remark] : entries)
        bytes += web + "\r\n" + remark + "\r\n";
    return bytes;
}

Entries entriesIn(const std::string& path)
{
    CollectionReader reader(path);
    if (!reader.signatureMatches())
        return {{"wrong signature", path}};
    const auto loaded = reader.load();
    Entries out;
    for (int r = 0; r < loaded.entries.rowCount(); ++r)
        out.emplace_back(loaded.entries.cell(0, r), loaded.entries.cell(1, r));
    return out;
}

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing file yields a marker with its path instead of an exception, so a test can assert
    // that nothing was written.
    if (!in)
        return "<missing " + path + ">";
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    // The temporary stream closes at the end of this statement, so the bytes are handed over
    // before a later hvl run opens the file.
    std::ofstream(path, std::ios::binary) << bytes;
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

bool setLimit(int resource, rlim_t value)
{
    const rlimit limit{value, value};
    // A value of 0 succeeds without a call, which leaves the inherited limit in place.
    return value == 0 || ::setrlimit(resource, &limit) == 0;
}

// openFiles 0: the limit this process has.
HvlResult run(const std::vector<std::string>& args, const std::string& outputPath, int openFiles,
              const RunLimits& limits = {})
{
    // The two streams go to files, so neither can fill a pipe while the other is read.
    WorkDir streams;
    const std::string outPath = outputPath.empty() ? streams.file("out") : outputPath;
    const std::string errPath = streams.file("err");
    const std::string program = std::string(HAVENLIST_BIN_DIR) + "/hvl";

    // The pointers lead into program and args, which must stay alive until execv. The list is
    // built before fork, so the child has no memory to allocate for it.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("cannot start hvl");
    if (child == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        if (openFiles > 0) {
            // As from a shell: the three standard streams and nothing of the test's.
            const rlimit limit{static_cast<rlim_t>(openFiles), static_cast<rlim_t>(openFiles)};
            // This also closes out and err, already copied to streams 1 and 2. A limit of 10 then
            // leaves descriptors 3 to 9 for hvl.
            if (::close_range(3, ~0U, 0) != 0 || ::setrlimit(RLIMIT_NOFILE, &limit) != 0)
                ::_exit(126);
        }
        // Limits survive execv, so they bind hvl itself. A limit that cannot be set shows as
        // status 126, a program that cannot be started as 127.
        if (!setLimit(RLIMIT_AS, kAddressSanitizer ? 0 : limits.memory) ||
            !setLimit(RLIMIT_CPU, limits.cpuSeconds) || !setLimit(RLIMIT_FSIZE, limits.fileSize))
            ::_exit(126);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int wstatus = 0;
    ::waitpid(child, &wstatus, 0);
    HvlResult result;
    // A child ended by a signal, as when it passes its CPU limit, gives -1.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.out = outputPath.empty() ? readBytes(outPath) : std::string();
    result.err = readBytes(errPath);
    return result;
}

} // namespace

HvlResult runHvl(const std::vector<std::string>& args, const std::string& outputPath)
{
    return run(args, outputPath, 0);
}

HvlResult runHvlWithOpenFiles(const std::vector<std::string>& args, int openFiles)
{
    return run(args, {}, openFiles);
}

HvlResult runHvlWithin(const std::vector<std::string>& args, const RunLimits& limits)
{
    return run(args, {}, 0, limits);
}

std::string runHvlOnTerminal(const std::vector<std::string>& args, const std::string& outPath,
                             int& status)
{
    const std::string program = std::string(HAVENLIST_BIN_DIR) + "/hvl";
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    int terminal = -1, side = -1;
    if (::openpty(&terminal, &side, nullptr, nullptr, nullptr) != 0)
        throw std::runtime_error("no terminal for hvl");
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("cannot start hvl");
    // setsid comes before the ioctl because only a session leader without a controlling terminal
    // can take one with TIOCSCTTY.
    if (child == 0) {
        ::close(terminal);
        ::setsid();
        ::ioctl(side, TIOCSCTTY, 0);
        ::dup2(side, STDIN_FILENO);
        ::dup2(side, STDOUT_FILENO);
        ::dup2(side, STDERR_FILENO);
        if (!outPath.empty()) {
            const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, STDOUT_FILENO);
        }
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    // The terminal's other side stays open here until everything is read: once no process
    // holds it, Linux may end reads with EIO before the last output has been taken.
    std::string seen;
    char buffer[4096];
    int wstatus = 0;
    bool exited = false;
    for (;;) {
        pollfd p{terminal, POLLIN, 0};
        // Waits up to 50 ms while the child runs, which also paces the waitpid below. Once it has
        // exited, a timeout of 0 drains what is left, and the first poll without data ends the
        // loop.
        if (::poll(&p, 1, exited ? 0 : 50) > 0) {
            const ssize_t n = ::read(terminal, buffer, sizeof buffer);
            if (n > 0) {
                seen.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
        }
        if (exited)
            break;
        exited = ::waitpid(child, &wstatus, WNOHANG) == child;
    }
    ::close(side);
    ::close(terminal);
    status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return seen;
}

} // namespace havenlist::test
