#include "links/LinkChecker.h"
#include "links/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using havenlist::links::checkLinks;
using havenlist::links::CheckOptions;
using havenlist::links::LinkResult;
using havenlist::links::Verdict;
using havenlist::test::ClosedPort;
using havenlist::test::LoopbackServer;
using havenlist::test::ServerOptions;

namespace {

LoopbackServer& server()
{
    static LoopbackServer shared;
    return shared;
}

LinkResult checkOne(const std::string& address, double timeoutSeconds = 5)
{
    CheckOptions options;
    options.timeoutSeconds = timeoutSeconds;
    const auto results = checkLinks({address}, options);
    return results.at(0);
}

// "@" at the start of an address stands for the test server's http://127.0.0.1:PORT.
std::string resolved(const std::string& address)
{
    return address.rfind('@', 0) == 0 ? server().url(address.substr(1)) : address;
}

struct AddressCase {
    const char* name;
    std::string address;
    std::string status;
    std::string finalAddress = {};
};

class OneAddress : public testing::TestWithParam<AddressCase> {};

TEST_P(OneAddress, GetsItsStatus)
{
    const AddressCase& c = GetParam();
    const LinkResult r = checkOne(resolved(c.address));
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.finalAddress, c.finalAddress.empty() ? "" : resolved(c.finalAddress));
    const Verdict expected = c.status == "ok"        ? Verdict::Fine
                             : c.status == "moved"   ? Verdict::Moved
                             : c.status == "skipped" ? Verdict::Skipped
                                                     : Verdict::Dead;
    EXPECT_EQ(r.verdict, expected);
}

INSTANTIATE_TEST_SUITE_P(
    LinkChecker, OneAddress,
    testing::Values(
        AddressCase{"Working", "@/ok", "ok"},
        AddressCase{"MovedPermanently", "@/moved/301/ok", "moved", "@/ok"},
        AddressCase{"PermanentRedirect", "@/moved/308/ok", "moved", "@/ok"},
        AddressCase{"FoundIsNotMoved", "@/moved/302/ok", "ok"},
        AddressCase{"PermanentThenTemporary", "@/moved/301/moved/302/ok", "moved", "@/ok"},
        AddressCase{"TemporaryThenPermanentIsNotMoved", "@/moved/307/moved/301/ok", "ok"},
        AddressCase{"MovedToADeadPage", "@/moved/301/status/404", "404"},
        AddressCase{"NotFound", "@/status/404", "404"}, AddressCase{"Gone", "@/status/410", "410"},
        AddressCase{"ServerError", "@/status/500", "500"},
        AddressCase{"HeadRefusedGetAnswers", "@/no-head", "ok"},
        AddressCase{"RedirectLoop", "@/loop", "301"},
        AddressCase{"ConnectionReset", "@/reset", "reset"},
        AddressCase{"ReservedInvalidName", "http://gone.invalid/page", "dns"},
        AddressCase{"ReservedInvalidNameUpperCase", "https://www.GONE.INVALID./", "dns"},
        AddressCase{"NoScheme", "www.example.org", "invalid"},
        AddressCase{"Words", "not an address at all", "invalid"},
        AddressCase{"BlankInside", "http://exa mple.org/", "invalid"},
        AddressCase{"NoHost", "http://", "invalid"},
        AddressCase{"BadPort", "http://127.0.0.1:99999/", "invalid"},
        AddressCase{"LocalFile", "file:///etc/hostname", "skipped"},
        AddressCase{"Script", "javascript:alert(1)", "skipped"},
        AddressCase{"Mail", "mailto:someone@example.org", "skipped"},
        AddressCase{"BrowserPlace", "place:sort=8&maxResults=10", "skipped"}),
    [](const testing::TestParamInfo<AddressCase>& info) { return info.param.name; });

TEST(LinkChecker, AnswerSlowerThanTheTimeoutIsTimeout)
{
    const LinkResult r = checkOne(server().url("/silent"), 1);
    EXPECT_EQ(r.status, "timeout");
    EXPECT_EQ(r.verdict, Verdict::Dead);
}

TEST(LinkChecker, ClosedPortIsRefused)
{
    const ClosedPort closed;
    const LinkResult r = checkOne("http://127.0.0.1:" + std::to_string(closed.port()) + "/");
    EXPECT_EQ(r.status, "refused");
}

TEST(LinkChecker, HeadRefusedIsAskedAgainWithGetOnce)
{
    const LoopbackServer own;
    EXPECT_EQ(checkLinks({own.url("/no-head")}, {}).at(0).status, "ok");
    EXPECT_EQ(own.requests("HEAD", "/no-head"), 1);
    EXPECT_EQ(own.requests("GET", "/no-head"), 1);
}

TEST(LinkChecker, WorkingPageIsAskedWithHeadOnlyAndNamesHavenlist)
{
    const LoopbackServer own;
    EXPECT_EQ(checkLinks({own.url("/ok")}, {}).at(0).status, "ok");
    EXPECT_EQ(own.requests("HEAD", "/ok"), 1);
    EXPECT_EQ(own.requests("GET", "/ok"), 0);
    EXPECT_EQ(own.agents(), havenlist::links::userAgent() + "\n");
    EXPECT_EQ(havenlist::links::userAgent().rfind("Havenlist/1.0", 0), 0u);
}

TEST(LinkChecker, SameAddressIsRequestedOnceAndAnsweredForEach)
{
    const LoopbackServer own;
    const std::vector<std::string> addresses = {own.url("/twice"), own.url("/moved/301/ok"),
                                                own.url("/twice"), own.url("/moved/301/ok")};
    const auto results = checkLinks(addresses, {});
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].status, "ok");
    EXPECT_EQ(results[2].status, "ok");
    EXPECT_EQ(results[1].status, "moved");
    EXPECT_EQ(results[3].finalAddress, own.url("/ok"));
    EXPECT_EQ(own.requests("HEAD", "/twice"), 1);
    EXPECT_EQ(own.requests("HEAD", "/moved/301/ok"), 1);
}

TEST(LinkChecker, SelfSignedCertificateIsRefusedAsTls)
{
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("hvl-tls-" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(folder);
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
                             " -addext subjectAltName=IP:127.0.0.1 -keyout '" +
                             folder + "/key.pem' -out '" + folder + "/cert.pem' 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0) << "openssl could not make a certificate";
    ServerOptions options;
    options.tlsCert = folder + "/cert.pem";
    options.tlsKey = folder + "/key.pem";
    const LoopbackServer secure(options);
    std::filesystem::remove_all(folder);
    const LinkResult r = checkOne(secure.secureUrl("/ok"));
    EXPECT_EQ(r.status, "tls");
    EXPECT_EQ(secure.requests("HEAD", "/ok"), 0);
}

// 48 addresses of 150 ms each, grouped by host: one host's addresses waiting must not hold up
// the next host's.
std::vector<std::string> groupedByHost(const LoopbackServer& server, int hosts)
{
    std::vector<std::string> addresses;
    for (int host = 1; host <= hosts; ++host)
        for (int i = 0; i < 48 / hosts; ++i)
            addresses.push_back(server.url("/page/" + std::to_string(i), host));
    return addresses;
}

ServerOptions slowHosts(int hosts)
{
    ServerOptions options;
    options.hosts = hosts;
    options.delayMs = 150;
    return options;
}

// The server counts the connections open at once to each of its addresses. Enough jobs for every
// host's share, so no connection is closed to make room and the count is exact.
TEST(LinkChecker, KeepsToThePerHostLimit)
{
    const LoopbackServer own(slowHosts(4));
    const auto addresses = groupedByHost(own, 4);
    CheckOptions options;
    options.jobs = 16;
    options.perHost = 2;
    std::size_t lastDone = 0, total = 0;
    options.progress = [&](std::size_t done, std::size_t of) {
        EXPECT_EQ(done, lastDone + 1);
        lastDone = done;
        total = of;
    };
    for (const LinkResult& r : checkLinks(addresses, options))
        EXPECT_EQ(r.status, "ok");
    EXPECT_EQ(lastDone, addresses.size());
    EXPECT_EQ(total, addresses.size());
    for (int host = 1; host <= 4; ++host) {
        const std::string address = "127.0.0." + std::to_string(host);
        // Kept, and used: twelve answers of 150 ms to each host.
        EXPECT_EQ(own.mostOpen(address), 2) << address;
    }
}

// A connection closed to make room is counted until the server sees it go, so the total is
// held to account by the requests answered at once.
TEST(LinkChecker, KeepsToTheTotalLimit)
{
    const LoopbackServer own(slowHosts(4));
    CheckOptions options;
    options.jobs = 3;
    options.perHost = 4;
    for (const LinkResult& r : checkLinks(groupedByHost(own, 4), options))
        EXPECT_EQ(r.status, "ok");
    EXPECT_LE(own.mostBusy("all"), 3);
    EXPECT_GE(own.mostBusy("all"), 2);
    for (int host = 1; host <= 4; ++host)
        EXPECT_LE(own.mostBusy("127.0.0." + std::to_string(host)), 3);
}

} // namespace
