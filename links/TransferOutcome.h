#pragma once

#include "links/LinkResult.h"

#include <string>

namespace havenlist::links {

// What one finished request left behind, as libcurl reports it.
struct TransferFacts {
    int curlCode = 0;     // CURLcode
    long osErrno = 0;     // CURLINFO_OS_ERRNO
    long firstStatus = 0; // status of the first answer (the first hop of a redirect chain)
    long finalStatus = 0; // status of the last answer
    bool bodyCut = false; // the body was cut off on purpose once the status was known
    std::string requestedAddress;
    std::string finalAddress; // CURLINFO_EFFECTIVE_URL
};

// The result of one request: a working page, a permanent move to one, the final answer's status
// code, or the word for a failure below HTTP.
LinkResult outcomeOf(const TransferFacts& facts);

// HEAD answered with an HTTP error, which many servers give HEAD alone: ask again with GET.
bool worthAskingWithGet(const TransferFacts& facts, const LinkResult& headResult);

} // namespace havenlist::links
