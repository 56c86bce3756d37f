#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/SafariPlistReader.h"
#include "bookmarks/XmlReading.h"

#include <libxml/xmlreader.h>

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
};

// Safari writes a dictionary's keys in name order, so a folder's Children come before its
// Title: the folder is made when its Children begin and named when its Title comes.
class PlistStream {
public:
    PlistStream(xmlTextReader* reader, BookmarkList& list, const PlistBounds& bounds)
        : reader_(reader), collector_(list), bounds_(bounds)
    {
    }

    std::string error;

    bool step()
    {
        const int rc = xmlTextReaderRead(reader_);
        if (rc == 0)
            return false;
        if (rc < 0)
            throw DamagedBookmarkFile(error.empty() ? "the XML reader stopped" : error);
        switch (xmlTextReaderNodeType(reader_)) {
        case XML_READER_TYPE_ELEMENT:
            element();
            break;
        case XML_READER_TYPE_END_ELEMENT:
            close();
            break;
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
        case XML_READER_TYPE_WHITESPACE:
            if (!stack_.empty() && stack_.back().role == Role::Text)
                stack_.back().text.append(xmlView(xmlTextReaderConstValue(reader_)));
            break;
        case XML_READER_TYPE_ENTITY_REFERENCE:
            throw DamagedBookmarkFile(
                "the file refers to an entity, which a property list never does");
        default:
            break;
        }
        return true;
    }

    bool isBookmarks() const { return isBookmarks_; }

private:
    void element()
    {
        const std::string_view name = xmlView(xmlTextReaderConstLocalName(reader_));
        if (!rootSeen_) {
            rootSeen_ = true;
            if (name != "plist")
                throw NotBookmarkFile();
        }
        Open open;
        Open* parent = stack_.empty() ? nullptr : &stack_.back();
        if (name == "dict" || name == "array") {
            open.container = true;
            if (++containers_ > bounds_.maxDepth)
                throw DamagedBookmarkFile("the property list is nested more than " +
                                          std::to_string(bounds_.maxDepth) + " deep");
        }
        if (name == "dict" && parent && stack_.size() == 1) {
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
        const bool empty = xmlTextReaderIsEmptyElement(reader_);
        stack_.push_back(std::move(open));
        if (empty)
            close();
    }

    void close()
    {
        if (stack_.empty())
            return;
        Open done = std::move(stack_.back());
        stack_.pop_back();
        if (done.container)
            --containers_;
        if (stack_.empty())
            return;
        Open& owner = stack_.back();
        if (done.isKey) {
            owner.key = std::move(done.text);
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
                stack_[stack_.size() - 2].uriTitle = text;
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

    xmlTextReader* reader_;
    BookmarkCollector collector_;
    const PlistBounds& bounds_;
    std::vector<Open> stack_;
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
    XmlReader reader(xmlReaderForMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                        nullptr, options | xmlDeclarationOptions(bytes)));
    if (!reader)
        throw DamagedBookmarkFile("the XML reader could not start");
    BookmarkList list;
    PlistStream stream(reader.get(), list, bounds);
    xmlTextReaderSetStructuredErrorHandler(reader.get(), keepFirstXmlError, &stream.error);
    while (stream.step()) {
    }
    if (!stream.error.empty())
        throw DamagedBookmarkFile(stream.error);
    if (!stream.isBookmarks())
        throw NotBookmarkFile();
    return list;
}

} // namespace havenlist::bookmarks
