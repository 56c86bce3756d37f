#include "bookmarks/XbelReader.h"

#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/XmlReading.h"

#include <libxml/parser.h>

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

class XbelStream : public XmlEvents {
public:
    explicit XbelStream(BookmarkCollector& collector) : collector_(collector) {}

    void element(std::string_view name) override
    {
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
            attribute("href", open.address);
        } else if (name == "title") {
            open.kind = Kind::Title;
        }
        stack_.push_back(std::move(open));
    }

    void end() override { close(); }

    void text(std::string_view piece) override
    {
        if (!stack_.empty() && stack_.back().kind == Kind::Title)
            stack_.back().title.append(piece);
    }

    void reference(std::string_view name) override
    {
        std::string kept(1, '&');
        kept.append(name).push_back(';');
        text(kept);
    }

private:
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

    // The folder path the innermost open folder stands for (its title read so far).
    std::size_t parentFolder() const
    {
        for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
            if (it->kind == Kind::Folder)
                return it->folder;
        return 0;
    }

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
    BookmarkList list;
    BookmarkCollector collector(list);
    XbelStream stream(collector);
    parseXmlEvents(bytes, options | xmlDeclarationOptions(bytes), stream);
    return list;
}

} // namespace havenlist::bookmarks
