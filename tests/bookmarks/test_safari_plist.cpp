#include "bench/BookmarkSources.h"
#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/BookmarkSource.h"
#include "bookmarks/SafariPlistReader.h"
#include "support/DamageOf.h"
#include "support/GeneratedLinks.h"
#include "support/PeakMemory.h"
#include "support/WithoutThreads.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using havenlist::safariPlistBinary;
using havenlist::safariPlistXml;
using havenlist::bookmarks::BookmarkList;
using havenlist::bookmarks::checkBinaryPlist;
using havenlist::bookmarks::DamagedBookmarkFile;
using havenlist::bookmarks::NotBookmarkFile;
using havenlist::bookmarks::PlistBounds;
using havenlist::bookmarks::readBookmarkBytes;
using havenlist::bookmarks::readSafariBinaryPlistInParts;
using havenlist::bookmarks::readSafariPlist;
using havenlist::bookmarks::recogniseSource;
using havenlist::bookmarks::SourceFormat;
using havenlist::test::damageOf;
using havenlist::test::expectedInFolders;
using havenlist::test::fixture;
using havenlist::test::generatedLinks;
using havenlist::test::Links;
using havenlist::test::linksOf;

namespace {

// A binary property list of arrays, dictionaries (their keys' indexes, then their values') and
// ASCII strings, object 0 at the top.
struct PlistObject {
    char kind; // 'a', 'd', 's', or 'r': `text` as it stands, marker and all
    std::vector<std::uint32_t> refs = {};
    std::string text = {};
};
std::string plistOf(const std::vector<PlistObject>& objects)
{
    std::string out = "bplist00";
    std::vector<std::uint32_t> offsets;
    auto be32 = [&out](std::uint32_t v) {
        for (int i = 3; i >= 0; --i)
            out += static_cast<char>(v >> (8 * i));
    };
    for (const PlistObject& o : objects) {
        offsets.push_back(static_cast<std::uint32_t>(out.size()));
        if (o.kind == 'r') {
            out += o.text;
            continue;
        }
        const std::size_t count = o.kind == 's'   ? o.text.size()
                                  : o.kind == 'd' ? o.refs.size() / 2
                                                  : o.refs.size();
        const unsigned char type = o.kind == 's' ? 0x50 : o.kind == 'd' ? 0xD0 : 0xA0;
        if (count < 15) {
            out += static_cast<char>(type | count);
        } else {
            out += static_cast<char>(type | 0x0F);
            out += '\x12';
            be32(static_cast<std::uint32_t>(count));
        }
        out += o.text;
        for (const std::uint32_t r : o.refs)
            be32(r);
    }
    const auto table = static_cast<std::uint32_t>(out.size());
    for (const std::uint32_t o : offsets)
        be32(o);
    out.append(6, '\0');
    out += '\x04';
    out += '\x04';
    out.append(4, '\0');
    be32(static_cast<std::uint32_t>(objects.size()));
    out.append(8, '\0');
    out.append(4, '\0');
    be32(table);
    return out;
}

// Arrays only, each given as the indexes it refers to.
std::string arraysPlist(const std::vector<std::vector<std::uint32_t>>& objects)
{
    std::vector<PlistObject> arrays;
    for (const auto& refs : objects)
        arrays.push_back({'a', refs});
    return plistOf(arrays);
}

// Objects 1 to 5 of a Safari-shaped list: the names its nodes use.
enum : std::uint32_t { kChildren = 1, kType, kListType, kTitle, kLeafType, kFirstFree };
std::vector<PlistObject> withSafariNames(std::vector<PlistObject> objects)
{
    objects.insert(objects.begin() + 1, {{'s', {}, "Children"},
                                         {'s', {}, "WebBookmarkType"},
                                         {'s', {}, "WebBookmarkTypeList"},
                                         {'s', {}, "Title"},
                                         {'s', {}, "WebBookmarkTypeLeaf"}});
    return objects;
}

// Object i holds object i + 1, `depth` deep.
std::string nestedPlist(int depth)
{
    std::vector<std::vector<std::uint32_t>> objects(static_cast<std::size_t>(depth));
    for (int i = 0; i + 1 < depth; ++i)
        objects[static_cast<std::size_t>(i)] = {static_cast<std::uint32_t>(i + 1)};
    return arraysPlist(objects);
}

std::string nestedXmlPlist(int depth)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    for (int i = 0; i < depth; ++i)
        xml += "<array>";
    for (int i = 0; i < depth; ++i)
        xml += "</array>";
    return xml + "</plist>\n";
}

const Links kSafariLinks = {
    {"https://www.apple.com/", "Apple", "Favorites"},
    {"https://example.org/search?q=fish&lang=en", "Fish & Chips <best> \u201crecipes\u201d",
     "Favorites/Cooking"},
    {"https://ja.wikipedia.org/wiki/%E6%9D%B1%E4%BA%AC", "\u6771\u4eac \u2014 Wikipedia",
     "Bookmarks Menu"},
    {"https://later.example.net/article/7", "Read me later", "Reading List"},
};

// Every leaf with its title, the Reading List included, History left out, folders named as
// Safari shows them.
TEST(SafariPlist, ReadsEveryLeafAndTheReadingListButNotHistory)
{
    const std::string xml = fixture("safari_bookmarks.plist");
    EXPECT_EQ(recogniseSource(xml), SourceFormat::SafariPlist);
    EXPECT_EQ(linksOf(readBookmarkBytes(xml)), kSafariLinks);
}

// The binary form, as Safari keeps the file, and the XML form of the same links, at real size.
TEST(SafariPlist, ReadsAHundredThousandLinksInBothForms)
{
    const auto links = generatedLinks(100'000);
    const Links expected = expectedInFolders(links, 1000, "Favorites");
    const std::string binary = safariPlistBinary(links, 1000);
    EXPECT_EQ(recogniseSource(binary), SourceFormat::SafariPlist);
    EXPECT_EQ(linksOf(readBookmarkBytes(binary)), expected);
    EXPECT_EQ(linksOf(readBookmarkBytes(safariPlistXml(links, 1000))), expected);
}

// Safari keeps a text outside ASCII as UTF-16: a pair of surrogates is one character, a lone
// surrogate (as a damaged file has it) becomes U+FFFD, and a title shared by two links reads
// the same in both.
TEST(SafariPlist, ReadsUtf16TextsOfTheBinaryForm)
{
    havenlist::CellTable links;
    links.appendRow("https://a.example/", "Grin \U0001F600 and caf\u00e9");
    links.appendRow("https://b.example/", "Lone \U0001F600!");
    links.appendRow("https://c.example/", "Grin \U0001F600 and caf\u00e9");
    std::string binary = safariPlistBinary(links, 10);
    // The second title's pair loses its second half: "Lone " U+D83D U+0021 ("!").
    const std::string pairThenBang("\xD8\x3D\xDE\x00\x00\x21", 6);
    const std::size_t at = binary.find(pairThenBang);
    ASSERT_NE(at, std::string::npos);
    binary.replace(at, pairThenBang.size(), std::string("\xD8\x3D\x00\x21\x00\x21", 6));
    const Links read = linksOf(readSafariPlist(binary));
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].title, "Grin \U0001F600 and caf\u00e9");
    EXPECT_EQ(read[1].title, "Lone \ufffd!!");
    EXPECT_EQ(read[2].title, read[0].title);
}

struct BoundCase {
    const char* name;
    std::string bytes;
    std::string error;
};

class PlistBound : public testing::TestWithParam<BoundCase> {};

// Nothing libplist or the XML reader would recurse on or unfold without end gets to them; a
// binary file read in two parts is refused the same, wherever the second part starts.
TEST_P(PlistBound, IsRefusedWithoutCrashing)
{
    const std::string& bytes = GetParam().bytes;
    const std::string what = damageOf([&] { readSafariPlist(bytes); });
    EXPECT_NE(what.find(GetParam().error), std::string::npos) << what;
    if (!bytes.starts_with("bplist00"))
        return;
    for (std::size_t eighth = 0; eighth < 8; ++eighth) {
        const std::size_t at = bytes.size() * eighth / 8;
        EXPECT_EQ(damageOf([&] { readSafariBinaryPlistInParts(bytes, at); }), what)
            << "second part from byte " << at;
    }
}

// Thirty levels, each referring twice to the next: a billion arrays once unfolded.
std::string doublingPlist(int levels)
{
    std::vector<std::vector<std::uint32_t>> objects;
    for (int i = 0; i < levels; ++i)
        objects.push_back(i + 1 < levels
                              ? std::vector<std::uint32_t>{static_cast<std::uint32_t>(i + 1),
                                                           static_cast<std::uint32_t>(i + 1)}
                              : std::vector<std::uint32_t>{});
    return arraysPlist(objects);
}

// Safari-shaped: a folder whose Children hold the folder itself, which a walk of folders would
// enter without end.
std::string folderInItselfPlist()
{
    const std::uint32_t children = kFirstFree, folder = kFirstFree + 1;
    return plistOf(withSafariNames({
        {'d', {kChildren, kType, children, kListType}},
        {'a', {folder}},
        {'d', {kChildren, kType, kTitle, children, kListType, kTitle}},
    }));
}

// Safari-shaped: thirty levels of folders, each holding the next one twice: a billion folders
// to a walk of folders.
std::string doublingFoldersPlist(std::uint32_t levels)
{
    std::vector<PlistObject> objects{{'d', {kChildren, kType, kFirstFree, kListType}}};
    for (std::uint32_t i = 0; i < levels; ++i) {
        const std::uint32_t folder = kFirstFree + 2 * i + 1;
        objects.push_back({'a', {folder, folder}});
        objects.push_back(i + 1 < levels
                              ? PlistObject{'d', {kChildren, kType, folder + 1, kListType}}
                              : PlistObject{'d', {kType, kListType}});
    }
    return plistOf(withSafariNames(objects));
}

// Safari-shaped: one leaf with a long address and title, which a folder holds `references`
// times; with `cycle`, the top's Title is an array that contains itself.
std::string sharedLongTextsPlist(std::uint32_t references, std::size_t length, bool cycle)
{
    enum : std::uint32_t {
        kTopChildren = kFirstFree,
        kFolder,
        kFolderChildren,
        kLeaf,
        kAddressKey,
        kUriKey,
        kAddress,
        kUriTitleKey,
        kUri,
        kLeafTitle,
        kLoop
    };
    return plistOf(withSafariNames({
        {'d', cycle ? std::vector<std::uint32_t>{kChildren, kType, kTitle, kTopChildren, kListType,
                                                 kLoop}
                    : std::vector<std::uint32_t>{kChildren, kType, kTopChildren, kListType}},
        {'a', {kFolder}},
        {'d', {kChildren, kType, kFolderChildren, kListType}},
        {'a', std::vector<std::uint32_t>(references, kLeaf)},
        {'d', {kType, kAddressKey, kUriKey, kLeafType, kAddress, kUri}},
        {'s', {}, "URLString"},
        {'s', {}, "URIDictionary"},
        {'s', {}, "https://same.example/" + std::string(length, 'a')},
        {'s', {}, "title"},
        {'d', {kUriTitleKey, kLeafTitle}},
        {'s', {}, std::string(length, 't')},
        {'a', {kLoop}},
    }));
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, PlistBound,
    testing::Values(
        BoundCase{"BinaryMillionDeep", nestedPlist(1'000'000), "nested more than 200 deep"},
        BoundCase{"XmlMillionDeep", nestedXmlPlist(1'000'000), "nested more than 200 deep"},
        BoundCase{"BinaryDoublingThirtyLevels", doublingPlist(30), "unfold to more than"},
        BoundCase{"BinaryContainsItself", arraysPlist({{1}, {0}}), "contains itself"},
        BoundCase{"BinaryFolderInItself", folderInItselfPlist(), "contains itself"},
        BoundCase{"BinaryFoldersDoublingThirtyLevels", doublingFoldersPlist(30),
                  "unfold to more than"},
        // 40 KB that a reader copying each reference would make 40 MB of.
        BoundCase{"BinarySharedLongTexts", sharedLongTextsPlist(1000, 20'000, false),
                  "unfold to more than"},
        BoundCase{"BinaryReferenceOutOfRange", arraysPlist({{7}}), "does not exist"},
        BoundCase{
            "BinaryCountPastTheEnd",
            arraysPlist({std::vector<std::uint32_t>(15, 1), {}}).replace(10, 4, "\xFF\xFF\xFF\xFF"),
            "more references than"},
        BoundCase{"BinaryTrailerCut", nestedPlist(3).substr(0, 30), "too short"},
        BoundCase{"XmlEntities",
                  "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                  "\"&a;&a;&a;\">]>"
                  "<plist version=\"1.0\"><dict><key "
                  "a=\"&b;\">Title</key><string>&b;</string></dict></plist>",
                  "declares an XML entity (a)"}),
    [](const testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

// Where the depth bound lies, set by the test: one level within it reads, one more is refused.
TEST(SafariPlist, HoldsNestingToTheBoundInBothForms)
{
    const PlistBounds bounds{20, 0};
    EXPECT_NO_THROW(checkBinaryPlist(nestedPlist(20), bounds));
    EXPECT_THROW(checkBinaryPlist(nestedPlist(21), bounds), DamagedBookmarkFile);
    // A shared array counts from every place that refers to it: 1 -> 2 -> ... -> 19 and, from
    // the top, 0 -> 19 again; 19 holds 20 -> 21, which is too deep only below 18.
    std::vector<std::vector<std::uint32_t>> objects(22);
    objects[0] = {19, 1};
    for (std::uint32_t i = 1; i < 21; ++i)
        objects[i] = {i + 1};
    EXPECT_THROW(checkBinaryPlist(arraysPlist(objects), bounds), DamagedBookmarkFile);
    // The same past 255 levels, where what the check knows of an object no longer fits in its
    // word: the top refers to 2 and then to 1, which holds 2 again one level further down.
    auto sharedChain = [](std::uint32_t length) {
        std::vector<std::vector<std::uint32_t>> chain(length);
        chain[0] = {2, 1};
        for (std::uint32_t i = 1; i + 1 < length; ++i)
            chain[i] = {i + 1};
        return arraysPlist(chain);
    };
    EXPECT_NO_THROW(checkBinaryPlist(sharedChain(400), {400, 0}));
    EXPECT_THROW(checkBinaryPlist(sharedChain(401), {400, 0}), DamagedBookmarkFile);
    EXPECT_THROW(havenlist::bookmarks::readSafariXmlPlist(nestedXmlPlist(21), bounds),
                 DamagedBookmarkFile);
    EXPECT_THROW(havenlist::bookmarks::readSafariXmlPlist(nestedXmlPlist(20), bounds),
                 NotBookmarkFile);
}

// The bounds check runs beside the walk of the folders, which keeps to a bound of its own
// meanwhile. A file within the check's bounds reads whole even where the walk's bound is passed
// first: here the top's thousand keys are looked through three times (its type, its file version,
// its Children), which the check counts once.
TEST(SafariPlist, ReadsAFileWithinTheBoundsWhereTheWalkStopsFirst)
{
    const std::uint32_t version = kFirstFree, filler = kFirstFree + 1, children = kFirstFree + 2,
                        leaf = kFirstFree + 3, uri = kFirstFree + 7;
    std::vector<std::uint32_t> keys{version, kChildren}, values{filler, children};
    keys.resize(1002, filler);
    values.resize(1002, filler);
    keys.insert(keys.end(), values.begin(), values.end());
    const std::string bytes = plistOf(withSafariNames({
        {'d', keys},
        {'s', {}, "WebBookmarkFileVersion"},
        {'s', {}, "x"},
        {'a', {leaf}},
        {'d', {kType, leaf + 1, leaf + 3, kLeafType, leaf + 2, uri}},
        {'s', {}, "URLString"},
        {'s', {}, "https://a.example/"},
        {'s', {}, "URIDictionary"},
        {'d', {uri + 1, uri + 2}},
        {'s', {}, "title"},
        {'s', {}, "A"},
    }));
    std::size_t least = 1;
    while (least < 100'000 && damageOf([&] { checkBinaryPlist(bytes, {200, least}); }) != "read")
        ++least;
    const Links expected{{"https://a.example/", "A", ""}};
    EXPECT_EQ(linksOf(havenlist::bookmarks::readSafariBinaryPlist(bytes, {200, least})), expected);
    for (std::size_t at = 0; at < bytes.size(); at += 97)
        EXPECT_EQ(linksOf(readSafariBinaryPlistInParts(bytes, at, {200, least})), expected) << at;
    EXPECT_NE(damageOf([&] {
                  readSafariPlist(bytes, {200, least - 1});
              }).find("unfold to more than"),
              std::string::npos);
}

// The check runs beside the walk: what the walk reads meanwhile is held to what the check allows,
// so a small file the check refuses costs little memory, whatever it refers to again and again.
TEST(SafariPlist, RefusesSharedLongTextsWithoutTheMemoryTheyWouldTake)
{
    // 400 KB, which copied for each reference would take 400 MB.
    const std::string bytes = sharedLongTextsPlist(1000, 200'000, true);
    EXPECT_EXIT(
        {
            std::string what;
            const long long growth = havenlist::test::peakMemoryGrowth(
                [&] { what = damageOf([&] { readSafariPlist(bytes); }); });
            std::_Exit(growth < 0                                              ? 3
                       : what.find("unfold to more than") == std::string::npos ? 4
                       : growth > (64 << 20)                                   ? 5
                                                                               : 0);
        },
        testing::ExitedWithCode(0), "");
}

// A dictionary of 120,000 keys, each a UTF-16 string whose units run over the keys after it to
// the end of them all: 2 MB whose keys would take 43 GB of text to convert one by one. A key
// longer than any name is no name, whatever it reads, so each costs no more than its head.
TEST(SafariPlist, ReadsKeysLongerThanEveryNameWithoutConvertingThem)
{
    constexpr std::uint32_t keys = 120'000, one = kFirstFree + 2;
    std::vector<PlistObject> objects{{'d', {kChildren, kType, kFirstFree, kListType}},
                                     {'a', {kFirstFree + 1}},
                                     {'d', {}},
                                     {'s', {}, "x"}};
    for (std::uint32_t i = 0; i < keys; ++i) {
        const std::uint32_t units = 3 * (keys - 1 - i);
        std::string head = "\x6F\x12";
        for (int shift = 24; shift >= 0; shift -= 8)
            head += static_cast<char>(units >> shift);
        objects[2].refs.push_back(one + 1 + i);
        objects.push_back({'r', {}, head});
    }
    objects[2].refs.insert(objects[2].refs.end(), keys, one);
    const std::string bytes = plistOf(withSafariNames(objects));
    // Held to ten seconds of processor time; converting the keys took about a minute.
    auto refusedInTime = [&] {
        const rlimit seconds{10, 10};
        if (::setrlimit(RLIMIT_CPU, &seconds) != 0)
            std::_Exit(3);
        const std::string what = damageOf([&] { readSafariPlist(bytes); });
        std::_Exit(what.find("texts unfold to more than") != std::string::npos ? 0 : 4);
    };
    EXPECT_EXIT(refusedInTime(), testing::ExitedWithCode(0), "");
}

// Safari's writer keeps one copy of equal texts, so a thousand bookmarks of one long address
// refer to one string: well within the bound on texts, which counts it a thousand times.
TEST(SafariPlist, ReadsAThousandBookmarksThatShareOneLongAddress)
{
    constexpr std::uint32_t count = 1000, children = kFirstFree + 2, addressKey = kFirstFree + 3,
                            uriKey = addressKey + 1, titleKey = addressKey + 2,
                            address = addressKey + 3, first = addressKey + 4;
    const std::string longAddress = "https://long.example/?" + std::string(4096, 'q');
    std::vector<PlistObject> objects{{'d', {kChildren, kType, kFirstFree, kListType}},
                                     {'a', {kFirstFree + 1}},
                                     {'d', {kChildren, kType, children, kListType}},
                                     {'a', {}},
                                     {'s', {}, "URLString"},
                                     {'s', {}, "URIDictionary"},
                                     {'s', {}, "title"},
                                     {'s', {}, longAddress}};
    Links expected;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t leaf = first + 3 * i;
        objects[3].refs.push_back(leaf);
        objects.push_back({'d', {kType, addressKey, uriKey, kLeafType, address, leaf + 1}});
        objects.push_back({'d', {titleKey, leaf + 2}});
        objects.push_back({'s', {}, "Page " + std::to_string(i)});
        expected.push_back({longAddress, "Page " + std::to_string(i), ""});
    }
    EXPECT_EQ(linksOf(readSafariPlist(plistOf(withSafariNames(objects)))), expected);
}

// Where foldersPlist puts a string that claims more text than the file holds: none, the address
// of link `index`, the type of folder `index` (a string of its own), or an extra key of link
// `index`.
struct Damage {
    enum Kind { None, Address, FolderType, Key } kind = None;
    int index = 0;
};

// A Safari-shaped file of folders `depth` deep, laid out as Safari's writer lays one out (each
// node's objects after it): links, links without an address, folders with and without a title,
// empty ones, and items that are no node; damaged as `damage` says.
std::string foldersPlist(int depth, int fan, Damage damage = {})
{
    const std::string tooLong("\x5F\x12\x7F\xFF\xFF\xFF", 6);
    std::vector<PlistObject> objects{
        {'d', {}}, {'s', {}, "URLString"}, {'s', {}, "URIDictionary"}, {'s', {}, "title"}};
    // Object numbers as withSafariNames leaves them: its five names come after the top.
    auto numberOf = [](std::size_t at) { return static_cast<std::uint32_t>(at == 0 ? 0 : at + 5); };
    const std::uint32_t urlKey = numberOf(1), uriKey = numberOf(2), uriTitleKey = numberOf(3);
    auto add = [&](PlistObject o) {
        objects.push_back(std::move(o));
        return numberOf(objects.size() - 1);
    };
    int nodes = 0, links = 0;
    auto leaf = [&](bool withAddress) {
        const std::size_t at = objects.size();
        objects.push_back({'d', {}});
        const int n = links++;
        const bool damaged = damage.index == n;
        std::uint32_t address = 0;
        if (damaged && damage.kind == Damage::Address)
            address = add({'r', {}, tooLong});
        else if (withAddress)
            address = add({'s', {}, "https://site" + std::to_string(n) + ".example/"});
        const std::uint32_t uri = add({'d', {uriTitleKey, numberOf(objects.size() + 1)}});
        add({'s', {}, "Page " + std::to_string(n)});
        std::vector<std::uint32_t> keys{kType, uriKey}, values{kLeafType, uri};
        if (withAddress) {
            keys.push_back(urlKey);
            values.push_back(address);
        }
        if (damaged && damage.kind == Damage::Key) {
            keys.push_back(add({'r', {}, tooLong}));
            values.push_back(uri);
        }
        keys.insert(keys.end(), values.begin(), values.end());
        objects[at].refs = keys;
        return numberOf(at);
    };
    int folders = 0;
    std::function<std::uint32_t(int)> folder = [&](int level) {
        const std::size_t at = objects.size();
        objects.push_back({'d', {}});
        const std::uint32_t type = damage.kind == Damage::FolderType && damage.index == folders++
                                       ? add({'r', {}, tooLong})
                                       : kListType;
        const std::uint32_t children = add({'a', {}});
        const std::uint32_t title =
            add({'s', {}, nodes % 5 == 4 ? "" : "Folder " + std::to_string(nodes)});
        std::vector<std::uint32_t> items;
        for (int i = 0; i < fan; ++i) {
            const int kind = nodes++ % 9;
            if (level > 0 && (kind == 1 || kind == 5))
                items.push_back(folder(level - 1));
            else if (kind == 3)
                items.push_back(leaf(false));
            else if (kind == 7)
                items.push_back(title); // a string among the nodes
            else if (kind == 8 && level == 0)
                break; // a folder cut short: an empty one, now and then
            else
                items.push_back(leaf(true));
        }
        objects[children - 5].refs = items;
        objects[at].refs = {kChildren, kTitle, kType, children, title, type};
        return numberOf(at);
    };
    const std::uint32_t children = add({'a', {}});
    std::vector<std::uint32_t> top;
    for (int i = 0; i < fan; ++i)
        top.push_back(folder(depth - 1));
    objects[children - 5].refs = top;
    objects[0].refs = {kChildren, kType, children, kListType};
    return plistOf(withSafariNames(objects));
}

// Where plistOf put each object.
std::vector<std::size_t> objectOffsets(const std::string& bytes)
{
    auto be32 = [&bytes](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i)
            v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    const std::uint32_t count = be32(bytes.size() - 20), table = be32(bytes.size() - 4);
    std::vector<std::size_t> offsets;
    for (std::uint32_t i = 0; i < count; ++i)
        offsets.push_back(be32(table + 4 * i));
    return offsets;
}

// What a reading gives, or the damage it meets.
std::string readingOf(const std::string& bytes, std::size_t at)
{
    std::ostringstream out;
    const std::string what = damageOf([&] {
        const BookmarkList list = readSafariBinaryPlistInParts(bytes, at);
        for (const auto& link : linksOf(list))
            out << link << '\n';
        out << list.withoutAddress << " without an address\n";
    });
    return what == "read" ? out.str() : what;
}

// A large file is walked in two parts at once, the second from a place about halfway. Wherever
// that place is, the file reads as in one part: the same links in the same folders, the same
// count of bookmarks without an address, and the same damage where the walk meets some, in a
// text it reads or in a key or type it only compares with the names.
TEST(SafariPlist, ReadsTheSameInTwoPartsWhereverTheSecondStarts)
{
    for (const Damage damage : {Damage{}, Damage{Damage::Address, 1}, Damage{Damage::Address, 200},
                                Damage{Damage::FolderType, 5}, Damage{Damage::Key, 150}}) {
        const std::string bytes = foldersPlist(4, 6, damage);
        const std::string whole = readingOf(bytes, SIZE_MAX);
        ASSERT_NE(whole.find(damage.kind == Damage::None ? "without an address" : "does not fit"),
                  std::string::npos)
            << whole;
        if (damage.kind == Damage::None) {
            ASSERT_GT(std::count(whole.begin(), whole.end(), '\n'), 100) << whole;
        }
        // Only where objects start makes a difference; and past them all.
        for (const std::size_t at : objectOffsets(bytes))
            ASSERT_EQ(readingOf(bytes, at), whole) << "second part from byte " << at;
        ASSERT_EQ(readingOf(bytes, bytes.size()), whole);
    }
}

// Where no thread can be had, the check runs before the walk, which is walked in one part.
TEST(SafariPlist, ReadsWhereNoThreadCanStart)
{
    const auto links = generatedLinks(2'000);
    const std::string binary = safariPlistBinary(links, 100);
    const Links expected = expectedInFolders(links, 100, "Favorites");
    EXPECT_EXIT(havenlist::test::exitAfterReadingWithoutThreads([&] {
                    return linksOf(readSafariPlist(binary)) == expected &&
                           linksOf(readSafariBinaryPlistInParts(binary, binary.size() / 2)) ==
                               expected;
                }),
                testing::ExitedWithCode(0), "");
    EXPECT_EXIT(havenlist::test::exitAfterReadingWithoutThreads([] {
                    return damageOf([] {
                               readSafariPlist(folderInItselfPlist());
                           }).find("contains itself") != std::string::npos;
                }),
                testing::ExitedWithCode(0), "");
}

TEST(SafariPlist, RefusesOtherPropertyListsAndDamagedOnes)
{
    EXPECT_THROW(readSafariPlist(
                     "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleName</key>"
                     "<string>App</string></dict></plist>"),
                 NotBookmarkFile);
    EXPECT_THROW(readSafariPlist(arraysPlist({{}})), NotBookmarkFile);
    std::string cut = fixture("safari_bookmarks.plist");
    cut.resize(cut.size() / 2);
    EXPECT_THROW(readSafariPlist(cut), DamagedBookmarkFile);
    const std::string binary = safariPlistBinary(generatedLinks(100), 10);
    EXPECT_THROW(readSafariPlist(binary.substr(0, binary.size() / 2)), DamagedBookmarkFile);
}

} // namespace
