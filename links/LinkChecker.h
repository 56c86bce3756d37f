#pragma once

#include "links/LinkResult.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace havenlist::links {

struct CheckOptions {
    int jobs = 16;              // connections at once
    int perHost = 2;            // connections at once to one host
    double timeoutSeconds = 10; // per request, connect and transfer together
    // Called after each address is settled: how many are, out of how many to request.
    std::function<void(std::size_t done, std::size_t total)> progress;
    // Called before the first request when the limit on open files leaves room for fewer
    // connections at once than `jobs`: how many there will be, under which limit.
    std::function<void(int jobs, long openFilesLimit)> jobsLowered;
};

// Checks every address and returns one result per address, in the same order. Only http and
// https addresses are requested, each distinct address once: HEAD first, GET when HEAD gets an
// HTTP error, redirects followed up to 10, TLS certificates verified. No more requests go at
// once than the limit on open files allows (descriptorBudget); a request this machine could not
// make (no descriptor, no memory) is asked again once another has ended, and never taken for an
// answer about its address. Throws when the machine cannot make even one request.
std::vector<LinkResult> checkLinks(const std::vector<std::string>& addresses,
                                   const CheckOptions& options);

// The User-Agent every request carries.
std::string userAgent();

} // namespace havenlist::links
