#include "cli/support/HvlRun.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using havenlist::test::HvlResult;
using havenlist::test::readBytes;
using havenlist::test::runHvl;
using havenlist::test::WorkDir;
using havenlist::test::writeBytes;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

const std::string kData = HAVENLIST_TEST_DATA;

std::string collectionBytes(const Entries& entries)
{
    std::string bytes = "Havenlist v.1.0\r\n" + std::to_string(entries.size()) + "\r\n";
    for (const auto& [web, remark] : entries)
        bytes += web + "\r\n" + remark + "\r\n";
    return bytes;
}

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

const std::string kSampleListing =
    "Haven List v.1.0\n \n \n"
    "https://www.example.org/ // Example home\n"
    "https://news.example.com/ // daily news\n"
    "https://www.example.org/ // again\n"
    "ftp://files.example.net/ // \n";

INSTANTIATE_TEST_SUITE_P(Commands, HvlOutput, testing::Values(
    OutputCase{"CheckCounts", {"check", "@/sample.hvl"}, 0, "4\n", ""},
    OutputCase{"CheckLoneCr", {"check", "@/lone_cr.hvl"}, 0, "2\n", ""},
    OutputCase{"CheckNegativeCountIsZero", {"check", "@/negative_count.hvl"}, 0, "0\n", ""},
    OutputCase{"CheckWrongSignature", {"check", "@/wrong_signature.hvl"}, 1, "", "Incorrect File Version !\n"},
    OutputCase{"CheckMissingFile", {"check", "@/missing.hvl"}, 2, "", "File not found.\n"},
    OutputCase{"CheckMissingFolder", {"check", "@/no-such-folder/x.hvl"}, 2, "", "Invalid filename.\n"},
    OutputCase{"CheckFolder", {"check", "@/"}, 2, "", "File access denied.\n"},
    OutputCase{"CheckHugeCount", {"check", "@/huge_count.hvl"}, 2, "", "Invalid numeric input.\n"},
    OutputCase{"ListOnce", {"list", "@/sample.hvl"}, 0, kSampleListing, ""},
    OutputCase{"ListTwice", {"list", "--copies", "2", "@/unsorted.hvl"}, 0,
               "Haven List v.1.0\n \n \nab // zeta\na // Alpha\naa // mid\nab // zeta\na // Alpha\naa // mid\n", ""},
    OutputCase{"ListNoCopies", {"list", "--copies", "0", "@/sample.hvl"}, 0, "Haven List v.1.0\n \n \n", ""},
    OutputCase{"ListWrongSignature", {"list", "@/wrong_signature.hvl"}, 1, "", "Incorrect File Version !\n"},
    OutputCase{"FindWeb", {"find", "--in", "web", "news", "@/sample.hvl"}, 0, "2\n", ""},
    OutputCase{"FindFirstOfTwo", {"find", "--in", "web", "www", "@/sample.hvl"}, 0, "1\n", ""},
    OutputCase{"FindRemark", {"find", "--in", "remark", "gain", "@/sample.hvl"}, 0, "3\n", ""},
    OutputCase{"FindIsCaseSensitive", {"find", "--in", "remark", "example", "@/sample.hvl"}, 1, "",
               "example Not Found In \"Remark\" Section.\n"},
    OutputCase{"FindNothingInWeb", {"find", "--in", "web", "gopher:", "@/sample.hvl"}, 1, "",
               "gopher: Not Found In \"Web\" Section.\n"},
    OutputCase{"FindEmptyText", {"find", "--in", "web", "", "@/sample.hvl"}, 1, "", "You Forgot To Enter A Web !\n"},
    OutputCase{"FindMissingFile", {"find", "--in", "web", "x", "@/missing.hvl"}, 2, "", "File not found.\n"},
    OutputCase{"Duplicates", {"duplicates", "@/sample.hvl"}, 0, "https://www.example.org/\t1 3\n", ""},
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
        {"list", "--copies", "-1", kData + "/sample.hvl"},
        {"list", "--copies", "many", kData + "/sample.hvl"},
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
    for (const char* command : {"check", "list", "sort", "find", "copy", "add", "import", "export", "duplicates"})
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

    ASSERT_EQ(runHvl({"sort", "--by", "web", kData + "/unsorted.hvl", "-o", dir.file("by-web.hvl")}).status, 0);
    // 'ab', 'a', 'aa' end as 'aa', 'a', 'ab': texts that begin one another are never exchanged.
    EXPECT_EQ(readBytes(dir.file("by-web.hvl")), collectionBytes({{"aa", "mid"}, {"a", "Alpha"}, {"ab", "zeta"}}));
    EXPECT_EQ(readBytes(kData + "/unsorted.hvl"), original);

    writeBytes(dir.file("in-place.hvl"), original);
    ASSERT_EQ(runHvl({"sort", "--by", "remark", dir.file("in-place.hvl")}).status, 0);
    EXPECT_EQ(readBytes(dir.file("in-place.hvl")), collectionBytes({{"a", "Alpha"}, {"aa", "mid"}, {"ab", "zeta"}}));

    const HvlResult wrong = runHvl({"sort", "--by", "web", kData + "/wrong_signature.hvl", "-o", dir.file("w.hvl")});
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
              collectionBytes({{"https://example.org/", "lone CR ends"}, {"https://example.com/", "last line without end"}}));

    ASSERT_EQ(runHvl({"copy", kData + "/negative_count.hvl", dir.file("zero.hvl")}).status, 0);
    EXPECT_EQ(readBytes(dir.file("zero.hvl")), "Havenlist v.1.0\r\n0\r\n");

    const HvlResult io = runHvl({"copy", kData + "/sample.hvl", dir.file("missing/copy.hvl")});
    EXPECT_EQ(io.status, 2);
    EXPECT_EQ(io.err, "Invalid filename.\n");
}

TEST(HvlAdd, AppendsOrFillsTheNewEntry)
{
    WorkDir dir;
    const std::string path = dir.file("links.hvl");

    ASSERT_EQ(runHvl({"add", path, "https://first.example/", "the first"}).status, 0);
    EXPECT_EQ(readBytes(path), collectionBytes({{"https://first.example/", "the first"}}));

    ASSERT_EQ(runHvl({"add", path, "https://second.example/"}).status, 0);
    EXPECT_EQ(readBytes(path),
              collectionBytes({{"https://first.example/", "the first"}, {"https://second.example/", ""}}));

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

} // namespace
