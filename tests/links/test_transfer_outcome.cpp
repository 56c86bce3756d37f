/*
 * Checks how outcomeOf() turns the recorded facts of a curl transfer into a status word, a verdict
 * and a final address. The facts are built by hand with facts() and sent(), so no request is made
 * and curl supplies only its error codes. Rows of the Outcome table expect a result, which is then
 * handed to worthAskingWithGet() together with the same facts. Rows of the LocalFailure table
 * expect outcomeOf() to throw instead of returning a result.
 */
#include "links/TransferOutcome.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

using havenlist::links::LinkResult;
using havenlist::links::outcomeOf;
using havenlist::links::TransferFacts;
using havenlist::links::Verdict;
using havenlist::links::worthAskingWithGet;

namespace {

// Redirect rows tell "stayed" from "went elsewhere" by comparing these two, so they must differ.
const std::string kAsked = "http://127.0.0.1/a";
const std::string kElsewhere = "http://127.0.0.1/b";

struct OutcomeCase {
    // Becomes the last part of the test's name; GoogleTest wants it unique within the table and
    // made of letters, digits and underscores.
    const char* name;
    TransferFacts facts;
    // Also decides which verdict and final address the test expects, so a row does not spell those
    // out.
    std::string status;
    bool askAgainWithGet = false;
};

// The defaults describe a transfer that ended at the address it was asked for, with no system
// error and its body not cut short.
TransferFacts facts(int code, long first, long final, const std::string& finalAddress = kAsked,
                    long osErrno = 0, bool bodyCut = false)
{
    // Filled by position: the order must follow the members of TransferFacts, not the parameters
    // above. osErrno comes second here but fifth there, and with several numbers side by side a
    // swap could compile unnoticed.
    return {code, osErrno, first, final, bodyCut, kAsked, finalAddress};
}

// After the request went out (or not), with the errno of a socket that could not be opened.
TransferFacts sent(TransferFacts f, bool requestSent, int socketErrno = 0)
{
    f.requestSent = requestSent;
    f.socketErrno = socketErrno;
    return f;
}

class Outcome : public testing::TestWithParam<OutcomeCase> {};

TEST_P(Outcome, NamesTheResult)
{
    const OutcomeCase& c = GetParam();
    const LinkResult r = outcomeOf(c.facts);
    EXPECT_EQ(r.status, c.status);
    // Every status other than the two words "ok" and "moved" counts as dead, be it a number such
    // as "404" or a word such as "dns".
    EXPECT_EQ(r.verdict, c.status == "ok"      ? Verdict::Fine
                         : c.status == "moved" ? Verdict::Moved
                                               : Verdict::Dead);
    // An address is reported for "moved" alone. The row Temporary also ends at kElsewhere, but its
    // 302 gives "ok" and so an empty address.
    EXPECT_EQ(r.finalAddress, c.status == "moved" ? kElsewhere : "");
    EXPECT_EQ(worthAskingWithGet(c.facts, r), c.askAgainWithGet);
}

// One curl code can lead to several results, so the rows vary the other facts around it.
// CURLE_UNSUPPORTED_PROTOCOL gives "302" when the redirect led to an ftp address, but "reset" when
// it led to an http one or no status came at all. CURLE_URL_MALFORMAT gives "301" after a redirect
// and "invalid" without one. CURLE_WRITE_ERROR is "ok" only with bodyCut set. For redirects the
// first status counts: 301 or 308 ending in 200 elsewhere is "moved", 302 is "ok", while 301
// ending in 404 is "404".
INSTANTIATE_TEST_SUITE_P(
    LinkChecker, Outcome,
    testing::Values(
        OutcomeCase{"Answered", facts(CURLE_OK, 200, 200), "ok"},
        OutcomeCase{"NoContent", facts(CURLE_OK, 204, 204), "ok"},
        OutcomeCase{"BodyCutOnPurpose", facts(CURLE_WRITE_ERROR, 200, 200, kAsked, 0, true), "ok"},
        OutcomeCase{"WriteFailedOtherwise", facts(CURLE_WRITE_ERROR, 200, 200), "reset"},
        OutcomeCase{"Moved", facts(CURLE_OK, 301, 200, kElsewhere), "moved"},
        OutcomeCase{"MovedPermanently", facts(CURLE_OK, 308, 200, kElsewhere), "moved"},
        OutcomeCase{"MovedOntoItself", facts(CURLE_OK, 301, 200, kAsked), "ok"},
        OutcomeCase{"Temporary", facts(CURLE_OK, 302, 200, kElsewhere), "ok"},
        OutcomeCase{"MovedToAnError", facts(CURLE_OK, 301, 404, kElsewhere), "404", true},
        OutcomeCase{"NotFound", facts(CURLE_OK, 404, 404), "404", true},
        OutcomeCase{"HeadNotAllowed", facts(CURLE_OK, 405, 405), "405", true},
        OutcomeCase{"HeadNotImplemented", facts(CURLE_OK, 501, 501), "501", true},
        OutcomeCase{"RedirectWithoutWhere", facts(CURLE_OK, 300, 300), "300"},
        OutcomeCase{"Loop", facts(CURLE_TOO_MANY_REDIRECTS, 301, 301), "301"},
        OutcomeCase{"RedirectToAnotherScheme",
                    facts(CURLE_UNSUPPORTED_PROTOCOL, 302, 302, "ftp://127.0.0.1/b"), "302"},
        OutcomeCase{"RedirectToAServerNotSpeakingHttp",
                    facts(CURLE_UNSUPPORTED_PROTOCOL, 302, 302, kElsewhere), "reset"},
        OutcomeCase{"Http09", facts(CURLE_UNSUPPORTED_PROTOCOL, 0, 0), "reset"},
        OutcomeCase{"RedirectToAMalformedLocation", facts(CURLE_URL_MALFORMAT, 301, 301), "301"},
        OutcomeCase{"HeaderTooLargeToTake", sent(facts(CURLE_OUT_OF_MEMORY, 200, 200), true),
                    "reset"},
        OutcomeCase{"ConnectFailedWithDescriptorsToSpare",
                    sent(facts(CURLE_COULDNT_CONNECT, 0, 0, kAsked, ECONNREFUSED), false),
                    "refused"},
        OutcomeCase{"ResolveFailed", facts(CURLE_COULDNT_RESOLVE_HOST, 0, 0), "dns"},
        OutcomeCase{"ProxyResolveFailed", facts(CURLE_COULDNT_RESOLVE_PROXY, 0, 0), "dns"},
        OutcomeCase{"Refused", facts(CURLE_COULDNT_CONNECT, 0, 0, kAsked, ECONNREFUSED), "refused"},
        OutcomeCase{"ConnectTimedOut", facts(CURLE_COULDNT_CONNECT, 0, 0, kAsked, ETIMEDOUT),
                    "timeout"},
        OutcomeCase{"TimedOut", facts(CURLE_OPERATION_TIMEDOUT, 0, 0), "timeout"},
        OutcomeCase{"TimedOutAfterHeaders", facts(CURLE_OPERATION_TIMEDOUT, 200, 200), "timeout"},
        OutcomeCase{"HandshakeFailed", facts(CURLE_SSL_CONNECT_ERROR, 0, 0), "tls"},
        OutcomeCase{"CertificateRejected", facts(CURLE_PEER_FAILED_VERIFICATION, 0, 0), "tls"},
        OutcomeCase{"NoTrustedCertificates", facts(CURLE_SSL_CACERT_BADFILE, 0, 0), "tls"},
        OutcomeCase{"Reset", facts(CURLE_RECV_ERROR, 0, 0), "reset"},
        OutcomeCase{"SendFailed", facts(CURLE_SEND_ERROR, 0, 0), "reset"},
        OutcomeCase{"ClosedWithoutAnswer", facts(CURLE_GOT_NOTHING, 0, 0), "reset"},
        OutcomeCase{"NotHttp", facts(CURLE_WEIRD_SERVER_REPLY, 0, 0), "reset"},
        OutcomeCase{"Malformed", facts(CURLE_URL_MALFORMAT, 0, 0), "invalid"}),
    [](const testing::TestParamInfo<OutcomeCase>& info) { return info.param.name; });

struct LocalCase {
    const char* name;
    TransferFacts facts;
    // Compared with the whole text of the exception, so a prefix or suffix added to it fails the
    // row.
    std::string message;
};

class LocalFailure : public testing::TestWithParam<LocalCase> {};

// What this machine lacked is never an answer about the address.
TEST_P(LocalFailure, IsNoResult)
{
    const LocalCase& c = GetParam();
    // The predicate and the exception must agree: facts called local here have to make outcomeOf()
    // throw below.
    EXPECT_TRUE(havenlist::links::isLocalFailure(c.facts));
    try {
        const LinkResult r = outcomeOf(c.facts);
        // Reached only when outcomeOf() returned instead of throwing; the status shows which
        // result the facts were taken for.
        ADD_FAILURE() << "blamed on the address as " << r.status;
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
    }
}

// A lack of descriptors outweighs an answer already received: the third row has a 301 and a
// request sent, yet EMFILE still makes it local. For CURLE_OUT_OF_MEMORY the request decides:
// unsent it is local here, while sent with a 200 it is "reset" in the table above.
INSTANTIATE_TEST_SUITE_P(
    LinkChecker, LocalFailure,
    testing::Values(LocalCase{"NoDescriptorLeft",
                              sent(facts(CURLE_COULDNT_CONNECT, 0, 0), false, EMFILE),
                              "Too many open files"},
                    LocalCase{"NoDescriptorInTheSystem",
                              sent(facts(CURLE_COULDNT_CONNECT, 0, 0), false, ENFILE),
                              "Too many open files in system"},
                    LocalCase{"NoDescriptorAfterARedirect",
                              sent(facts(CURLE_COULDNT_CONNECT, 301, 301), true, EMFILE),
                              "Too many open files"},
                    LocalCase{"NoMemoryBeforeTheRequest",
                              sent(facts(CURLE_OUT_OF_MEMORY, 0, 0), false), "Out of memory"}),
    [](const testing::TestParamInfo<LocalCase>& info) { return info.param.name; });

} // namespace
