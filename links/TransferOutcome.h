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
    std::string finalAddress; // CURLINFO_EFFECTIVE_URL, with the fragment the chain kept
    // Where the chain's leading permanent redirects end (the first answer that is not one), with
    // the fragment carried to it; empty when no answer came.
    std::string movedAddress;
    // The errno of a socket this process could not open (libcurl reports only that it could not
    // connect): EMFILE when it has no descriptor left.
    int socketErrno = 0;
    bool requestSent = false; // a request went out, so what failed after it came from the server
};

// True when the request failed for want of this machine's resources, not for anything the
// address or its server did: no descriptor (or buffer) for a socket, or no memory before any
// request was sent. Such a request is no answer about its address: it is to be asked again.
bool isLocalFailure(const TransferFacts& facts);
// The system's words for a local failure ("Too many open files").
std::string localFailureMessage(const TransferFacts& facts);

// The result of one request: a working page, a permanent move to one, the final answer's status
// code, or the word for a failure below HTTP. A local failure is no result: it throws, with the
// system's words for it.
LinkResult outcomeOf(const TransferFacts& facts);

// HEAD answered with an HTTP error, which many servers give HEAD alone: ask again with GET.
bool worthAskingWithGet(const TransferFacts& facts, const LinkResult& headResult);

} // namespace havenlist::links
