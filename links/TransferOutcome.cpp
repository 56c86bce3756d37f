#include "links/TransferOutcome.h"

#include "collection/Errors.h"
#include "links/AddressParts.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace havenlist::links {
namespace {

LinkResult dead(std::string status)
{
    return {Verdict::Dead, std::move(status), {}};
}

bool isTlsFailure(int code)
{
    switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
        return true;
    default:
        return false;
    }
}

bool isShortOfDescriptors(int err)
{
    return err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM;
}

// The last redirect's own code, for a chain that ends on a redirect leading nowhere usable.
LinkResult lastRedirect(const TransferFacts& facts)
{
    return dead(std::to_string(facts.finalStatus));
}

LinkResult answered(const TransferFacts& facts)
{
    if (facts.finalStatus < 200 || facts.finalStatus > 299)
        return dead(std::to_string(facts.finalStatus));
    const bool permanentFirstHop = facts.firstStatus == 301 || facts.firstStatus == 308;
    const std::string& movedTo =
        facts.movedAddress.empty() ? facts.finalAddress : facts.movedAddress;
    if (permanentFirstHop && !movedTo.empty() && movedTo != facts.requestedAddress)
        return {Verdict::Moved, "moved", movedTo};
    return {Verdict::Fine, "ok", {}};
}

} // namespace

bool isLocalFailure(const TransferFacts& facts)
{
    switch (facts.curlCode) {
    case CURLE_COULDNT_CONNECT:
        return isShortOfDescriptors(facts.socketErrno);
    case CURLE_OUT_OF_MEMORY:
        return !facts.requestSent;
    default:
        return false;
    }
}

std::string localFailureMessage(const TransferFacts& facts)
{
    return facts.socketErrno ? std::strerror(facts.socketErrno)
                             : curl_easy_strerror(static_cast<CURLcode>(facts.curlCode));
}

LinkResult outcomeOf(const TransferFacts& facts)
{
    if (isLocalFailure(facts))
        throw Error(ErrorCode::LinkCheckFailed, localFailureMessage(facts));
    switch (facts.curlCode) {
    case CURLE_OK:
        return answered(facts);
    case CURLE_WRITE_ERROR:
        if (facts.bodyCut)
            return answered(facts);
        break;
    case CURLE_TOO_MANY_REDIRECTS:
        if (facts.finalStatus > 0)
            return lastRedirect(facts);
        break;
    case CURLE_UNSUPPORTED_PROTOCOL:
        // A redirect to a scheme that is not requested leads nowhere usable. Otherwise the
        // answer was not HTTP (HTTP/0.9, another protocol, a status line without a version).
        if (facts.finalStatus > 0 && !hasWebScheme(facts.finalAddress))
            return lastRedirect(facts);
        break;
    case CURLE_URL_MALFORMAT:
        // The address was requested, so what does not parse is a redirect's Location.
        if (facts.finalStatus > 0)
            return lastRedirect(facts);
        return dead("invalid");
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return dead("dns");
    case CURLE_COULDNT_CONNECT:
        return dead(facts.osErrno == ETIMEDOUT ? "timeout" : "refused");
    case CURLE_OPERATION_TIMEDOUT:
        return dead("timeout");
    case CURLE_FAILED_INIT:
    case CURLE_BAD_FUNCTION_ARGUMENT:
        // Faults of this program, not of the address.
        throw Error(ErrorCode::LinkCheckFailed,
                    curl_easy_strerror(static_cast<CURLcode>(facts.curlCode)));
    default:
        break;
    }
    if (isTlsFailure(facts.curlCode))
        return dead("tls");
    // Every other failure is the exchange breaking off or an answer this client cannot take: a
    // reset, a connection closed without an answer, an answer that is not HTTP, a header beyond
    // libcurl's bound (reported as out of memory once the request has gone out, or as too large).
    return dead("reset");
}

bool worthAskingWithGet(const TransferFacts& facts, const LinkResult& headResult)
{
    return headResult.verdict == Verdict::Dead && facts.curlCode == CURLE_OK &&
           facts.finalStatus >= 400;
}

} // namespace havenlist::links
