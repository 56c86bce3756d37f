#include "bookmarks/ChromiumJsonReader.h"

#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/JsonEvents.h"
#include "bookmarks/SourceInput.h"
#include "bookmarks/TextEncoding.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <string>
#include <vector>

namespace havenlist::bookmarks {
namespace {

// What an open object or array is in the file's tree.
enum class Role { Other, Top, Roots, Node, Children };

struct Frame {
    Role role = Role::Other;
    std::size_t parentFolder = 0; // for a node: the folder it sits in
    std::size_t folder = 0;       // for a node with children: its own folder, once made
    bool hasFolder = false;
    bool isUrl = false;
    BookmarkCollector::Place place; // for a node with children: where it stands among the links
    std::string url, name, rootKey;
};

// Receives the reader's events. Chromium writes a node's keys in name order, so a folder's
// "children" come before its "name": the folder is made when its children start and named when
// its name arrives, and a link is taken when its node ends (a "url" node that has children
// before them, at the place its children began).
class BookmarkEvents : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, BookmarkEvents> {
public:
    explicit BookmarkEvents(BookmarkList& list) : collector_(list) {}
    BookmarkEvents(const BookmarkEvents&) = delete;
    BookmarkEvents& operator=(const BookmarkEvents&) = delete;

    bool sawRoots() const { return sawRoots_; }
    void finish() { collector_.finish(); }

    bool StartObject()
    {
        Frame& frame = push();
        if (depth_ == 1) {
            frame.role = Role::Top;
        } else {
            Frame& parent = frames_[depth_ - 2];
            if (parent.role == Role::Top && key_ == "roots") {
                frame.role = Role::Roots;
                sawRoots_ = true;
            } else if (parent.role == Role::Roots) {
                frame.role = Role::Node;
                frame.rootKey = key_;
            } else if (parent.role == Role::Children) {
                frame.role = Role::Node;
                frame.parentFolder = parent.folder;
            }
        }
        return true;
    }

    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        key_.assign(text, length);
        return true;
    }

    bool EndObject(rapidjson::SizeType)
    {
        const Frame& frame = frames_[--depth_];
        if (frame.role == Role::Node && frame.isUrl) {
            if (frame.hasFolder)
                collector_.addAt(frame.place, frame.parentFolder, frame.url, frame.name);
            else
                collector_.addIn(frame.parentFolder, frame.url, frame.name);
        }
        return true;
    }

    bool StartArray()
    {
        Frame& frame = push();
        if (depth_ > 1 && frames_[depth_ - 2].role == Role::Node && key_ == "children") {
            Frame& node = frames_[depth_ - 2];
            if (!node.hasFolder) {
                // Named by its "name" when that came first, else by its root's key for now.
                node.hasFolder = true;
                node.place = collector_.mark();
                node.folder = collector_.newFolder(node.parentFolder,
                                                   node.name.empty() ? node.rootKey : node.name);
            }
            frame.role = Role::Children;
            frame.folder = node.folder;
        }
        return true;
    }

    bool EndArray(rapidjson::SizeType)
    {
        --depth_;
        return true;
    }

    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        if (depth_ == 0 || frames_[depth_ - 1].role != Role::Node)
            return true;
        Frame& node = frames_[depth_ - 1];
        const std::string_view value(text, length);
        if (key_ == "type") {
            node.isUrl = value == "url";
        } else if (key_ == "url") {
            assignText(node.url, value);
        } else if (key_ == "name") {
            assignText(node.name, value);
            if (node.hasFolder && !node.name.empty())
                collector_.nameFolder(node.folder, node.name);
        }
        return true;
    }

    // Every other value only ends what a key named.
    bool Default() { return true; }

private:
    // The frames are kept and reused, so that their texts' room is made once, not per node.
    Frame& push()
    {
        if (depth_ == frames_.size())
            frames_.emplace_back();
        Frame& frame = frames_[depth_++];
        frame.role = Role::Other;
        frame.parentFolder = frame.folder = 0;
        frame.hasFolder = frame.isUrl = false;
        frame.url.clear();
        frame.name.clear();
        frame.rootKey.clear();
        return frame;
    }

    static void assignText(std::string& to, std::string_view value)
    {
        if (isUtf8(value))
            to.assign(value);
        else
            to = utf8FromAnyBytes(value);
    }

    BookmarkCollector collector_;
    std::vector<Frame> frames_;
    std::size_t depth_ = 0;
    std::string key_;
    bool sawRoots_ = false;
};

BookmarkList read(std::string_view head, const ReadMore* more, std::size_t sizeHint)
{
    BookmarkList list;
    // Chromium's pretty-printed nodes are about a third addresses and titles.
    list.reserveText(sizeHint / 3);
    BookmarkEvents events(list);
    // Anything but white space after the document is an error too.
    const rapidjson::ParseResult result = parseJson(SourceInput{head, more, sizeHint}, events);
    if (result.IsError())
        throw DamagedBookmarkFile("byte " + std::to_string(result.Offset()) + ": " +
                                  rapidjson::GetParseError_En(result.Code()));
    if (!events.sawRoots())
        throw NotBookmarkFile();
    events.finish();
    return list;
}

} // namespace

BookmarkList readChromiumJson(std::string_view bytes)
{
    return read(bytes, nullptr, bytes.size());
}

BookmarkList readChromiumJson(std::string_view head, const ReadMore& more, std::size_t size)
{
    return read(head, &more, size);
}

} // namespace havenlist::bookmarks
