#include "bookmarks/SafariPlistReader.h"

#include "bookmarks/BinaryPlistLayout.h"
#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/SourceInput.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace havenlist::bookmarks {
namespace {

constexpr std::string_view kBinaryMagic = "bplist00";
constexpr std::uint64_t kNone = UINT64_MAX;

// The objects of a binary property list, read where they lie: nothing is built but the links.
class BinaryTree {
public:
    explicit BinaryTree(std::string_view bytes) : layout_(bytes) {}

    std::uint64_t top() const { return layout_.top(); }
    bool isDict(std::uint64_t object) const
    {
        return object != kNone && layout_.isDictionary(object);
    }
    bool isArray(std::uint64_t object) const { return object != kNone && layout_.isArray(object); }
    BinaryPlistLayout::Refs items(std::uint64_t array) const { return layout_.refsOf(array); }
    std::uint64_t item(const BinaryPlistLayout::Refs& items, std::uint64_t i) const
    {
        return layout_.ref(items, i);
    }
    // The values of a dictionary's first keys that read `names`, kNone for those it lacks; in one
    // pass over its keys, as every node asks for several.
    template <std::size_t N>
    std::array<std::uint64_t, N> fields(std::uint64_t dict,
                                        const std::array<std::string_view, N>& names) const
    {
        std::array<std::uint64_t, N> found;
        found.fill(kNone);
        const BinaryPlistLayout::Refs refs = layout_.refsOf(dict);
        const std::uint64_t keys = refs.count / 2;
        std::string room;
        for (std::uint64_t i = 0; i < keys; ++i) {
            const std::string_view key = layout_.text(layout_.ref(refs, i), room);
            for (std::size_t k = 0; k < N; ++k)
                if (found[k] == kNone && key == names[k])
                    found[k] = layout_.ref(refs, keys + i);
        }
        return found;
    }
    std::uint64_t field(std::uint64_t dict, std::string_view name) const
    {
        return fields<1>(dict, {name})[0];
    }
    // A string's UTF-8 text (in `room` when converted), empty for anything else.
    std::string_view text(std::uint64_t object, std::string& room) const
    {
        return object == kNone ? std::string_view() : layout_.text(object, room);
    }

private:
    BinaryPlistLayout layout_;
};

// Folder by folder from the top, with a stack of open Children arrays.
BookmarkList readTree(const BinaryTree& tree)
{
    std::string room, address, title;
    const std::uint64_t top = tree.top();
    if (!tree.isDict(top) || (tree.text(tree.field(top, safari::kType), room) != safari::kList &&
                              tree.field(top, safari::kFileVersion) == kNone))
        throw NotBookmarkFile();
    BookmarkList list;
    BookmarkCollector collector(list);
    struct Level {
        BinaryPlistLayout::Refs items;
        std::uint64_t next;
        std::size_t folder;
    };
    std::vector<Level> stack;
    if (const std::uint64_t children = tree.field(top, safari::kChildren); tree.isArray(children))
        stack.push_back({tree.items(children), 0, 0});
    std::string typeRoom, addressRoom, titleRoom;
    const std::array<std::string_view, 5> names = {
        safari::kType, safari::kUriDictionary, safari::kAddress, safari::kTitle, safari::kChildren};
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next >= level.items.count) {
            stack.pop_back();
            continue;
        }
        const std::uint64_t node = tree.item(level.items, level.next++);
        if (!tree.isDict(node))
            continue;
        const std::size_t folder = level.folder;
        const auto [typeField, uri, addressField, titleField, children] = tree.fields(node, names);
        const std::string_view type = tree.text(typeField, typeRoom);
        if (type == safari::kLeaf) {
            const std::string_view uriTitle =
                tree.isDict(uri) ? tree.text(tree.field(uri, safari::kUriTitle), titleRoom)
                                 : std::string_view();
            collector.addIn(folder, utf8Cell(tree.text(addressField, addressRoom), address),
                            utf8Cell(uriTitle, title));
        } else if (type == safari::kList) {
            const std::size_t made = collector.folderIn(
                folder, safari::folderName(utf8Cell(tree.text(titleField, titleRoom), title)));
            if (tree.isArray(children))
                stack.push_back({tree.items(children), 0, made});
        }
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
    // deep), so the walk below ends.
    checkBinaryPlist(bytes, bounds);
    return readTree(BinaryTree(bytes));
}

} // namespace havenlist::bookmarks
