#include "links/DescriptorBudget.h"

#include <dirent.h>
#include <sys/resource.h>

#include <algorithm>
#include <climits>

namespace havenlist::links {
namespace {

constexpr long kDescriptorsPerRequest = 5;
// Standard streams, libcurl's own wake-up pair, the collection files a command saves after the
// check, and what a library opens unasked.
constexpr long kReservedDescriptors = 16;

// The descriptors this process has open, by the kernel's list of them; the three standard
// streams when the list cannot be read.
long openDescriptors()
{
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder)
        return 3;
    long count = 0;
    while (const dirent* entry = ::readdir(folder))
        if (entry->d_name[0] != '.')
            ++count;
    ::closedir(folder);
    return count - 1; // the list's own descriptor
}

long asLong(rlim_t limit)
{
    return limit == RLIM_INFINITY || limit > static_cast<rlim_t>(LONG_MAX)
               ? LONG_MAX
               : static_cast<long>(limit);
}

} // namespace

DescriptorBudget descriptorBudget(int jobs)
{
    const long open = openDescriptors();
    const long needed = open + kReservedDescriptors + kDescriptorsPerRequest * jobs;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return {jobs, 0};
    if (asLong(limit.rlim_cur) < needed) {
        rlimit raised = limit;
        raised.rlim_cur = std::min<rlim_t>(static_cast<rlim_t>(needed), limit.rlim_max);
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    const long soft = asLong(limit.rlim_cur);
    const long room = (soft - open - kReservedDescriptors) / kDescriptorsPerRequest;
    return {static_cast<int>(std::clamp<long>(room, 1, jobs)), soft};
}

} // namespace havenlist::links
