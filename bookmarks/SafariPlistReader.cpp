#include "bookmarks/SafariPlistReader.h"

#include "bookmarks/BinaryPlistLayout.h"
#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/SourceInput.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <future>
#include <memory>
#include <system_error>
#include <vector>

namespace havenlist::bookmarks {
namespace {

constexpr std::string_view kBinaryMagic = "bplist00";
constexpr std::uint64_t kNone = UINT64_MAX;

// The texts a node's keys and its type are compared with. Safari's writer shares each key and
// type text between all the nodes, so each such object is compared once (BinaryTree::nameOf).
enum Name : std::uint8_t {
    kTypeName,
    kUriDictionaryName,
    kAddressName,
    kTitleName,
    kChildrenName,
    kUriTitleName,
    kFileVersionName,
    kLeafName,
    kListName,
    kNameCount
};
constexpr std::array<std::string_view, kNameCount> kNames = {
    safari::kType,     safari::kUriDictionary, safari::kAddress, safari::kTitle, safari::kChildren,
    safari::kUriTitle, safari::kFileVersion,   safari::kLeaf,    safari::kList};
constexpr std::uint8_t kNotLooked = 0, kNoName = 0xFF; // else 1 + the Name
constexpr std::size_t kLongestName =
    std::max({safari::kType.size(), safari::kUriDictionary.size(), safari::kAddress.size(),
              safari::kTitle.size(), safari::kChildren.size(), safari::kUriTitle.size(),
              safari::kFileVersion.size(), safari::kLeaf.size(), safari::kList.size()});

// The objects of a binary property list, read where they lie: nothing is built but the links.
class BinaryTree {
public:
    explicit BinaryTree(std::string_view bytes)
        : layout_(bytes), names_(static_cast<std::size_t>(layout_.count()), kNotLooked)
    {
    }

    std::size_t size() const { return layout_.size(); }
    std::uint64_t top() const { return layout_.top(); }
    bool isDict(std::uint64_t object) const
    {
        return object != kNone && layout_.isDictionary(object);
    }
    bool isArray(std::uint64_t object) const { return object != kNone && layout_.isArray(object); }
    // An array's items, a dictionary's keys and values (see BinaryPlistLayout::refsOf).
    BinaryPlistLayout::Refs items(std::uint64_t array) const { return layout_.refsOf(array); }
    std::uint64_t item(const BinaryPlistLayout::Refs& items, std::uint64_t i) const
    {
        return layout_.ref(items, i);
    }
    // Whether the object is a string that reads `name`.
    bool is(std::uint64_t object, Name name) const
    {
        return object != kNone && nameOf(object) == 1 + name;
    }
    // The values of a dictionary's first keys that read `names`, kNone for those it lacks; in one
    // pass over its keys, as every node asks for several.
    template <std::size_t N>
    std::array<std::uint64_t, N> fields(std::uint64_t dict, const std::array<Name, N>& names) const
    {
        return fields(layout_.refsOf(dict), names);
    }
    // The same of a dictionary's references (refsOf).
    template <std::size_t N>
    std::array<std::uint64_t, N> fields(const BinaryPlistLayout::Refs& refs,
                                        const std::array<Name, N>& names) const
    {
        std::array<std::uint64_t, N> found;
        found.fill(kNone);
        const std::uint64_t keys = refs.count / 2;
        keysRead_ += keys;
        for (std::uint64_t i = 0; i < keys; ++i) {
            const std::uint8_t key = nameOf(layout_.ref(refs, i));
            for (std::size_t k = 0; k < N; ++k)
                if (found[k] == kNone && key == 1 + names[k])
                    found[k] = layout_.ref(refs, keys + i);
        }
        return found;
    }
    std::uint64_t field(std::uint64_t dict, Name name) const { return fields<1>(dict, {name})[0]; }
    // A string's UTF-8 text (in `room` when converted), empty for anything else.
    std::string_view text(std::uint64_t object, std::string& room) const
    {
        return object == kNone ? std::string_view() : layout_.text(object, room);
    }
    // The keys of every dictionary asked for its fields so far.
    std::uint64_t keysRead() const { return keysRead_; }

private:
    std::uint8_t nameOf(std::uint64_t object) const
    {
        std::uint8_t& name = names_[object];
        if (name == kNotLooked) {
            name = kNoName;
            // The names are ASCII: a text of more units than the longest is none of them, and
            // is not converted (a node of a million long keys costs no more than its size).
            if (layout_.textLength(object) > kLongestName)
                return name;
            std::string room;
            const std::string_view text = layout_.text(object, room);
            for (std::size_t k = 0; k < kNames.size(); ++k)
                if (text == kNames[k]) {
                    name = static_cast<std::uint8_t>(1 + k);
                    break;
                }
        }
        return name;
    }

    BinaryPlistLayout layout_;
    mutable std::vector<std::uint8_t> names_;
    mutable std::uint64_t keysRead_ = 0;
};

// What keeps a walk of a file not yet checked to a bounded amount of work and memory. The check
// refuses nearly every file that would take the walk past these (a folder is two levels of
// nesting; each node, key and text read counts as the check counts it, but the top's keys are
// read up to three times and a UTF-16 text is longer once converted), so a walk stopped by them
// is of a refused file; one that is not is walked again once the check has passed.
struct WalkLimits {
    std::size_t maxDepth;
    std::uint64_t maxWork;            // nodes and keys
    std::uint64_t maxText;            // bytes of the texts read
    const std::atomic<bool>& refused; // the check has refused the file: no need to go on
};
struct WalkStopped {};

// Folder by folder from the top, with a stack of open Children arrays.
BookmarkList readTree(const BinaryTree& tree, const WalkLimits* limits)
{
    std::string address, title;
    const std::uint64_t top = tree.top();
    if (!tree.isDict(top) || (!tree.is(tree.field(top, kTypeName), kListName) &&
                              tree.field(top, kFileVersionName) == kNone))
        throw NotBookmarkFile();
    BookmarkList list;
    // Half a binary property list of bookmarks is their addresses and titles.
    list.reserveText(tree.size() / 2);
    BookmarkCollector collector(list);
    struct Level {
        BinaryPlistLayout::Refs items;
        std::uint64_t next;
        std::size_t folder;
    };
    std::vector<Level> stack;
    if (const std::uint64_t children = tree.field(top, kChildrenName); tree.isArray(children))
        stack.push_back({tree.items(children), 0, 0});
    std::string addressRoom, titleRoom;
    const std::array<Name, 5> names = {kTypeName, kUriDictionaryName, kAddressName, kTitleName,
                                       kChildrenName};
    // The walk's work in the check's terms: nodes and keys, and the bytes of texts read.
    std::uint64_t nodes = 0, textRead = 0;
    while (!stack.empty()) {
        if (limits &&
            (stack.size() > limits->maxDepth || ++nodes + tree.keysRead() > limits->maxWork ||
             textRead > limits->maxText || limits->refused.load(std::memory_order_relaxed)))
            throw WalkStopped();
        Level& level = stack.back();
        if (level.next >= level.items.count) {
            stack.pop_back();
            continue;
        }
        const BinaryPlistLayout::Refs node = tree.items(tree.item(level.items, level.next++));
        if (node.type != 0xD)
            continue;
        const std::size_t folder = level.folder;
        const auto [typeField, uri, addressField, titleField, children] = tree.fields(node, names);
        if (tree.is(typeField, kLeafName)) {
            const BinaryPlistLayout::Refs uriRefs =
                uri != kNone ? tree.items(uri) : BinaryPlistLayout::Refs();
            const std::string_view uriTitle =
                uriRefs.type == 0xD
                    ? tree.text(tree.fields(uriRefs, std::array{kUriTitleName})[0], titleRoom)
                    : std::string_view();
            const std::string_view addressText = tree.text(addressField, addressRoom);
            textRead += addressText.size() + uriTitle.size();
            collector.addIn(folder, utf8Cell(addressText, address), utf8Cell(uriTitle, title));
        } else if (tree.is(typeField, kListName)) {
            const std::string_view folderTitle = tree.text(titleField, titleRoom);
            textRead += folderTitle.size();
            const std::size_t made =
                collector.folderIn(folder, safari::folderName(utf8Cell(folderTitle, title)));
            if (tree.isArray(children))
                stack.push_back({tree.items(children), 0, made});
        }
    }
    return list;
}

// The check and the walk at once, the walk kept to WalkLimits meanwhile; the check's refusal
// comes first, as it would were the check done before the walk.
BookmarkList checkAndReadTree(std::string_view bytes, const PlistBounds& bounds)
{
    std::atomic<bool> refused = false;
    std::future<void> checked;
    try {
        checked = std::async(std::launch::async, [&] {
            try {
                checkBinaryPlist(bytes, bounds);
            } catch (...) {
                refused = true;
                throw;
            }
        });
    } catch (const std::system_error&) { // no thread to be had: one after the other
        checkBinaryPlist(bytes, bounds);
        return readTree(BinaryTree(bytes), nullptr);
    }
    const WalkLimits limits{bounds.maxDepth, unfoldedBound(bytes, bounds),
                            unfoldedTextBound(bytes, bounds), refused};
    BookmarkList list;
    std::exception_ptr failed;
    bool stopped = false;
    try {
        list = readTree(BinaryTree(bytes), &limits);
    } catch (const WalkStopped&) {
        stopped = true;
    } catch (...) {
        failed = std::current_exception();
    }
    checked.get();
    if (failed)
        std::rethrow_exception(failed);
    if (stopped)
        return readTree(BinaryTree(bytes), nullptr);
    return list;
}

} // namespace

std::string safari::folderName(std::string_view title)
{
    if (title == "BookmarksBar")
        return "Favorites";
    if (title == "BookmarksMenu")
        return "Bookmarks Menu";
    if (title == "com.apple.ReadingList")
        return "Reading List";
    return std::string(title);
}

BookmarkList readSafariPlist(std::string_view bytes, const PlistBounds& bounds)
{
    if (bytes.substr(0, kBinaryMagic.size()) == kBinaryMagic)
        return readSafariBinaryPlist(bytes, bounds);
    return readSafariXmlPlist(bytes, bounds);
}

BookmarkList readSafariBinaryPlist(std::string_view bytes, const PlistBounds& bounds)
{
    if (bytes.substr(0, kBinaryMagic.size()) != kBinaryMagic)
        throw NotBookmarkFile();
    // The check holds the file to its bounds (no object contains itself, nothing nests too
    // deep), so the walk ends.
    return checkAndReadTree(bytes, bounds);
}

} // namespace havenlist::bookmarks
