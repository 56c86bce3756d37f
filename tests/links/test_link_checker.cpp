#include "links/LinkChecker.h"
#include "links/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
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

// "@/PATH" stands for the test server's http://127.0.0.1:PORT/PATH, and "@NAME/PATH" for
// http://NAME:PORT/PATH: libcurl takes every name under "localhost" to the loopback address.
std::string resolved(const std::string& address)
{
    if (address.rfind('@', 0) != 0)
        return address;
    const std::size_t slash = address.find('/');
    if (slash == 1)
        return server().url(address.substr(1));
    return "http://" + address.substr(1, slash - 1) + ":" + std::to_string(server().port()) +
           address.substr(slash);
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
        // Moved where the permanent steps lead, not on to where a temporary one points.
        AddressCase{"PermanentThenTemporary", "@/moved/301/moved/302/ok", "moved",
                    "@/moved/302/ok"},
        AddressCase{"PermanentTwiceThenTemporary", "@/moved/308/moved/301/moved/307/ok", "moved",
                    "@/moved/307/ok"},
        AddressCase{"PermanentThenTemporaryKeepsTheFragment", "@/moved/301/moved/302/ok#part",
                    "moved", "@/moved/302/ok#part"},
        AddressCase{"TemporaryThenPermanentIsNotMoved", "@/moved/307/moved/301/ok", "ok"},
        AddressCase{"MovedToADeadPage", "@/moved/301/status/404", "404"},
        AddressCase{"NotFound", "@/status/404", "404"}, AddressCase{"Gone", "@/status/410", "410"},
        AddressCase{"ServerError", "@/status/500", "500"},
        AddressCase{"HeadRefusedGetAnswers", "@/no-head", "ok"},
        AddressCase{"RedirectLoop", "@/loop", "301"},
        AddressCase{"ConnectionReset", "@/reset", "reset"},
        // Answers the client cannot take: the entry's own failure, not the run's.
        AddressCase{"HeaderOfAMegabyte", "@/huge-header", "reset"},
        AddressCase{"LocationOfAMegabyte", "@/huge-location", "reset"},
        AddressCase{"AnotherProtocol", "@/not-http", "reset"},
        AddressCase{"Http09", "@/http09", "reset"},
        AddressCase{"StatusLineWithoutVersion", "@/bad-status", "reset"},
        AddressCase{"RedirectToAServerNotSpeakingHttp", "@/redirect/302/%2Fnot-http", "reset"},
        // A redirect that leads nowhere usable gives its own code.
        AddressCase{"RedirectToABadIpv6Address", "@/redirect/301/http%3A%2F%2F%5B%3A%3A1%2F",
                    "301"},
        AddressCase{"RedirectToNoHost", "@/redirect/308/http%3A%2F%2F", "308"},
        AddressCase{"RedirectToABadPort", "@/redirect/301/http%3A%2F%2F127.0.0.1%3A99999%2F",
                    "301"},
        AddressCase{"RedirectToAnotherScheme", "@/redirect/302/ftp%3A%2F%2Fexample.invalid%2F",
                    "302"},
        // The fragment the user wrote stays unless a Location brings its own.
        AddressCase{"FragmentKept", "@/moved/301/ok#section", "moved", "@/ok#section"},
        AddressCase{"FragmentOfTheLocation", "@/redirect/301/%2Fok%23top#section", "moved",
                    "@/ok#top"},
        AddressCase{"FragmentOfAnEarlierLocation",
                    "@/redirect/301/%2Fmoved%2F301%2Fok%23top#section", "moved", "@/ok#top"},
        // International host names, written in UTF-8 or in Windows-1252.
        AddressCase{"InternationalName",
                    "@b\xc3\xbc"
                    "cher.localhost/ok",
                    "ok"},
        AddressCase{"InternationalNameInWindows1252",
                    "@b\xfc"
                    "cher.localhost/ok",
                    "ok"},
        AddressCase{"InternationalNameCapitalised",
                    "@B\xc3\x9c"
                    "CHER.localhost/ok",
                    "ok"},
        AddressCase{"InternationalNameMoved",
                    "@b\xc3\xbc"
                    "cher.localhost/moved/301/new",
                    "moved",
                    "@b\xc3\xbc"
                    "cher.localhost/new"},
        AddressCase{"NameOnlyTheOlderRulesAllow", "@\xe2\x98\x83.localhost/ok", "ok"},
        AddressCase{"InternationalNameInvalid", "http://a\xe2\x80\x8f\xd7\x90.localhost/",
                    "invalid"},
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

// Name lookups and the server see the name in its ASCII form.
TEST(LinkChecker, InternationalNameReachesTheServerInItsAsciiForm)
{
    const LoopbackServer own;
    const std::string port = std::to_string(own.port());
    const auto results = checkLinks({"http://b\xc3\xbc"
                                     "cher.localhost:" +
                                     port + "/ok"},
                                    {});
    EXPECT_EQ(results.at(0).status, "ok");
    EXPECT_EQ(own.hostHeaders(), "xn--bcher-kva.localhost:" + port + "\n");
}

// Takes every descriptor the process may still open, and gives them back on release. The
// soft limit is lowered for the while, so that taking them all costs little.
class DescriptorHog {
public:
    DescriptorHog()
    {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 256);
        if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0)
            throw std::runtime_error("cannot lower the limit on open files");
    }
    ~DescriptorHog()
    {
        release();
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    }
    DescriptorHog(const DescriptorHog&) = delete;
    DescriptorHog& operator=(const DescriptorHog&) = delete;

    void takeAll()
    {
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            held_.push_back(fd);
    }
    void release()
    {
        for (const int fd : held_)
            ::close(fd);
        held_.clear();
    }
    std::size_t held() const { return held_.size(); }

private:
    rlimit saved_{};
    std::vector<int> held_;
};

// Another part of the program takes every descriptor while the check runs. The request that
// could not open its socket is not the server's refusal: it is asked again once the slow
// request still under way has ended (and the descriptors are back).
TEST(LinkChecker, RequestWithoutADescriptorIsAskedAgainLater)
{
    const LoopbackServer own;
    std::vector<std::string> addresses = {own.url("/sleep/2000/slow")};
    for (int i = 0; i < 6; ++i)
        addresses.push_back(own.url("/close/" + std::to_string(i)));
    DescriptorHog hog;
    std::size_t taken = 0;
    CheckOptions options;
    options.jobs = 2;
    options.perHost = 2;
    // The first fast answer is settled and the next request added before the descriptors go;
    // nothing else ends before the slow one, the second to be settled.
    options.progress = [&](std::size_t done, std::size_t) {
        if (done == 1) {
            hog.takeAll();
            taken = hog.held();
        } else if (done == 2) {
            hog.release();
        }
    };
    const auto results = checkLinks(addresses, options);
    EXPECT_GT(taken, 0u);
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i].status, "ok") << addresses[i];
    EXPECT_EQ(own.requests("HEAD", "/close/5"), 1);
}

// With no request under way there is nothing to wait for: the check ends with the system's own
// words, and no address is called dead.
TEST(LinkChecker, NoDescriptorForAnyRequestEndsTheCheck)
{
    const LoopbackServer own;
    const std::vector<std::string> addresses = {own.url("/close/0"), own.url("/close/1")};
    DescriptorHog hog;
    CheckOptions options;
    options.jobs = 1;
    options.progress = [&](std::size_t done, std::size_t) {
        if (done == 1)
            hog.takeAll();
    };
    try {
        const auto results = checkLinks(addresses, options);
        ADD_FAILURE() << "the check went on: " << results.at(1).status;
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Too many open files");
    }
    hog.release();
    EXPECT_EQ(own.requests("HEAD", "/close/1"), 0);
}

} // namespace
