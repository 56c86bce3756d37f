/*
 * Reads links from a JSON array of objects as parser events, without building a tree. Both
 * handlers count nesting in `depth_`: 1 is inside the top array, 2 inside an item, and strings
 * further down are passed over. `LinkListEvents` collects an item's fields as they come and hands
 * the link over when the item closes; `FirstItemEvents` stops as soon as the first item has
 * answered whether it holds an address. A handler method returning false ends the parse.
 */
#include "bookmarks/LinkListJsonReader.h"

#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/FoldersByName.h"
#include "bookmarks/JsonEvents.h"

#include <array>
#include <string>

namespace havenlist::bookmarks {
namespace {

constexpr std::array<std::string_view, 3> kAddressFields{"url", "href", "uri"};
constexpr std::array<std::string_view, 3> kTitleFields{"title", "description", "name"};
// Must equal the arrays' size: it ranks below every real field, so the first match always beats
// it.
constexpr std::size_t kNone = 3;

// The position is the precedence, lower being better, so the order of names in the arrays matters.
std::size_t rankIn(const std::array<std::string_view, 3>& fields, std::string_view key)
{
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i] == key)
            return i;
    return kNone;
}

// Follows the array and its items' own fields; what lies deeper only passes by.
class LinkListEvents : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, LinkListEvents> {
public:
    explicit LinkListEvents(BookmarkList& list) : collector_(list), folders_(collector_) {}

    bool sawArray() const { return sawArray_; }

    bool StartArray()
    {
        sawArray_ = sawArray_ || depth_ == 0;
        ++depth_;
        return true;
    }
    bool StartObject()
    {
        // Only an object directly in the top array starts a link; one inside an item, or in an
        // array within the array, arrives at depth 3 or more.
        if (++depth_ == 2) {
            address_.clear();
            title_.clear();
            folder_.clear();
            addressRank_ = titleRank_ = kNone;
        }
        return depth_ > 1;
    }
    bool EndObject(rapidjson::SizeType)
    {
        // Tests the depth before lowering it: 2 means that the item itself closes, not an object
        // within it.
        if (depth_-- == 2)
            collector_.addIn(folders_(folder_), address_, title_);
        return true;
    }
    bool EndArray(rapidjson::SizeType)
    {
        --depth_;
        return true;
    }
    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        // Keys of nested objects are left out, so `key_` keeps naming the item's own field.
        if (depth_ == 2)
            key_.assign(text, length);
        return true;
    }
    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        if (depth_ != 2)
            return true;
        const std::string_view value(text, length);
        // Fields may come in any order. With description, then title, then name, the title rank
        // goes from 3 to 1 to 0, and name (2) changes nothing. The comparison is strict, so of a
        // repeated key the first string stays.
        if (const std::size_t rank = rankIn(kAddressFields, key_); rank < addressRank_) {
            addressRank_ = rank;
            address_.assign(utf8Cell(value, room_));
        } else if (const std::size_t rank = rankIn(kTitleFields, key_); rank < titleRank_) {
            titleRank_ = rank;
            title_.assign(utf8Cell(value, room_));
        } else if (key_ == "folder") {
            folder_.assign(utf8Cell(value, room_));
        }
        return true;
    }
    // Every other value only ends what a key named; at the top, anything but an array ends the
    // reading (StartObject above says the same for an object there).
    bool Default() { return depth_ > 0; }

private:
    BookmarkCollector collector_;
    std::size_t depth_ = 0;
    bool sawArray_ = false;
    std::string key_, address_, title_, folder_, room_;
    std::size_t addressRank_ = kNone, titleRank_ = kNone;
    FoldersByName folders_;
};

// Reads no further than the first item's fields.
class FirstItemEvents : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, FirstItemEvents> {
public:
    bool found = false;

    // Depth 2 is refused here: the first item must be an object, not an array.
    bool StartArray() { return ++depth_ == 1 || depth_ > 2; }
    bool StartObject() { return ++depth_ >= 2; }
    bool EndObject(rapidjson::SizeType) { return --depth_ > 1; } // the first item ended
    // False only when the top array closes, which happens here when it is empty.
    bool EndArray(rapidjson::SizeType) { return --depth_ > 0; }
    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        if (depth_ == 2)
            key_.assign(text, length);
        return true;
    }
    bool String(const char*, rapidjson::SizeType, bool)
    {
        // The value must be a string: for "url": null the reading goes on, and a later href can
        // still match.
        if (depth_ == 2 && rankIn(kAddressFields, key_) != kNone) {
            found = true;
            return false;
        }
        return depth_ > 1;
    }
    bool Default() { return depth_ > 1; }

private:
    std::size_t depth_ = 0;
    std::string key_;
};

} // namespace

BookmarkList readLinkListJson(const SourceInput& input)
{
    BookmarkList list;
    list.reserveText(input.size / 2);
    LinkListEvents events(list);
    const rapidjson::ParseResult result = parseJson(input, events);
    // Comes before the error check because a top-level object also ends in a parse error, and that
    // is another kind of file, not a damaged one. Once inside the array no method of
    // `LinkListEvents` stops the reading, so an error is then the text's own.
    if (!events.sawArray())
        throw NotBookmarkFile();
    if (result.IsError())
        throw jsonDamage(result);
    return list;
}

bool looksLikeLinkListJson(std::string_view head)
{
    FirstItemEvents events;
    parseJsonHead(head, events);
    return events.found;
}

} // namespace havenlist::bookmarks
