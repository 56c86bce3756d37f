// A file that holds more than the reader takes (lines after the count's entries, data after an
// end-of-file mark) is never rewritten by a command that would drop the rest unseen: it refuses
// and names what would be lost. Saving to another file goes on and says what was left out.
#include "cli/support/HvlRun.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

using havenlist::test::collectionBytes;
using havenlist::test::Entries;
using havenlist::test::entriesIn;
using havenlist::test::HvlResult;
using havenlist::test::readBytes;
using havenlist::test::runHvl;
using havenlist::test::WorkDir;
using havenlist::test::writeBytes;

namespace {

const std::string kData = HAVENLIST_TEST_DATA;
// Stops before the count line, so a case can write a count that disagrees with its pairs. Like
// kData, it must stand above the tables that read it, because objects at namespace scope are
// initialised in order of definition.
const std::string kHead = "Havenlist v.1.0\r\n";

// A thousand is the smallest count that takes a separator, so the shape built from these entries
// checks that the message says "1,000 entries".
Entries thousandEntries()
{
    Entries entries;
    for (int i = 1; i <= 1000; ++i)
        entries.emplace_back("https://example.org/page/" + std::to_string(i),
                             "remark " + std::to_string(i));
    return entries;
}

struct FileShape {
    const char* name;
    std::string bytes;
    // What hvl names as held beyond the entries; empty when the reader takes everything.
    std::string beyond;
};

// Three shapes leave nothing beyond the entries, among them a count of 3 with one pair and an
// end-of-file mark as the last byte. In EntriesAfterASub the 25 bytes are 18 for the address, 3
// for "two" and 2 for each line end, without the mark itself. A hex escape takes in every hex
// digit that follows, so text right after \x1a must start with another character, as "h" and "!"
// do here.
const std::vector<FileShape> kShapes = {
    {"ExactlyTheCount",
     collectionBytes({{"https://a.example/", "one"}, {"https://b.example/", ""}}), ""},
    {"FewerPairsThanTheCount", kHead + "3\r\nhttps://a.example/\r\none\r\n", ""},
    {"SubAsTheLastByte", collectionBytes({{"https://a.example/", "one"}}) + "\x1a", ""},
    {"APairPastTheCount", kHead + "1\r\nhttps://a.example/\r\none\r\nhttps://b.example/\r\ntwo\r\n",
     "holds 2 lines after its 1 entry"},
    {"ATrailingCrLf", collectionBytes({{"https://a.example/", "one"}}) + "\r\n",
     "holds 1 line after its 1 entry"},
    {"PairsPastAThousandEntries",
     collectionBytes(thousandEntries()) + "https://late.example/\r\nlate\r\n",
     "holds 2 lines after its 1,000 entries"},
    {"EntriesAfterASub",
     kHead + "2\r\nhttps://a.example/\r\none\r\n\x1ahttps://b.example/\r\ntwo\r\n",
     "holds 25 bytes after an end-of-file mark (Ctrl+Z)"},
    {"LinesAndDataAfterASub", collectionBytes({{"https://a.example/", "one"}}) + "extra\r\n\x1a!",
     "holds 1 line after its 1 entry and 1 byte after an end-of-file mark (Ctrl+Z)"},
};

// Commands that save back into the FILE they read; "@" stands for it.
struct Rewrite {
    const char* name;
    std::vector<std::string> args;
};

// GoogleTest finds this by the argument's type, so it must stay in that type's namespace; a failed
// case then shows its name instead of the raw bytes.
void PrintTo(const FileShape& shape, std::ostream* out)
{
    *out << shape.name;
}

void PrintTo(const Rewrite& command, std::ostream* out)
{
    *out << command.name;
}

const std::vector<Rewrite> kRewrites = {
    {"Add", {"add", "@", "https://added.example/", "added"}},
    {"Sort", {"sort", "--by", "remark", "@"}},
    {"CopyOntoItself", {"copy", "@", "@"}},
    {"ImportInto", {"import", kData + "/browser_bookmarks.html", "--into", "@"}},
};

// Works on its own copy of args, so the shared tables keep their placeholders for the next case.
// An argument is replaced only when it is exactly "@": CopyOntoItself gets the same path twice,
// while "@out" passes through for the caller to fill.
std::vector<std::string> withFile(std::vector<std::string> args, const std::string& file)
{
    for (std::string& arg : args)
        if (arg == "@")
            arg = file;
    return args;
}

class RewriteInPlace : public testing::TestWithParam<std::tuple<FileShape, Rewrite>> {};

TEST_P(RewriteInPlace, RefusesWhenTheFileHoldsMoreThanTheReaderTakes)
{
    const auto& [shape, command] = GetParam();
    WorkDir dir;
    const std::string file = dir.file("list.hvl");
    writeBytes(file, shape.bytes);

    const HvlResult r = runHvl(withFile(command.args, file));
    if (shape.beyond.empty()) {
        EXPECT_EQ(r.status, 0) << r.err;
    } else {
        EXPECT_EQ(r.status, 1);
        // The whole error output is compared, so an extra message fails too. For APairPastTheCount
        // it is the path followed by " holds 2 lines after its 1 entry; not saved".
        EXPECT_EQ(r.err, file + " " + shape.beyond + "; not saved\n");
        EXPECT_EQ(readBytes(file), shape.bytes);
    }
}

// Crosses 8 shapes with 4 commands into 32 tests with names such as ATrailingCrLf_Sort, which must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, RewriteInPlace,
                         testing::Combine(testing::ValuesIn(kShapes), testing::ValuesIn(kRewrites)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// Commands that read FILE and save the result as OUT.
const std::vector<Rewrite> kToAnother = {
    {"Copy", {"copy", "@", "@out"}},
    {"SortToOut", {"sort", "--by", "web", "@", "-o", "@out"}},
};

class SaveToAnother : public testing::TestWithParam<std::tuple<FileShape, Rewrite>> {};

TEST_P(SaveToAnother, GoesOnAndSaysWhatWasLeftOut)
{
    const auto& [shape, command] = GetParam();
    WorkDir dir;
    const std::string file = dir.file("list.hvl");
    const std::string out = dir.file("out.hvl");
    writeBytes(file, shape.bytes);
    std::vector<std::string> args = withFile(command.args, file);
    for (std::string& arg : args)
        if (arg == "@out")
            arg = out;

    const HvlResult r = runHvl(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, shape.beyond.empty()
                         ? ""
                         : file + " " + shape.beyond + "; left out of " + out + "\n");
    EXPECT_EQ(readBytes(file), shape.bytes);
    // Only the numbers of entries are compared, since SortToOut may put them in another order.
    EXPECT_EQ(entriesIn(out).size(), entriesIn(file).size());
}

INSTANTIATE_TEST_SUITE_P(Shapes, SaveToAnother,
                         testing::Combine(testing::ValuesIn(kShapes),
                                          testing::ValuesIn(kToAnother)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

} // namespace
