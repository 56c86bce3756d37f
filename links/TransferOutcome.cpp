#include "links/TransferOutcome.h"

#include <curl/curl.h>

#include <cerrno>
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

LinkResult answered(const TransferFacts& facts)
{
    if (facts.finalStatus < 200 || facts.finalStatus > 299)
        return dead(std::to_string(facts.finalStatus));
    const bool permanentFirstHop = facts.firstStatus == 301 || facts.firstStatus == 308;
    if (permanentFirstHop && !facts.finalAddress.empty() &&
        facts.finalAddress != facts.requestedAddress)
        return {Verdict::Moved, "moved", facts.finalAddress};
    return {Verdict::Fine, "ok", {}};
}

} // namespace

LinkResult outcomeOf(const TransferFacts& facts)
{
    switch (facts.curlCode) {
    case CURLE_OK:
        return answered(facts);
    case CURLE_WRITE_ERROR:
        if (facts.bodyCut)
            return answered(facts);
        break;
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_UNSUPPORTED_PROTOCOL:
        // A redirect loop, or a redirect to a scheme that is not requested: the last answer
        // was a redirect that leads nowhere usable.
        if (facts.finalStatus > 0)
            return dead(std::to_string(facts.finalStatus));
        return dead("invalid");
    case CURLE_URL_MALFORMAT:
        return dead("invalid");
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return dead("dns");
    case CURLE_COULDNT_CONNECT:
        return dead(facts.osErrno == ETIMEDOUT ? "timeout" : "refused");
    case CURLE_OPERATION_TIMEDOUT:
        return dead("timeout");
    case CURLE_OUT_OF_MEMORY:
    case CURLE_FAILED_INIT:
    case CURLE_BAD_FUNCTION_ARGUMENT:
        // Faults of this program, not of the address.
        throw std::runtime_error(curl_easy_strerror(static_cast<CURLcode>(facts.curlCode)));
    default:
        break;
    }
    if (isTlsFailure(facts.curlCode))
        return dead("tls");
    // Every other failure is the exchange breaking off: a reset, a connection closed without
    // an answer, an answer that is not HTTP.
    return dead("reset");
}

bool worthAskingWithGet(const TransferFacts& facts, const LinkResult& headResult)
{
    return headResult.verdict == Verdict::Dead && facts.curlCode == CURLE_OK &&
           facts.finalStatus >= 400;
}

} // namespace havenlist::links
