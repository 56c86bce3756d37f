#include "cli/support/HvlRun.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

using havenlist::test::collectionBytes;
using havenlist::test::Entries;
using havenlist::test::entriesIn;
using havenlist::test::HvlResult;
using havenlist::test::readBytes;
using havenlist::test::runHvl;
using havenlist::test::runHvlOnTerminal;
using havenlist::test::WorkDir;
using havenlist::test::writeBytes;

namespace {

const std::string kData = HAVENLIST_TEST_DATA;

const Entries kSample = {
    {"https://www.example.org/", "Example home"},
    {"https://news.example.com/", "daily news"},
    {"https://www.example.org/", "again"},
    {"ftp://files.example.net/", ""},
};

// Commands whose whole effect is what they print and their status.
struct OutputCase {
    const char* name;
    std::vector<std::string> args; // "@/" stands for the fixture folder
    int status;
    std::string out;
    std::string err;
};

class HvlOutput : public testing::TestWithParam<OutputCase> {};

TEST_P(HvlOutput, PrintsAndEndsWithItsStatus)
{
    const OutputCase& c = GetParam();
    std::vector<std::string> args;
    for (std::string arg : c.args) {
        if (arg.rfind("@/", 0) == 0)
            arg = kData + arg.substr(1);
        args.push_back(arg);
    }
    const HvlResult r = runHvl(args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
}

std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

const std::string kSampleListing = "Haven List v.1.0\n \n \n"
                                   "https://www.example.org/ // Example home\n"
                                   "https://news.example.com/ // daily news\n"
                                   "https://www.example.org/ // again\n"
                                   "ftp://files.example.net/ // \n";

INSTANTIATE_TEST_SUITE_P(
    Commands, HvlOutput,
    testing::Values(
        OutputCase{"CheckCounts", {"check", "@/sample.hvl"}, 0, "4\n", ""},
        OutputCase{"CheckLoneCr", {"check", "@/lone_cr.hvl"}, 0, "2\n", ""},
        OutputCase{"CheckNegativeCountIsZero", {"check", "@/negative_count.hvl"}, 0, "0\n", ""},
        OutputCase{"CheckWrongSignature",
                   {"check", "@/wrong_signature.hvl"},
                   1,
                   "",
                   "Incorrect File Version !\n"},
        OutputCase{"CheckMissingFile", {"check", "@/missing.hvl"}, 2, "", "File not found.\n"},
        OutputCase{"CheckMissingFolder",
                   {"check", "@/no-such-folder/x.hvl"},
                   2,
                   "",
                   "Invalid filename.\n"},
        OutputCase{"CheckFolder", {"check", "@/"}, 2, "", "File access denied.\n"},
        OutputCase{
            "CheckHugeCount", {"check", "@/huge_count.hvl"}, 2, "", "Invalid numeric input.\n"},
        OutputCase{"ListOnce", {"list", "@/sample.hvl"}, 0, kSampleListing, ""},
        OutputCase{"ListTwice",
                   {"list", "--copies", "2", "@/unsorted.hvl"},
                   0,
                   "Haven List v.1.0\n \n \nab // zeta\na // Alpha\naa // mid\nab // zeta\na // "
                   "Alpha\naa // mid\n",
                   ""},
        OutputCase{"ListNoCopies",
                   {"list", "--copies", "0", "@/sample.hvl"},
                   0,
                   "Haven List v.1.0\n \n \n",
                   ""},
        OutputCase{"ListNegativeCopies",
                   {"list", "--copies", "-1", "@/sample.hvl"},
                   0,
                   "Haven List v.1.0\n \n \n",
                   ""},
        OutputCase{"ListCopiesDecimalOnly",
                   {"list", "--copies", "010", "@/unsorted.hvl"},
                   0,
                   "Haven List v.1.0\n \n \n" + repeated("ab // zeta\na // Alpha\naa // mid\n", 10),
                   ""},
        OutputCase{"ListCopiesNotANumber",
                   {"list", "--copies", "abc", "@/sample.hvl"},
                   1,
                   "",
                   "--copies: 'abc' is not a whole number\n"},
        OutputCase{"ListCopiesHex",
                   {"list", "--copies", "0x10", "@/sample.hvl"},
                   1,
                   "",
                   "--copies: '0x10' is not a whole number\n"},
        OutputCase{"ListCopiesFraction",
                   {"list", "--copies", "1.5", "@/sample.hvl"},
                   1,
                   "",
                   "--copies: '1.5' is not a whole number\n"},
        OutputCase{"ListCopiesTooMany",
                   {"list", "--copies", std::string(300, '9'), "@/sample.hvl"},
                   1,
                   "",
                   "--copies: '" + std::string(300, '9') + "' is too large\n"},
        OutputCase{"UnknownCommand",
                   {"frobnicate", "@/sample.hvl"},
                   1,
                   "",
                   "Unknown command: frobnicate\n"},
        OutputCase{"UnknownCommandAfterWait",
                   {"--wait", "1", "chek", "@/sample.hvl"},
                   1,
                   "",
                   "Unknown command: chek\n"},
        OutputCase{"WaitNotANumber",
                   {"--wait", "soon", "check", "@/sample.hvl"},
                   1,
                   "",
                   "--wait: 'soon' is not a number of seconds\n"},
        OutputCase{"ListWrongSignature",
                   {"list", "@/wrong_signature.hvl"},
                   1,
                   "",
                   "Incorrect File Version !\n"},
        OutputCase{"FindWeb", {"find", "--in", "web", "news", "@/sample.hvl"}, 0, "2\n", ""},
        OutputCase{"FindFirstOfTwo", {"find", "--in", "web", "www", "@/sample.hvl"}, 0, "1\n", ""},
        OutputCase{"FindRemark", {"find", "--in", "remark", "gain", "@/sample.hvl"}, 0, "3\n", ""},
        OutputCase{"FindIsCaseSensitive",
                   {"find", "--in", "remark", "example", "@/sample.hvl"},
                   1,
                   "",
                   "example Not Found In \"Remark\" Section.\n"},
        OutputCase{"FindNothingInWeb",
                   {"find", "--in", "web", "gopher:", "@/sample.hvl"},
                   1,
                   "",
                   "gopher: Not Found In \"Web\" Section.\n"},
        OutputCase{"FindEmptyText",
                   {"find", "--in", "web", "", "@/sample.hvl"},
                   1,
                   "",
                   "You Forgot To Enter A Web !\n"},
        OutputCase{"FindMissingFile",
                   {"find", "--in", "web", "x", "@/missing.hvl"},
                   2,
                   "",
                   "File not found.\n"},
        OutputCase{
            "Duplicates", {"duplicates", "@/sample.hvl"}, 0, "https://www.example.org/\t1 3\n", ""},
        OutputCase{"NoDuplicates", {"duplicates", "@/unsorted.hvl"}, 0, "", ""}),
    [](const testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

// Bad command lines are refusals, with CLI11's message on standard error.
TEST(HvlArguments, BadCommandLinesAreRefused)
{
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"frobnicate"},
        {"check"},
        {"check", "a.hvl", "b.hvl"},
        {"sort", kData + "/sample.hvl"},
        {"sort", "--by", "title", kData + "/sample.hvl"},
        {"find", "--in", "both", "x", kData + "/sample.hvl"},
        {"import", kData + "/browser_bookmarks.html"},
    };
    for (const auto& args : bad) {
        const HvlResult r = runHvl(args);
        EXPECT_EQ(r.status, 1) << testing::PrintToString(args);
        EXPECT_EQ(r.out, "") << testing::PrintToString(args);
        EXPECT_NE(r.err, "") << testing::PrintToString(args);
    }
}

TEST(HvlArguments, HelpNamesEveryCommandAndOption)
{
    const HvlResult top = runHvl({"--help"});
    EXPECT_EQ(top.status, 0);
    for (const char* command :
         {"check", "list", "sort", "find", "copy", "add", "import", "export", "duplicates"})
        EXPECT_NE(top.out.find(command), std::string::npos) << command;

    const HvlResult sort = runHvl({"sort", "--help"});
    EXPECT_EQ(sort.status, 0);
    EXPECT_NE(sort.out.find("--by"), std::string::npos);
    EXPECT_NE(sort.out.find("web|remark"), std::string::npos);
    EXPECT_NE(sort.out.find("--output"), std::string::npos);
}

TEST(HvlSort, SortsAsTheProgramDoesAndSaves)
{
    WorkDir dir;
    const std::string original = readBytes(kData + "/unsorted.hvl");

    ASSERT_EQ(runHvl({"sort", "--by", "web", kData + "/unsorted.hvl", "-o", dir.file("by-web.hvl")})
                  .status,
              0);
    // 'ab', 'a', 'aa' end as 'aa', 'a', 'ab': texts that begin one another are never exchanged.
    EXPECT_EQ(readBytes(dir.file("by-web.hvl")),
              collectionBytes({{"aa", "mid"}, {"a", "Alpha"}, {"ab", "zeta"}}));
    EXPECT_EQ(readBytes(kData + "/unsorted.hvl"), original);

    writeBytes(dir.file("in-place.hvl"), original);
    ASSERT_EQ(runHvl({"sort", "--by", "remark", dir.file("in-place.hvl")}).status, 0);
    EXPECT_EQ(readBytes(dir.file("in-place.hvl")),
              collectionBytes({{"a", "Alpha"}, {"aa", "mid"}, {"ab", "zeta"}}));

    const HvlResult wrong =
        runHvl({"sort", "--by", "web", kData + "/wrong_signature.hvl", "-o", dir.file("w.hvl")});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.err, "Incorrect File Version !\n");
    EXPECT_EQ(readBytes(dir.file("w.hvl")), "<missing " + dir.file("w.hvl") + ">");
}

TEST(HvlCopy, WritesWhatSaveAsWrites)
{
    WorkDir dir;
    ASSERT_EQ(runHvl({"copy", kData + "/sample.hvl", dir.file("copy.hvl")}).status, 0);
    EXPECT_EQ(readBytes(dir.file("copy.hvl")), readBytes(kData + "/sample.hvl"));

    // Lone CRs and a last line without an end come back in the written form.
    ASSERT_EQ(runHvl({"copy", kData + "/lone_cr.hvl", dir.file("crlf.hvl")}).status, 0);
    EXPECT_EQ(readBytes(dir.file("crlf.hvl")),
              collectionBytes({{"https://example.org/", "lone CR ends"},
                               {"https://example.com/", "last line without end"}}));

    ASSERT_EQ(runHvl({"copy", kData + "/negative_count.hvl", dir.file("zero.hvl")}).status, 0);
    EXPECT_EQ(readBytes(dir.file("zero.hvl")), "Havenlist v.1.0\r\n0\r\n");

    const HvlResult io = runHvl({"copy", kData + "/sample.hvl", dir.file("missing/copy.hvl")});
    EXPECT_EQ(io.status, 2);
    EXPECT_EQ(io.err, "Invalid filename.\n");
}

// An empty output name (an unset variable in a script) is refused; it never means "back to FILE".
TEST(HvlOutputName, AnEmptyOutputIsRefusedAndFileStaysAsItWas)
{
    WorkDir dir;
    const std::string file = dir.file("list.hvl");
    const std::string before = readBytes(kData + "/sample.hvl");
    const std::vector<std::vector<std::string>> commandLines = {
        {"sort", "--by", "web", "-o", "", file},
        {"copy", file, ""},
        {"links", "--fix-moved", "-o", "", file},
    };
    for (const auto& args : commandLines) {
        writeBytes(file, before);
        const HvlResult result = runHvl(args);
        EXPECT_EQ(result.status, 2) << args[0];
        EXPECT_EQ(result.err, "Invalid filename.\n") << args[0];
        EXPECT_EQ(readBytes(file), before) << args[0];
    }
}

TEST(HvlAdd, AppendsOrFillsTheNewEntry)
{
    WorkDir dir;
    const std::string path = dir.file("links.hvl");

    ASSERT_EQ(runHvl({"add", path, "https://first.example/", "the first"}).status, 0);
    EXPECT_EQ(readBytes(path), collectionBytes({{"https://first.example/", "the first"}}));

    ASSERT_EQ(runHvl({"add", path, "https://second.example/"}).status, 0);
    EXPECT_EQ(readBytes(path), collectionBytes({{"https://first.example/", "the first"},
                                                {"https://second.example/", ""}}));

    // A new collection's one empty entry takes the texts.
    writeBytes(dir.file("new.hvl"), "Havenlist v.1.0\r\n1\r\n\r\n\r\n");
    ASSERT_EQ(runHvl({"add", dir.file("new.hvl"), "w", "r"}).status, 0);
    EXPECT_EQ(readBytes(dir.file("new.hvl")), collectionBytes({{"w", "r"}}));

    // One empty entry is only new when it is the only one.
    writeBytes(dir.file("two.hvl"), collectionBytes({{"", ""}, {"", ""}}));
    ASSERT_EQ(runHvl({"add", dir.file("two.hvl"), "w"}).status, 0);
    EXPECT_EQ(readBytes(dir.file("two.hvl")), collectionBytes({{"", ""}, {"", ""}, {"w", ""}}));

    writeBytes(dir.file("zero.hvl"), "Havenlist v.1.0\r\n0\r\n");
    ASSERT_EQ(runHvl({"add", dir.file("zero.hvl"), "w"}).status, 0);
    EXPECT_EQ(readBytes(dir.file("zero.hvl")), collectionBytes({{"w", ""}}));

    const std::string wrong = readBytes(kData + "/wrong_signature.hvl");
    writeBytes(dir.file("wrong.hvl"), wrong);
    const HvlResult refused = runHvl({"add", dir.file("wrong.hvl"), "w"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "Incorrect File Version !\n");
    EXPECT_EQ(readBytes(dir.file("wrong.hvl")), wrong);

    const HvlResult noFolder = runHvl({"add", dir.file("missing/links.hvl"), "w"});
    EXPECT_EQ(noFolder.status, 2);
    EXPECT_EQ(noFolder.err, "Invalid filename.\n");
}

TEST(HvlAdd, CarriageReturnAndSubBecomeBlanks)
{
    WorkDir dir;
    const std::string path = dir.file("f.hvl");
    writeBytes(path, collectionBytes({{"https://before.example/", "stays"}}));
    ASSERT_EQ(runHvl({"add", path,
                      "http://a\rb\x1a"
                      "c",
                      "x\x1ay\r\nz"})
                  .status,
              0);
    ASSERT_EQ(runHvl({"add", path, "https://after.example/", "later"}).status, 0);
    EXPECT_EQ(entriesIn(path), (Entries{{"https://before.example/", "stays"},
                                        {"http://a b c", "x y \nz"},
                                        {"https://after.example/", "later"}}));
    EXPECT_NE(runHvl({"add", "--help"}).out.find("CR and Ctrl+Z"), std::string::npos);
}

TEST(HvlAdd, ArgumentsBeginningWithADashFollowTwoDashes)
{
    WorkDir dir;
    const std::string path = dir.file("f.hvl");
    ASSERT_EQ(runHvl({"add", path, "--", "-odd-address", "-its remark"}).status, 0);
    EXPECT_EQ(entriesIn(path), (Entries{{"-odd-address", "-its remark"}}));
    EXPECT_NE(runHvl({"--help"}).out.find("Put -- before arguments that begin with a dash"),
              std::string::npos);
}

TEST(HvlWriters, RefuseMoreEntriesThanAFileMayHold)
{
    WorkDir dir;
    const std::string path = dir.file("full.hvl");
    // Ten million entries, all empty: the reader's bound, reached.
    const std::string full = "Havenlist v.1.0\r\n10000000\r\n";
    writeBytes(path, full);
    ASSERT_EQ(runHvl({"check", path}).out, "10000000\n");
    const HvlResult add = runHvl({"add", path, "one more"});
    EXPECT_EQ(add.status, 1);
    EXPECT_EQ(add.err, path + " not saved: a collection file holds at most 10000000 entries\n");
    EXPECT_EQ(readBytes(path), full);
}

TEST(HvlWriters, RefuseAFileThatIsNotARegularFile)
{
    WorkDir dir;
    const std::string fifo = dir.file("pipe.hvl");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"add", fifo, "w"}, {"sort", "--by", "web", fifo}, {"copy", fifo, fifo}}) {
        const HvlResult r = runHvl(args);
        EXPECT_EQ(r.status, 1) << testing::PrintToString(args);
        EXPECT_EQ(r.err,
                  args[args.size() - (args[0] == "add" ? 2 : 1)] + " is not a regular file\n");
    }
    // Written to, a pipe nobody reads is refused at once; one with a reader takes the file.
    const std::string sample = kData + "/sample.hvl";
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"copy", sample, fifo},
                                               {"sort", "--by", "web", sample, "-o", fifo},
                                               {"export", sample, "-o", fifo}}) {
        const HvlResult r = runHvl(args);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(args);
        EXPECT_EQ(r.err, "File access denied.\n") << testing::PrintToString(args);
    }
    const HvlResult piped = runHvl({"copy", sample, "/dev/stdout"});
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, readBytes(sample));
    // Read only, it is refused as the window refuses it, at once: no writer ever comes (a
    // command that waited would hold the test up to its time limit).
    for (const auto& args : std::vector<std::vector<std::string>>{{"check", fifo},
                                                                  {"list", fifo},
                                                                  {"duplicates", fifo},
                                                                  {"copy", fifo, dir.file("c")}}) {
        const HvlResult r = runHvl(args);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(args);
        EXPECT_EQ(r.err, "File access denied.\n") << testing::PrintToString(args);
    }
}

// On a terminal no cell can set the title, clear the screen or pass for an entry of its own;
// through a pipe the listing's bytes are what the printer gets.
TEST(HvlList, CellsAreEscapedOnATerminalOnly)
{
    WorkDir dir;
    const std::string file = dir.file("hostile.hvl");
    writeBytes(file, collectionBytes({{"https://a.example/\x1b]0;owned\x07\x1b[2J",
                                       "note\nhttps://forged.example/ // forged"}}));
    int status = -1;
    std::string shown = runHvlOnTerminal({"list", file}, "", status);
    EXPECT_EQ(status, 0);
    shown.erase(std::remove(shown.begin(), shown.end(), '\r'), shown.end());
    EXPECT_EQ(shown, "Haven List v.1.0\n \n \n"
                     "https://a.example/\\x1b]0;owned\\x07\\x1b[2J // "
                     "note\\nhttps://forged.example/ // forged\n");

    const HvlResult piped = runHvl({"list", file});
    EXPECT_EQ(piped.out, "Haven List v.1.0\n \n \n"
                         "https://a.example/\x1b]0;owned\x07\x1b[2J // "
                         "note\nhttps://forged.example/ // forged\n");
}

TEST(HvlOutputErrors, AFullStandardOutputIsAnIoError)
{
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"list", kData + "/sample.hvl"}, {"--help"}, {"list", "--help"}}) {
        const HvlResult r = runHvl(args, "/dev/full");
        EXPECT_EQ(r.status, 2) << testing::PrintToString(args);
        EXPECT_EQ(r.err, "Disk full.\n") << testing::PrintToString(args);
    }
}

TEST(HvlSort, ALongSortShowsProgressOnATerminalOnly)
{
    WorkDir dir;
    Entries entries;
    for (int i = 0; i < 60'000; ++i)
        entries.emplace_back("https://site" + std::to_string((i * 7919) % 60'000) + ".example/",
                             "");
    writeBytes(dir.file("long.hvl"), collectionBytes(entries));

    const HvlResult toFile =
        runHvl({"sort", "--by", "web", dir.file("long.hvl"), "-o", dir.file("a.hvl")});
    EXPECT_EQ(toFile.status, 0);
    EXPECT_EQ(toFile.err, "");

    int status = -1;
    const std::string shown =
        runHvlOnTerminal({"sort", "--by", "web", dir.file("long.hvl"), "-o", dir.file("b.hvl")},
                         dir.file("sort.out"), status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(shown.find("\rSorting... 0%"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\rSorting... 100%\r\n"), std::string::npos) << shown;
    EXPECT_EQ(readBytes(dir.file("sort.out")), "");
    EXPECT_EQ(readBytes(dir.file("b.hvl")), readBytes(dir.file("a.hvl")));
}

// A duplicated cell that could forge a line or drive the terminal is printed escaped: exactly
// one line for each address held twice.
TEST(HvlDuplicates, CellsAreEscapedSoEveryAddressIsOneLine)
{
    WorkDir dir;
    const std::string title = "https://example.org/\x1b]0;owned\x07\x1b[2J";
    const std::string forged = "https://example.org/\n99\tok\tFAKE";
    const std::string c1 = "https://example.org/\xc2\x9b"
                           "31m\\";
    writeBytes(dir.file("odd.hvl"),
               collectionBytes(
                   {{title, ""}, {forged, ""}, {c1, ""}, {forged, ""}, {title, ""}, {c1, ""}}));
    const HvlResult r = runHvl({"duplicates", dir.file("odd.hvl")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "https://example.org/\\x1b]0;owned\\x07\\x1b[2J\t1 5\n"
                     "https://example.org/\\n99\\tok\\tFAKE\t2 4\n"
                     "https://example.org/\\xc2\\x9b"
                     "31m\\\\\t3 6\n");
    EXPECT_EQ(r.err, "");
}

} // namespace
