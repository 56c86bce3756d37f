#include "bookmarks/XbelReader.h"

#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/XmlReading.h"

#include <libxml/xmlreader.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace havenlist::bookmarks {
namespace {

// What an open element is to the reader.
enum class Kind { Other, Folder, Bookmark, Title };

struct Open {
    Kind kind = Kind::Other;
    std::size_t folder = 0; // for a folder: its path index once its title is known
    bool titled = false;    // for a folder or bookmark: its first <title> was read
    std::string title;
    std::string address;
};

class XbelStream {
public:
    XbelStream(xmlTextReader* reader, BookmarkCollector& collector)
        : reader_(reader), collector_(collector)
    {
    }

    // One node; false at the end of the document.
    bool step()
    {
        const int rc = xmlTextReaderRead(reader_);
        if (rc == 0)
            return false;
        if (rc < 0)
            throw DamagedBookmarkFile(error_.empty() ? "the XML reader stopped" : error_);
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
            text(xmlView(xmlTextReaderConstValue(reader_)));
            break;
        case XML_READER_TYPE_ENTITY_REFERENCE:
            text("&" + std::string(xmlView(xmlTextReaderConstName(reader_))) + ";");
            break;
        default:
            break;
        }
        return true;
    }

    std::string error_;

private:
    void element()
    {
        const std::string_view name = xmlView(xmlTextReaderConstLocalName(reader_));
        if (!rootSeen_) {
            rootSeen_ = true;
            if (name != "xbel")
                throw NotBookmarkFile();
        }
        Open open;
        if (name == "folder") {
            open.kind = Kind::Folder;
            open.folder = parentFolder();
        } else if (name == "bookmark") {
            open.kind = Kind::Bookmark;
            xmlChar* href = xmlTextReaderGetAttribute(reader_, BAD_CAST "href");
            open.address = std::string(xmlView(href));
            xmlFree(href);
        } else if (name == "title") {
            open.kind = Kind::Title;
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
        if (done.kind == Kind::Title && !stack_.empty()) {
            Open& owner = stack_.back();
            if ((owner.kind == Kind::Folder || owner.kind == Kind::Bookmark) && !owner.titled) {
                owner.titled = true;
                owner.title = std::move(done.title);
                if (owner.kind == Kind::Folder)
                    owner.folder = collector_.folderIn(owner.folder, owner.title);
            }
        } else if (done.kind == Kind::Bookmark) {
            collector_.addIn(parentFolder(), done.address, done.title);
        }
    }

    void text(std::string_view t)
    {
        if (!stack_.empty() && stack_.back().kind == Kind::Title)
            stack_.back().title.append(t);
    }

    // The folder path the innermost open folder stands for (its title read so far).
    std::size_t parentFolder() const
    {
        for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
            if (it->kind == Kind::Folder)
                return it->folder;
        return 0;
    }

    xmlTextReader* reader_;
    BookmarkCollector& collector_;
    std::vector<Open> stack_;
    bool rootSeen_ = false;
};

} // namespace

BookmarkList readXbel(std::string_view bytes)
{
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        throw DamagedBookmarkFile("the file is larger than the XML reader takes (2 GB)");
    refuseDeclaredEntities(bytes);
    // No NOENT (entities stay references), no DTDLOAD or DTDATTR (nothing outside is read),
    // NONET; no HUGE, so libxml2 keeps its bounds on nesting (256) and on one text (10 MB).
    const int options = XML_PARSE_NONET | XML_PARSE_NOCDATA;
    XmlReader reader(xmlReaderForMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                        nullptr, options | xmlDeclarationOptions(bytes)));
    if (!reader)
        throw DamagedBookmarkFile("the XML reader could not start");
    BookmarkList list;
    BookmarkCollector collector(list);
    XbelStream stream(reader.get(), collector);
    xmlTextReaderSetStructuredErrorHandler(reader.get(), keepFirstXmlError, &stream.error_);
    while (stream.step()) {
    }
    if (!stream.error_.empty())
        throw DamagedBookmarkFile(stream.error_);
    return list;
}

} // namespace havenlist::bookmarks
