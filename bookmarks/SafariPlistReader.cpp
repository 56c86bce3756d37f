#include "bookmarks/SafariPlistReader.h"

#include "bookmarks/BinaryPlistLayout.h"
#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/SourceInput.h"
#include "collection/MemoryAdvice.h"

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
        : layout_(bytes), names_(vectorOnHugePages<std::uint8_t>(
                              static_cast<std::size_t>(layout_.count()), kNotLooked))
    {
    }

    std::size_t size() const { return layout_.size(); }
    std::size_t tableAt() const { return layout_.tableAt(); }
    std::size_t offsetOf(std::uint64_t object) const { return layout_.offsetOf(object); }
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
        // Where each name goes in `found`, by nameOf's number: 1 + its place, 0 for none.
        std::array<std::uint8_t, 1 + kNameCount> place{};
        for (std::size_t k = N; k-- > 0;)
            place[1 + names[k]] = static_cast<std::uint8_t>(1 + k);
        const std::uint64_t keys = refs.count / 2;
        keysRead_ += keys;
        for (std::uint64_t i = 0; i < keys; ++i) {
            const std::uint8_t key = nameOf(layout_.ref(refs, i));
            if (key == kNoName || place[key] == 0)
                continue;
            std::uint64_t& value = found[place[key] - 1];
            if (value == kNone)
                value = layout_.ref(refs, keys + i);
        }
        return found;
    }
    std::uint64_t field(std::uint64_t dict, Name name) const { return fields<1>(dict, {name})[0]; }
    // A string's text as a cell holds it, valid UTF-8, empty for anything else: a UTF-16 text
    // is, once converted into `converted`; an ASCII one may hold any byte (utf8Cell, in
    // `repaired` when it must).
    std::string_view cellText(std::uint64_t object, std::string& converted,
                              std::string& repaired) const
    {
        if (object == kNone)
            return {};
        const std::string_view t = layout_.text(object, converted);
        return !t.empty() && t.data() == converted.data() ? t : utf8Cell(t, repaired);
    }
    // The keys of every dictionary asked for its fields so far.
    std::uint64_t keysRead() const { return keysRead_; }

private:
    std::uint8_t nameOf(std::uint64_t object) const
    {
        std::uint8_t& name = names_[object];
        if (name == kNotLooked) {
            // Noted only once the text is read: a damaged one throws, and must throw again
            // wherever it is asked for.
            std::uint8_t found = kNoName;
            // The names are ASCII: a text of more units than the longest is none of them, and
            // is not converted (a node of a million long keys costs no more than its size).
            if (layout_.textLength(object) <= kLongestName) {
                std::string room;
                const std::string_view text = layout_.text(object, room);
                for (std::size_t k = 0; k < kNames.size(); ++k)
                    if (text == kNames[k]) {
                        found = static_cast<std::uint8_t>(1 + k);
                        break;
                    }
            }
            name = found;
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
// is of a refused file; one that is not is walked again once the check has passed. Each part of
// a walk in two parts is held to them on its own: twice the work at most.
struct WalkLimits {
    std::size_t maxDepth;
    std::uint64_t maxWork; // nodes and keys
    std::uint64_t maxText; // bytes of the texts read
};
// Thrown by a walk that passes its limits, or that is told to stop (the check has refused the
// file, or the part of the walk before it has failed).
struct WalkStopped {};

// A place in the walk: the Children arrays open from the top down, each with the item the walk
// reads next in it and the folder its links go in.
struct Level {
    BinaryPlistLayout::Refs items;
    std::uint64_t next;
    std::size_t folder;
};
using WalkPlace = std::vector<Level>;

bool samePlace(const WalkPlace& a, const WalkPlace& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const Level& x, const Level& y) {
               return x.items.at == y.items.at && x.next == y.next;
           });
}

// What the walk asks every node for: its type, a link's URIDictionary and URLString, a folder's
// Title and Children.
constexpr std::array<Name, 5> kNodeFields = {kTypeName, kUriDictionaryName, kAddressName,
                                             kTitleName, kChildrenName};

// Folder by folder from `stack` (the top's Children for a whole walk) to the end, or to the place
// `end`; the links go to `collector`, and `stack` is left where the walk stopped. Whether it
// stopped at `end`.
bool walk(const BinaryTree& tree, const WalkLimits* limits, const std::atomic<bool>& stop,
          WalkPlace& stack, BookmarkCollector& collector, const WalkPlace* end)
{
    std::string address, title, addressRoom, titleRoom;
    // The walk's work in the check's terms: nodes and keys, and the bytes of texts read.
    std::uint64_t nodes = 0, textRead = 0;
    while (!stack.empty()) {
        if (stop.load(std::memory_order_relaxed) ||
            (limits && (stack.size() > limits->maxDepth ||
                        ++nodes + tree.keysRead() > limits->maxWork || textRead > limits->maxText)))
            throw WalkStopped();
        Level& level = stack.back();
        if (level.next >= level.items.count) {
            stack.pop_back();
            continue;
        }
        if (end && stack.size() == end->size() && level.next == end->back().next &&
            samePlace(stack, *end))
            return true;
        const BinaryPlistLayout::Refs node = tree.items(tree.item(level.items, level.next++));
        if (node.type != 0xD)
            continue;
        const std::size_t folder = level.folder;
        const auto [typeField, uri, addressField, titleField, children] =
            tree.fields(node, kNodeFields);
        if (tree.is(typeField, kLeafName)) {
            const BinaryPlistLayout::Refs uriRefs =
                uri != kNone ? tree.items(uri) : BinaryPlistLayout::Refs();
            const std::string_view uriTitle =
                uriRefs.type == 0xD
                    ? tree.cellText(tree.fields(uriRefs, std::array{kUriTitleName})[0], titleRoom,
                                    title)
                    : std::string_view();
            const std::string_view addressText = tree.cellText(addressField, addressRoom, address);
            textRead += addressText.size() + uriTitle.size();
            collector.addIn(folder, addressText, uriTitle);
        } else if (tree.is(typeField, kListName)) {
            const std::string_view folderTitle = tree.cellText(titleField, titleRoom, title);
            textRead += folderTitle.size();
            const std::size_t made = collector.folderIn(folder, safari::folderName(folderTitle));
            if (tree.isArray(children))
                stack.push_back({tree.items(children), 0, made});
        }
    }
    return false;
}

// The place where the walk reaches the object that lies at `at` in the file, or the folder that
// holds it: down from the top's Children, at each level the last item that lies at or before
// `at`. Safari's writer lays a folder's objects out after it, in the walk's order, so that the
// objects before `at` are about the walk's work before that place; a file laid out otherwise is
// read the same, in parts of other sizes. Empty when the file gives no such place; else `from`
// is where the object the second part starts with lies.
WalkPlace placeNear(const BinaryTree& tree, BinaryPlistLayout::Refs children, std::size_t at,
                    std::size_t maxDepth, std::size_t& from)
{
    WalkPlace place;
    try {
        while (children.count > 0 && place.size() < maxDepth) {
            // The last item from `at` back, by halves over their places in the file.
            std::uint64_t low = 0, high = children.count; // it lies in [low, high)
            while (high - low > 1) {
                const std::uint64_t middle = low + (high - low) / 2;
                if (tree.offsetOf(tree.item(children, middle)) <= at)
                    low = middle;
                else
                    high = middle;
            }
            place.push_back({children, low, 0});
            // Down into that item when the walk enters it and more of its objects than its own
            // lie before `at`.
            const std::uint64_t item = tree.item(children, low);
            if (!tree.isDict(item) || tree.offsetOf(item) >= at)
                break;
            const auto fields = tree.fields(item, kNodeFields);
            if (!tree.is(fields[0], kListName) || !tree.isArray(fields[4]))
                break;
            place.back().next = low + 1;
            children = tree.items(fields[4]);
        }
        // A place the walk only passes through (a last item descended into) is no place to
        // stop.
        if (place.empty() || place.back().next >= place.back().items.count)
            return {};
        from = tree.offsetOf(tree.item(place.back().items, place.back().next));
    } catch (const DamagedBookmarkFile&) {
        return {}; // the walk meets it, in its order
    }
    return place;
}

// Files from this size on are walked in two parts, the second in a thread of its own.
constexpr std::size_t kTwoPartsFrom = 1 << 20;

// The whole walk from the top, in two parts when `at` gives a place for the second to start.
// `stop` tells it to stop (WalkStopped); it also stops the second part when the first fails.
BookmarkList readTree(std::string_view bytes, const WalkLimits* limits, std::atomic<bool>& stop,
                      std::size_t at)
{
    const BinaryTree tree(bytes);
    const std::uint64_t top = tree.top();
    if (!tree.isDict(top) || (!tree.is(tree.field(top, kTypeName), kListName) &&
                              tree.field(top, kFileVersionName) == kNone))
        throw NotBookmarkFile();
    BookmarkList list;
    // Half a binary property list of bookmarks is their addresses and titles.
    list.reserveText(tree.size() / 2);
    BookmarkCollector collector(list);
    WalkPlace stack;
    if (const std::uint64_t children = tree.field(top, kChildrenName); tree.isArray(children))
        stack.push_back({tree.items(children), 0, 0});
    std::size_t secondFrom = 0;
    const WalkPlace second = !stack.empty() && at < tree.tableAt()
                                 ? placeNear(tree, stack.front().items, at,
                                             limits ? limits->maxDepth : SIZE_MAX, secondFrom)
                                 : WalkPlace();
    std::future<BookmarkList> secondPart;
    if (!second.empty()) {
        try {
            // Room for its texts as the objects from its start hold them, and a sixteenth more
            // for the texts a writer lays before the node they belong to: where texts are most
            // of a file, a guess by the file's size would have its store grow and copy itself.
            const std::size_t room = (tree.tableAt() - secondFrom) / 16 * 17;
            secondPart = std::async(std::launch::async, [bytes, &second, limits, &stop, room] {
                // Its own list, where the folders open at its start stand in for the first
                // part's: its top level for the top level, folder k for the one k levels down.
                BookmarkList part;
                part.reserveText(room);
                WalkPlace from = second;
                for (std::size_t k = 1; k < from.size(); ++k) {
                    part.folders.push_back({k - 1, std::string()});
                    from[k].folder = k;
                }
                BookmarkCollector partCollector(part);
                walk(BinaryTree(bytes), limits, stop, from, partCollector, nullptr);
                return part;
            });
        } catch (const std::system_error&) { // no thread to be had: one part
        }
    }
    if (!secondPart.valid()) {
        walk(tree, limits, stop, stack, collector, nullptr);
        return list;
    }
    bool metSecond = false;
    try {
        metSecond = walk(tree, limits, stop, stack, collector, &second);
    } catch (...) {
        // What the second part meets lies after this: no part of this file's reading.
        stop = true;
        secondPart.wait();
        throw;
    }
    if (!metSecond) { // the first part read to the end
        stop = true;
        secondPart.wait();
        return list;
    }
    BookmarkList part = secondPart.get();
    std::vector<std::size_t> where(part.folders.size(), 0);
    std::vector<bool> placed(part.folders.size(), false);
    for (std::size_t k = 1; k < second.size(); ++k) {
        where[k] = stack[k].folder;
        placed[k] = true;
    }
    appendPart(list, std::move(part), where, placed);
    return list;
}

// The check and the walk at once, the walk kept to WalkLimits meanwhile; the check's refusal
// comes first, as it would were the check done before the walk.
BookmarkList checkAndReadTree(std::string_view bytes, const PlistBounds& bounds, std::size_t at)
{
    std::atomic<bool> stop = false; // the check has refused the file
    std::future<void> checked;
    try {
        checked = std::async(std::launch::async, [&] {
            try {
                checkBinaryPlist(bytes, bounds);
            } catch (...) {
                stop = true;
                throw;
            }
        });
    } catch (const std::system_error&) { // no thread to be had: one after the other
        checkBinaryPlist(bytes, bounds);
        return readTree(bytes, nullptr, stop, at);
    }
    const WalkLimits limits{bounds.maxDepth, unfoldedBound(bytes, bounds),
                            unfoldedTextBound(bytes, bounds)};
    BookmarkList list;
    std::exception_ptr failed;
    bool stopped = false;
    try {
        list = readTree(bytes, &limits, stop, at);
    } catch (const WalkStopped&) {
        stopped = true;
    } catch (...) {
        failed = std::current_exception();
    }
    checked.get();
    if (failed)
        std::rethrow_exception(failed);
    if (stopped) {
        stop = false;
        return readTree(bytes, nullptr, stop, at);
    }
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
    return checkAndReadTree(bytes, bounds,
                            bytes.size() >= kTwoPartsFrom ? BinaryPlistLayout(bytes).tableAt() / 2
                                                          : SIZE_MAX);
}

BookmarkList readSafariBinaryPlistInParts(std::string_view bytes, std::size_t at,
                                          const PlistBounds& bounds)
{
    if (bytes.substr(0, kBinaryMagic.size()) != kBinaryMagic)
        throw NotBookmarkFile();
    return checkAndReadTree(bytes, bounds, at);
}

} // namespace havenlist::bookmarks
