/*
 * Writes small collection files, runs `hvl links` on them through the runHvl helpers, and compares
 * the exit status, the printed lines and the summary with values worked out by hand. Addresses
 * mostly point at a loopback server, whose request counts show what was really asked, beyond what
 * the program claims. Tests with --fix-moved also read the collection back, entry by entry. The
 * order within a test matters: the file is written first, then the run, then the counts, which
 * belong to that test's own server.
 */
#include "cli/support/HvlRun.h"
#include "links/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using havenlist::test::ClosedPort;
using havenlist::test::collectionBytes;
using havenlist::test::Entries;
using havenlist::test::entriesIn;
using havenlist::test::HvlResult;
using havenlist::test::LoopbackServer;
using havenlist::test::readBytes;
using havenlist::test::runHvl;
using havenlist::test::runHvlOnTerminal;
using havenlist::test::runHvlWithOpenFiles;
using havenlist::test::ServerOptions;
using havenlist::test::WorkDir;
using havenlist::test::writeBytes;

namespace {

// GoogleTest builds a new fixture object for each test, so each one starts with a fresh server
// whose counts are zero and a work folder of its own. A shared server would break the exact
// request counts below.
class HvlLinks : public testing::Test {
protected:
    LoopbackServer server;
    WorkDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    std::string file = dir.file("links.hvl");

    std::string url(const std::string& path) const { return server.url(path); }
};

TEST_F(HvlLinks, ListsTheDeadAndMovedInEntryOrderAndEndsWithOne)
{
    // Has to outlive the run. Once it is destroyed another process may take the port, and the
    // sixth entry could get an answer.
    const ClosedPort closed;
    const std::string refused = "http://127.0.0.1:" + std::to_string(closed.port()) + "/";
    writeBytes(file, collectionBytes({{url("/ok"), "fine"},
                                      {url("/status/404"), "gone away"},
                                      {"", "no address"},
                                      {url("/moved/301/ok"), "moved"},
                                      {"javascript:void(0)", "script"},
                                      {refused, "closed"},
                                      {url("/status/404"), "same again"},
                                      {"not a url", ""}}));
    const HvlResult r = runHvl({"links", file});
    EXPECT_EQ(r.status, 1);
    // The first column is the entry's position in the file, counted from 1. Entries 3 and 5 print
    // nothing but still take up their numbers, and entry 1 is fine, so the lines run 2, 4, 6, 7,
    // 8.
    EXPECT_EQ(r.out, "2\t404\t" + url("/status/404") +
                         "\n"
                         "4\tmoved\t" +
                         url("/moved/301/ok") + "\t" + url("/ok") +
                         "\n"
                         "6\trefused\t" +
                         refused +
                         "\n"
                         "7\t404\t" +
                         url("/status/404") +
                         "\n"
                         "8\tinvalid\tnot a url\n");
    // Eight entries less the empty one and the script make six. The dead are entries 2, 6, 7 and
    // 8: a repeated address counts once for each entry that holds it, and an invalid one counts as
    // dead.
    EXPECT_EQ(r.err, "Checked 6 addresses: 1 ok, 1 moved, 4 dead\n");
    // Entries 2 and 7 share this address and share one check. A 404 to HEAD is not taken as final;
    // the GET that follows it settles the matter.
    EXPECT_EQ(server.requests("HEAD", "/status/404"), 1);
    EXPECT_EQ(server.requests("GET", "/status/404"), 1);
}

TEST_F(HvlLinks, AllPrintsEveryEntryWithAnAddress)
{
    writeBytes(file, collectionBytes({{url("/ok"), ""},
                                      {"file:///etc/hostname", ""},
                                      {url("/moved/308/ok"), ""},
                                      {"", ""},
                                      {url("/moved/302/ok"), ""}}));
    const HvlResult r = runHvl({"links", "--all", file});
    EXPECT_EQ(r.status, 0) << "moved counts as fine";
    EXPECT_EQ(r.out, "1\tok\t" + url("/ok") +
                         "\n"
                         "2\tskipped\tfile:///etc/hostname\n"
                         "3\tmoved\t" +
                         url("/moved/308/ok") + "\t" + url("/ok") +
                         "\n"
                         "5\tok\t" +
                         url("/moved/302/ok") + "\n");
    // The skipped entry gets a line under --all but is no checked address, so entries 1, 3 and 5
    // make up the three. The 302 counts as ok, the 308 as moved.
    EXPECT_EQ(r.err, "Checked 3 addresses: 2 ok, 1 moved, 0 dead\n");
}

// A collection of real size: 100,000 entries holding 2,000 distinct pages, one dead address
// held by a hundred entries, and scripts that are passed over.
TEST_F(HvlLinks, LargeCollectionIsRequestedOnceForEachDistinctAddress)
{
    Entries entries;
    std::string expectedOut;
    // No number is in both of the first two branches, so they may stand in either order. They take
    // 10,000 scripts and 100 dead entries, leaving 89,900 pages, where i % 2000 brings each page
    // back 50 times.
    for (int i = 1; i <= 100'000; ++i) {
        if (i % 10 == 9) {
            entries.emplace_back("javascript:void(" + std::to_string(i) + ")", "");
        } else if (i % 1000 == 0) {
            entries.emplace_back(url("/status/404"), "");
            // Collected in entry order, which the output must keep although 32 jobs may finish in
            // another order.
            expectedOut += std::to_string(i) + "\t404\t" + url("/status/404") + "\n";
        } else {
            entries.emplace_back(url("/page/" + std::to_string(i % 2000)),
                                 "remark " + std::to_string(i));
        }
    }
    writeBytes(file, collectionBytes(entries));
    const HvlResult r = runHvl({"links", "--jobs", "32", "--per-host", "8", file});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, expectedOut);
    EXPECT_EQ(r.err, "Checked 90,000 addresses: 89,900 ok, 0 moved, 100 dead\n");
    // Pages 1 and 1998 are the lowest and highest numbers in use: 0 falls to the dead address and
    // 1999 to the scripts. Page 1 is held by entries 1, 2001, 4001 and so on up to 98,001, yet is
    // asked for once.
    EXPECT_EQ(server.requests("HEAD", "/page/1"), 1);
    EXPECT_EQ(server.requests("HEAD", "/page/1998"), 1);
    EXPECT_EQ(server.requests("GET", "/status/404"), 1);
}

TEST_F(HvlLinks, TimeoutBoundsEachRequest)
{
    writeBytes(file, collectionBytes({{url("/silent"), ""}}));
    const auto started = std::chrono::steady_clock::now();
    const HvlResult r = runHvl({"links", "--timeout", "1", file});
    // Well above the one second asked for, so that starting the program on a busy machine does not
    // fail the test, while a run that ignored the option would.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "1\ttimeout\t" + url("/silent") + "\n");
}

TEST_F(HvlLinks, FixMovedReplacesExactlyTheMovedAddresses)
{
    const Entries before = {{url("/moved/301/ok"), "first remark"},
                            {url("/moved/302/ok"), "temporary"},
                            {url("/moved/308/new"), "permanent"},
                            {url("/status/410"), "gone"},
                            {"mailto:someone@example.org", "mail"},
                            {url("/moved/301/ok"), "same address again"},
                            {url("/moved/301/status/404"), "moved to a dead page"},
                            {url("/moved/301/page#section"), "a section the user wrote"},
                            {url("/moved/301/moved/302/ok"), "moved, then sent on for now"}};
    writeBytes(file, collectionBytes(before));
    const std::string out = dir.file("fixed.hvl");
    const HvlResult r = runHvl({"links", "--fix-moved", "-o", out, file});
    // Replacing addresses does not change the status: the 410 and the move to a dead page still
    // make it 1.
    EXPECT_EQ(r.status, 1);
    Entries expected = before;
    // Indexes here count from 0. Index 1 stays because a 302 is temporary, and index 6 because its
    // new place is dead. Index 7 carries its own fragment over to the new address. Index 8 takes
    // the permanent step and stops before the temporary one, so /moved/301/moved/302/ok becomes
    // /moved/302/ok.
    expected[0].first = url("/ok");
    expected[2].first = url("/new");
    expected[5].first = url("/ok");
    expected[7].first = url("/page#section");
    expected[8].first = url("/moved/302/ok");
    EXPECT_EQ(entriesIn(out), expected);
    EXPECT_EQ(entriesIn(file), before) << "FILE stays as it was when OUT is another file";

    // Comes second because it overwrites the input, which the comparison above still needs in its
    // first state.
    const HvlResult inPlace = runHvl({"links", "--fix-moved", "-o", file, file});
    EXPECT_EQ(inPlace.status, 1);
    EXPECT_EQ(entriesIn(file), expected);
}

// The check holds nothing while it runs: the fix reads the file again and keeps what changed.
TEST_F(HvlLinks, FixMovedKeepsAnEditMadeDuringTheCheck)
{
    writeBytes(file, collectionBytes({{url("/moved/301/ok"), "moved"},
                                      {url("/moved/301/changed-later"), "edited during the check"},
                                      {url("/sleep/1500/x"), "slow"}}));
    // The launch policy is needed: a deferred task would not start until get(), and the loop below
    // would wait in vain for the slow page.
    auto run = std::async(std::launch::async, [&] {
        return runHvl({"links", "--fix-moved", "-o", file, file});
    });
    // Once the slow page is asked for, hvl has read the file and waits for the answer.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (server.requests("HEAD", "/sleep/1500/x") == 0 &&
           std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The new first entry pushes the moved one from position 1 to 2, so a fix that went by
    // position would change the wrong entry. The second moved address is gone from the file, so
    // its result has nothing left to replace.
    const Entries edited = {{url("/added"), "added during the check"},
                            {url("/moved/301/ok"), "moved"},
                            {url("/edited"), "edited during the check"},
                            {url("/sleep/1500/x"), "slow"}};
    writeBytes(file, collectionBytes(edited));
    const HvlResult r = run.get();
    EXPECT_EQ(r.status, 0) << r.err;
    // Two moved were found in the file as first read, but one of them is still there to be
    // replaced.
    EXPECT_EQ(r.err, "Checked 3 addresses: 1 ok, 2 moved, 0 dead\nReplaced 1 moved addresses\n");
    Entries expected = edited;
    expected[1].first = url("/ok");
    EXPECT_EQ(entriesIn(file), expected);
    // The second reading serves the fix alone; an address that was added meanwhile is not checked.
    EXPECT_EQ(server.requests("HEAD", "/added"), 0);
}

// Servers that answer what no client can take each cost their own entry only: the run goes on,
// prints every line and fixes what moved.
TEST_F(HvlLinks, HostileAnswersEndOnlyTheirOwnEntry)
{
    const std::string malformed = url("/redirect/301/http%3A%2F%2F%5B%3A%3A1%2F");
    const Entries before = {{url("/huge-header"), "a header of 1 MB"},
                            {url("/huge-location"), "a Location of 1 MB"},
                            {url("/not-http"), "another protocol"},
                            {url("/http09"), "no status line"},
                            {malformed, "a Location that is no URL"},
                            {url("/moved/301/ok"), "moved"},
                            {url("/ok"), "fine"}};
    writeBytes(file, collectionBytes(before));
    const HvlResult r = runHvl({"links", "--fix-moved", "-o", file, file});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "1\treset\t" + url("/huge-header") + "\n2\treset\t" + url("/huge-location") +
                         "\n3\treset\t" + url("/not-http") + "\n4\treset\t" + url("/http09") +
                         "\n5\t301\t" + malformed + "\n6\tmoved\t" + url("/moved/301/ok") + "\t" +
                         url("/ok") + "\n");
    EXPECT_EQ(r.err, "Checked 7 addresses: 1 ok, 1 moved, 5 dead\nReplaced 1 moved addresses\n");
    Entries expected = before;
    expected[5].first = url("/ok");
    EXPECT_EQ(entriesIn(file), expected);
}

// An international name is requested, not called invalid, and reported as the user wrote it.
TEST_F(HvlLinks, InternationalNameIsChecked)
{
    const std::string port = std::to_string(server.port());
    // The literal is split because a hex escape takes in all hex digits that follow: the c of
    // "cher" would become part of \xbc.
    const std::string site = "http://b\xc3\xbc"
                             "cher.localhost:" +
                             port;
    writeBytes(file, collectionBytes({{site + "/ok", ""}, {site + "/moved/308/new", ""}}));
    const HvlResult r = runHvl({"links", file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2\tmoved\t" + site + "/moved/308/new\t" + site + "/new\n");
    // Two addresses were requested with the same Host header, so the expected single line also
    // shows that equal headers are listed once.
    EXPECT_EQ(server.hostHeaders(), "xn--bcher-kva.localhost:" + port + "\n");
}

// A shell's `ulimit -n 64` (soft and hard) with 300 good addresses on 30 hosts and far more
// jobs than fit: every address is ok, and no more go at once than the limit leaves room for.
TEST(HvlLinksLimits, FewDescriptorsLowerTheJobsInsteadOfFailingAddresses)
{
    ServerOptions options;
    options.hosts = 30;
    // Keeps requests open long enough to overlap; with instant answers the busy count would say
    // little about the limit.
    options.delayMs = 20;
    const LoopbackServer server(options);
    const WorkDir dir;
    Entries entries;
    // Host 1 + i % 30 gives each of the 30 hosts ten addresses, all different, so none are merged.
    // Eight per host would allow 240 at once, so the per-host limit does not hold back the 200
    // jobs.
    for (int i = 0; i < 300; ++i)
        entries.emplace_back(server.url("/page/" + std::to_string(i), 1 + i % 30), "");
    writeBytes(dir.file("many.hvl"), collectionBytes(entries));
    const HvlResult r = runHvlWithOpenFiles(
        {"links", "--jobs", "200", "--per-host", "8", dir.file("many.hvl")}, 64);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const std::string lowered = "--jobs 200 lowered to ";
    // An ASSERT, since the next line reads from just past this prefix and would run beyond the end
    // of a shorter text.
    ASSERT_EQ(r.err.rfind(lowered, 0), 0u) << r.err;
    const int jobs = std::atoi(r.err.c_str() + lowered.size());
    EXPECT_GE(jobs, 4);
    // The number depends on how many descriptors the program already uses, so it is read from the
    // message and put back to compare the rest exactly.
    EXPECT_EQ(r.err, lowered + std::to_string(jobs) +
                         ": no more connections fit under the limit of 64 open files\n"
                         "Checked 300 addresses: 300 ok, 0 moved, 0 dead\n");
    EXPECT_LE(server.mostBusy("all"), jobs);
}

// No cell can end a line, split a field or reach the terminal as a control sequence.
TEST_F(HvlLinks, CellsAreEscapedSoEveryEntryIsOneLine)
{
    // To a terminal these bytes mean: set the window title, then clear the screen.
    const std::string title = url("/ok") + "\x1b]0;owned\x07\x1b[2J";
    // Printed raw, this would end its own line and add a believable result for an entry 99.
    const std::string forged = url("/ok") + "\n99\tok\tFAKE";
    // The last address holds U+009B in UTF-8, a control character that some terminals treat like
    // ESC [. It is valid in an address and answers ok, so escaping cannot be left to the invalid
    // ones.
    writeBytes(file, collectionBytes({{title, ""},
                                      {forged, ""},
                                      {"C:\\links\\page.html", ""},
                                      {url("/ok?\xc2\x9b"
                                           "31m"),
                                       ""}}));
    const HvlResult r = runHvl({"links", "--all", file});
    // Backslashes are doubled too, so that a real \n written in an address cannot be confused with
    // an escaped line break.
    EXPECT_EQ(r.out, "1\tinvalid\t" + url("/ok") +
                         "\\x1b]0;owned\\x07\\x1b[2J\n"
                         "2\tinvalid\t" +
                         url("/ok") +
                         "\\n99\\tok\\tFAKE\n"
                         "3\tskipped\tC:\\\\links\\\\page.html\n"
                         "4\tok\t" +
                         url("/ok?") +
                         "\\xc2\\x9b"
                         "31m\n");
}

struct FailureCase {
    // Becomes part of the test's name, so it must be unique and hold letters and digits only.
    const char* name;
    std::vector<std::string> args; // "FILE" and "DIR/" stand for the test's file and folder
    int status;
    // Left empty where the message is not compared and the status alone counts.
    std::string err;
};

// WithParamInterface adds the parameter without a second testing::Test base, which TestWithParam
// would bring in beside the one from HvlLinks.
class HvlLinksFailure : public HvlLinks, public testing::WithParamInterface<FailureCase> {};

TEST_P(HvlLinksFailure, EndsWithItsStatus)
{
    writeBytes(file, collectionBytes({{url("/ok"), ""}}));
    writeBytes(dir.file("wrong.hvl"), "Some other file\r\n1\r\nx\r\ny\r\n");
    std::vector<std::string> args;
    // A copy, because the parameters are const and exist before any fixture has a folder;
    // placeholders are filled in here. "DIR/no/such/folder/out.hvl" loses its first four
    // characters and goes under the work folder, and "DIR/." names that folder itself.
    for (std::string arg : GetParam().args) {
        if (arg == "FILE")
            arg = file;
        else if (arg.rfind("DIR/", 0) == 0)
            arg = dir.file(arg.substr(4));
        args.push_back(arg);
    }
    const HvlResult r = runHvl(args);
    EXPECT_EQ(r.status, GetParam().status);
    if (!GetParam().err.empty()) {
        EXPECT_EQ(r.err, GetParam().err);
    }
    // Whatever went wrong, the collection must be left as it was, also when it was named as the
    // input.
    EXPECT_EQ(entriesIn(file), (Entries{{url("/ok"), ""}}));
}

INSTANTIATE_TEST_SUITE_P(
    HvlLinks, HvlLinksFailure,
    testing::Values(
        FailureCase{"MissingFile", {"links", "DIR/missing.hvl"}, 2, "File not found.\n"},
        FailureCase{"WrongSignature", {"links", "DIR/wrong.hvl"}, 1, "Incorrect File Version !\n"},
        // An output no save could write is refused before any address is checked.
        FailureCase{"OutputInAMissingFolder",
                    {"links", "--fix-moved", "-o", "DIR/no/such/folder/out.hvl", "FILE"},
                    2,
                    "Invalid filename.\n"},
        FailureCase{"OutputIsAFolder",
                    {"links", "--fix-moved", "-o", "DIR/.", "FILE"},
                    2,
                    "File access denied.\n"},
        FailureCase{"FixMovedWithoutOutput", {"links", "--fix-moved", "FILE"}, 1, ""},
        FailureCase{"OutputWithoutFixMoved", {"links", "-o", "DIR/out.hvl", "FILE"}, 1, ""},
        FailureCase{"NoJobs", {"links", "--jobs", "0", "FILE"}, 1, ""},
        FailureCase{"NoTime", {"links", "--timeout", "0", "FILE"}, 1, ""}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(HvlLinks, ProgressLineOnlyOnATerminal)
{
    Entries entries;
    // Different paths, so that the 40 are not merged into one request and the run lasts long
    // enough to show progress.
    for (int i = 0; i < 40; ++i)
        entries.emplace_back(url("/sleep/50/" + std::to_string(i)), "");
    entries.emplace_back(url("/status/404"), "");
    writeBytes(file, collectionBytes(entries));

    int status = -1;
    const std::string out = dir.file("out");
    const std::string terminal = runHvlOnTerminal({"links", file}, out, status);
    EXPECT_EQ(status, 1);
    // The results go to a file while the messages go to the terminal, so the progress line must
    // not turn up among them.
    EXPECT_EQ(readBytes(out), "41\t404\t" + url("/status/404") + "\n");
    // The text after the bracket is left out of the comparison. In the summary below, \r\n is the
    // terminal's own rendering of a plain line end.
    EXPECT_NE(terminal.find("\rChecked 41 / 41 ("), std::string::npos) << terminal;
    // The line is erased before the summary, which stands alone on its line.
    EXPECT_NE(terminal.find("\r\x1b[KChecked 41 addresses: 40 ok, 0 moved, 1 dead\r\n"),
              std::string::npos)
        << terminal;

    // Compared as a whole, unlike the terminal text, so a single stray progress character would
    // fail it.
    const HvlResult piped = runHvl({"links", file});
    EXPECT_EQ(piped.err, "Checked 41 addresses: 40 ok, 0 moved, 1 dead\n");
}

} // namespace
