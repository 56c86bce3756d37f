#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/SafariPlistReader.h"
#include "bookmarks/XmlReading.h"

#include <libxml/parser.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace havenlist::bookmarks {
namespace {

// What an open element is: a dictionary that is a bookmark node (the top list included), the
// URIDictionary inside a node, a node's Children, a <key> or <string> whose text is wanted, or
// anything else.
enum class Role { Other, Node, UriDictionary, Children, Text };

struct Open {
    Role role = Role::Other;
    bool container = false;
    bool isKey = false; // a dictionary's <key>, whose text names the next value
    bool top = false;
    std::size_t parentFolder = 0; // for a node: the folder it sits in
    std::size_t folder = 0;       // for a node: its own folder, once its Children begin
    bool hasFolder = false;
    std::string key; // for a dictionary: the key its next value belongs to
    std::string type, address, title, uriTitle, text;

    // As new, its texts emptied but keeping their room.
    void reset()
    {
        role = Role::Other;
        container = isKey = top = hasFolder = false;
        parentFolder = folder = 0;
        key.clear();
        type.clear();
        address.clear();
        title.clear();
        uriTitle.clear();
        text.clear();
    }
};

// Safari writes a dictionary's keys in name order, so a folder's Children come before its
// Title: the folder is made when its Children begin and named when its Title comes.
class PlistStream : public XmlEvents {
public:
    PlistStream(BookmarkList& list, const PlistBounds& bounds) : collector_(list), bounds_(bounds)
    {
    }

    void end() override { close(); }

    void text(std::string_view piece) override
    {
        if (depth_ > 0 && stack_[depth_ - 1].role == Role::Text)
            stack_[depth_ - 1].text.append(piece);
    }

    void reference(std::string_view) override
    {
        throw DamagedBookmarkFile("the file refers to an entity, which a property list never does");
    }

    bool isBookmarks() const { return isBookmarks_; }

    void element(std::string_view name) override
    {
        if (!rootSeen_) {
            rootSeen_ = true;
            if (name != "plist")
                throw NotBookmarkFile();
        }
        Open* parent = depth_ == 0 ? nullptr : &stack_[depth_ - 1];
        const bool container = name == "dict" || name == "array";
        if (container && ++containers_ > bounds_.maxDepth)
            throw DamagedBookmarkFile("the property list is nested more than " +
                                      std::to_string(bounds_.maxDepth) + " deep");
        // The open elements' records are kept and reused, so that their texts keep their room.
        if (depth_ == stack_.size()) {
            stack_.emplace_back();
            parent = depth_ == 0 ? nullptr : &stack_[depth_ - 1];
        }
        Open& open = stack_[depth_];
        open.reset();
        open.container = container;
        if (name == "dict" && parent && depth_ == 1) {
            open.role = Role::Node;
            open.top = true;
        } else if (name == "dict" && parent && parent->role == Role::Children) {
            open.role = Role::Node;
            open.parentFolder = parent->folder;
        } else if (name == "dict" && parent && parent->role == Role::Node &&
                   parent->key == safari::kUriDictionary) {
            open.role = Role::UriDictionary;
        } else if (name == "array" && parent && parent->role == Role::Node &&
                   parent->key == safari::kChildren) {
            if (!parent->hasFolder) {
                parent->hasFolder = true;
                parent->folder = parent->top ? 0 : newFolder(*parent);
            }
            open.role = Role::Children;
            open.folder = parent->folder;
        } else if ((name == "key" || name == "string") && parent &&
                   (parent->role == Role::Node || parent->role == Role::UriDictionary)) {
            open.role = Role::Text;
            open.isKey = name == "key";
        }
        ++depth_;
    }

private:
    void close()
    {
        if (depth_ == 0)
            return;
        Open& done = stack_[--depth_];
        if (done.container)
            --containers_;
        if (depth_ == 0)
            return;
        Open& owner = stack_[depth_ - 1];
        if (done.isKey) {
            owner.key.swap(done.text);
            return;
        }
        if (done.role == Role::Text)
            value(owner, done.text);
        else if (done.role == Role::Node)
            endNode(done);
        if (owner.role == Role::Node || owner.role == Role::UriDictionary)
            owner.key.clear();
    }

    void value(Open& owner, const std::string& text)
    {
        if (owner.role == Role::UriDictionary) {
            if (owner.key == safari::kUriTitle)
                stack_[depth_ - 2].uriTitle = text;
            return;
        }
        if (owner.key == safari::kType) {
            owner.type = text;
            if (owner.top)
                isBookmarks_ = isBookmarks_ || text == safari::kList;
        } else if (owner.key == safari::kAddress) {
            owner.address = text;
        } else if (owner.key == safari::kTitle) {
            owner.title = text;
            if (owner.hasFolder && !owner.top)
                collector_.nameFolder(owner.folder, safari::folderName(text));
        } else if (owner.key == safari::kFileVersion && owner.top) {
            isBookmarks_ = true;
        }
    }

    void endNode(const Open& node)
    {
        if (node.type == safari::kLeaf)
            collector_.addIn(node.parentFolder, node.address, node.uriTitle);
    }

    std::size_t newFolder(const Open& node)
    {
        return collector_.newFolder(node.parentFolder, safari::folderName(node.title));
    }

    BookmarkCollector collector_;
    const PlistBounds& bounds_;
    std::vector<Open> stack_; // the first depth_ are open
    std::size_t depth_ = 0;
    std::size_t containers_ = 0;
    bool rootSeen_ = false;
    bool isBookmarks_ = false;
};

} // namespace

BookmarkList readSafariXmlPlist(std::string_view bytes, const PlistBounds& bounds)
{
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        throw DamagedBookmarkFile("the file is larger than the XML reader takes (2 GB)");
    refuseDeclaredEntities(bytes);
    // No NOENT, DTDLOAD or DTDATTR: nothing outside the file is read. Without HUGE, libxml2 keeps
    // its own limits on depth and text length.
    const int options = XML_PARSE_NONET | XML_PARSE_NOCDATA;
    BookmarkList list;
    PlistStream stream(list, bounds);
    parseXmlEvents(bytes, options | xmlDeclarationOptions(bytes), stream);
    if (!stream.isBookmarks())
        throw NotBookmarkFile();
    return list;
}

} // namespace havenlist::bookmarks
