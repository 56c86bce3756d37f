/*
 * Turns the JSON events of a backup into links and folders, with a stack of frames in place of
 * recursion. Each open object or array has one frame: strings fill the node on top, a "children"
 * array opens that node's folder, and the object's end hands over its link, so a link's fields may
 * come in any order. A compressed backup is unpacked in memory and then takes the same path. The
 * collector is finished only after a parse without errors.
 */
#include "bookmarks/FirefoxJsonReader.h"

#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/FirefoxFolders.h"
#include "bookmarks/JsonEvents.h"

#include <lz4.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace havenlist::bookmarks {
namespace {

constexpr std::string_view kLz4Magic{"mozLz40\0", 8};

enum class Role { Other, Node, Children };

// One open object or array. A "children" array copies skipped and folder from its node, so a child
// object needs to look only one frame up.
struct Frame {
    Role role = Role::Other;
    bool skipped = false;         // inside the tags folder
    bool top = false;             // the root node, whose children are at the top level
    std::size_t parentFolder = 0; // for a node: the folder it sits in
    std::size_t folder = 0;       // for a node with children: its own folder, once made
    bool hasFolder = false;
    bool taken = false;             // a link already given to the collector
    BookmarkCollector::Place place; // for a node with children: where it stands among the links
    std::string type, uri, title, guid, root;
};

class BackupEvents : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, BackupEvents> {
public:
    explicit BackupEvents(BookmarkList& list) : collector_(list) {}
    BackupEvents(const BackupEvents&) = delete;
    BackupEvents& operator=(const BackupEvents&) = delete;

    bool sawTop() const { return sawTop_; }
    void finish() { collector_.finish(); }

    bool StartObject()
    {
        // The parent is looked up after this call, since push() may grow the vector and move the
        // frames.
        Frame& frame = push();
        if (depth_ == 1) {
            frame.role = Role::Node;
            frame.top = true;
            // An outermost array takes depth 1 itself, so its objects never get here and
            // readFirefoxJson refuses the file.
            sawTop_ = true;
        } else if (const Frame& parent = frames_[depth_ - 2]; parent.role == Role::Children) {
            frame.role = Role::Node;
            frame.skipped = parent.skipped;
            frame.parentFolder = parent.folder;
        }
        return true;
    }

    bool EndObject(rapidjson::SizeType)
    {
        Frame& frame = frames_[depth_ - 1];
        if (frame.role == Role::Node)
            takeLink(frame);
        --depth_;
        return true;
    }

    bool StartArray()
    {
        Frame& frame = push();
        if (depth_ < 2 || key_ != "children")
            return true;
        Frame& node = frames_[depth_ - 2];
        // An array directly inside a "children" array still finds "children" in key_; this check
        // keeps it from opening a folder.
        if (node.role != Role::Node)
            return true;
        // A link never has children; should one have them, it still comes before them.
        takeLink(node);
        node.skipped = node.skipped || isFirefoxTagsFolder(node.guid) || node.root == "tagsFolder";
        // A second "children" key in the same node goes on in the folder the first one made.
        if (!node.hasFolder) {
            node.hasFolder = true;
            node.place = collector_.mark();
            // The top node and skipped nodes make no folder: their children get the parent's,
            // which is 0 for the top node.
            node.folder = node.top || node.skipped
                              ? node.parentFolder
                              : collector_.folderIn(node.parentFolder, name(node));
        }
        frame.role = Role::Children;
        frame.skipped = node.skipped;
        frame.folder = node.folder;
        return true;
    }

    bool EndArray(rapidjson::SizeType)
    {
        --depth_;
        return true;
    }

    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        key_.assign(text, length);
        return true;
    }

    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        // A string that is an array's element has the array's frame on top and is dropped here, so
        // key_ below is the node's own key.
        if (depth_ == 0 || frames_[depth_ - 1].role != Role::Node)
            return true;
        Frame& node = frames_[depth_ - 1];
        const std::string_view value(text, length);
        if (key_ == "type")
            node.type.assign(value);
        else if (key_ == "uri")
            node.uri.assign(utf8Cell(value, room_));
        else if (key_ == "title")
            node.title.assign(utf8Cell(value, room_));
        else if (key_ == "guid")
            node.guid.assign(value);
        else if (key_ == "root")
            node.root.assign(value);
        else
            return true;
        // A folder named after its children began (not as Firefox writes it) is named now.
        if (node.hasFolder && !node.top && !node.skipped && node.folder != node.parentFolder)
            collector_.nameFolder(node.folder, name(node));
        return true;
    }

    // Every other value only ends what a key named.
    bool Default() { return true; }

private:
    // Frames stay in the vector when depth_ falls, so their strings can be reused. Old values
    // would leak into the next node unless reset here; place is left alone because it is read only
    // once hasFolder is set. The reference holds until the next push().
    Frame& push()
    {
        if (depth_ == frames_.size())
            frames_.emplace_back();
        Frame& frame = frames_[depth_++];
        frame.role = Role::Other;
        frame.skipped = frame.top = frame.hasFolder = frame.taken = false;
        frame.parentFolder = frame.folder = 0;
        frame.type.clear();
        frame.uri.clear();
        frame.title.clear();
        frame.guid.clear();
        frame.root.clear();
        return frame;
    }

    static std::string name(const Frame& node) { return firefoxFolderName(node.guid, node.title); }

    // Runs when "children" begins and again at the object's end; taken keeps the link from being
    // added twice. If the type came only after the children, the second call puts the link at the
    // place marked before them.
    void takeLink(Frame& node)
    {
        if (node.taken || node.skipped || node.type != "text/x-moz-place")
            return;
        node.taken = true;
        if (node.hasFolder)
            collector_.addAt(node.place, node.parentFolder, node.uri, node.title);
        else
            collector_.addIn(node.parentFolder, node.uri, node.title);
    }

    BookmarkCollector collector_;
    std::vector<Frame> frames_;
    std::size_t depth_ = 0;
    std::string key_, room_;
    bool sawTop_ = false;
};

} // namespace

BookmarkList readFirefoxJson(const SourceInput& input)
{
    BookmarkList list;
    // A backup's nodes are about a third addresses and titles.
    list.reserveText(input.size / 3);
    BackupEvents events(list);
    const rapidjson::ParseResult result = parseJson(input, events);
    if (result.IsError()) {
        // An error before the outermost object opens means another kind of file; after that, a
        // damaged backup.
        if (!events.sawTop())
            throw NotBookmarkFile();
        throw jsonDamage(result);
    }
    if (!events.sawTop())
        throw NotBookmarkFile();
    events.finish();
    return list;
}

BookmarkList readFirefoxJsonLz4(std::string_view bytes, std::size_t maxSize)
{
    // substr stops at the file's end, so a file shorter than the magic compares unequal.
    if (bytes.substr(0, kLz4Magic.size()) != kLz4Magic)
        throw NotBookmarkFile();
    if (bytes.size() < kLz4Magic.size() + 4)
        throw DamagedBookmarkFile("the file ends inside its header");
    const auto* size = reinterpret_cast<const unsigned char*>(bytes.data() + kLz4Magic.size());
    // Bytes 00 10 00 00 give 0x10 << 8 = 4096. Each byte is widened first, as a high byte shifted
    // by 24 could overflow an int.
    const std::size_t declared = std::size_t{size[0]} | std::size_t{size[1]} << 8 |
                                 std::size_t{size[2]} << 16 | std::size_t{size[3]} << 24;
    // With 100 bytes here, the header may declare at most 100 * 255 + 16 = 25516.
    const std::string_view block = bytes.substr(kLz4Magic.size() + 4);
    // Each byte of an LZ4 block stands for at most 255 bytes unpacked; a few more for its end.
    if (declared > block.size() * 255 + 16)
        throw DamagedBookmarkFile("its header declares " + std::to_string(declared) +
                                  " bytes, more than " + std::to_string(block.size()) +
                                  " compressed bytes can hold");
    if (declared > maxSize || block.size() > INT_MAX)
        throw DamagedBookmarkFile("it unpacks to " + std::to_string(declared) +
                                  " bytes, more than the " + std::to_string(maxSize) +
                                  " a bookmark backup is allowed");
    // The spare byte exposes a block that holds more than declared: one byte too many gives
    // declared + 1, and more than that fails in LZ4. Both are refused below.
    const auto json = std::make_unique_for_overwrite<char[]>(declared + 1);
    const int unpacked = LZ4_decompress_safe(
        block.data(), json.get(), static_cast<int>(block.size()), static_cast<int>(declared + 1));
    if (unpacked < 0 || static_cast<std::size_t>(unpacked) != declared)
        throw DamagedBookmarkFile(
            unpacked < 0 ? "its compressed block is damaged"
                         : "its compressed block does not unpack to the declared size");
    return readFirefoxJson(SourceInput{std::string_view(json.get(), declared)});
}

} // namespace havenlist::bookmarks
