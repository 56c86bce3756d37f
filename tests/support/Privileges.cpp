#include "support/Privileges.h"

#include "support/SystemSteps.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace havenlist::test {

namespace {

// How the child that makes the namespace ends, besides 0 (the body passed) and 1 (it failed).
constexpr int kNoNamespace = 2;
constexpr int kNoUserNamespaces = 3;

bool writeWhole(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The kernel takes an id map in one write only.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && written;
}

void say(const std::string& what)
{
    std::fprintf(stderr, "private mounts: %s: %s\n", what.c_str(), std::strerror(errno));
}

// Puts this (single-threaded) process into a mount namespace of its own; returns 0 or how the
// child ends.
int enterPrivateMounts()
{
    if (::geteuid() != 0) {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            say("this kernel refuses a user namespace");
            return kNoUserNamespaces;
        }
        if (!writeWhole("/proc/self/setgroups", "deny") ||
            !writeWhole("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !writeWhole("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
            say("mapping the user to root in the new user namespace");
            return kNoNamespace;
        }
    } else if (::unshare(CLONE_NEWNS) != 0) {
        say("unshare(CLONE_NEWNS)");
        return kNoNamespace;
    }
    // Nothing mounted here reaches the namespace the tests started in.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        say("making the mounts private");
        return kNoNamespace;
    }
    return 0;
}

int statusOf(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The current test again, alone, in a new run of this program as root.
void rerunAsRoot()
{
    char program[PATH_MAX] = {};
    ASSERT_GT(::readlink("/proc/self/exe", program, sizeof program - 1), 0);
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter =
        std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    const CommandResult run = runCommand(asRoot({program, filter}));
    EXPECT_EQ(run.status, 0)
        << "this kernel allows no user namespaces, and the test failed when run as root "
           "through sudo:\n"
        << run.output;
}

} // namespace

void inPrivateMounts(const std::function<void()>& body)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0) {
        if (const int failed = enterPrivateMounts())
            ::_exit(failed);
        try {
            body();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "exception: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "an exception of an unknown type";
        }
        std::fflush(nullptr);
        // Straight out: the rest of the run is the parent's.
        ::_exit(testing::Test::HasFailure() ? 1 : 0);
    }
    switch (const int status = statusOf(child)) {
    case 0:
        return;
    case kNoUserNamespaces:
        rerunAsRoot();
        return;
    case kNoNamespace:
        ADD_FAILURE() << "no mount namespace of its own for the test (the reason is above)";
        return;
    default:
        ADD_FAILURE() << "the checks in the private mount namespace failed (status " << status
                      << ", their failures are above)";
    }
}

} // namespace havenlist::test
