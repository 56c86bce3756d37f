#pragma once

#include <cstdlib>
#include <sys/resource.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace havenlist::test {

// For EXPECT_EXIT: runs `read` as a process that may start no thread, and ends with 0 when it
// returns true (6 when false; 3 to 5 when the limit could not be set or holds no thread back,
// so that a test cannot pass without it).
template <class Read> [[noreturn]] void exitAfterReadingWithoutThreads(Read read)
{
    // Root may start threads past any limit: the process becomes nobody first.
    if (::getuid() == 0 && ::setuid(65534) != 0)
        std::_Exit(3);
    const rlimit one{1, 1};
    if (::setrlimit(RLIMIT_NPROC, &one) != 0)
        std::_Exit(4);
    try {
        std::thread([] {}).join();
        std::_Exit(5);
    } catch (const std::system_error&) {
    }
    std::_Exit(read() ? 0 : 6);
}

} // namespace havenlist::test
