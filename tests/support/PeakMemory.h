#pragma once

#include <fstream>
#include <string>

namespace havenlist::test {

// A line of /proc/self/status ("VmRSS:", "VmHWM:") in bytes; -1 when it cannot be read.
inline long long statusBytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::stoll(line.substr(field.size())) * 1024;
    return -1;
}

// How far the process's peak resident memory rose above what it held while `run` ran, in bytes:
// the peak is first set back to the present (/proc/self/clear_refs). -1 when it cannot be told.
template <class Run> long long peakMemoryGrowth(Run run)
{
    {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        if (!clear.flush())
            return -1;
    }
    const long long before = statusBytes("VmRSS:");
    if (before < 0 || statusBytes("VmHWM:") > before + (1 << 20))
        return -1; // the peak was not set back
    run();
    const long long peak = statusBytes("VmHWM:");
    return peak < 0 ? -1 : peak - before;
}

} // namespace havenlist::test
