#include "bookmarks/NetscapeHtmlReader.h"

#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/HtmlCharset.h"
#include "bookmarks/HtmlText.h"

#include <algorithm>
#include <array>
#include <future>
#include <string>
#include <system_error>

namespace havenlist::bookmarks {
namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isLetter(char c)
{
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

// What ends an attribute's name: a blank, '/', '>' or '='; and an unquoted value: a blank or
// '>'. One look-up a byte, for the attributes that make up most of a browser's export.
enum : unsigned char { kEndsName = 1, kEndsValue = 2 };
constexpr auto kAttributeEnds = [] {
    std::array<unsigned char, 256> ends{};
    for (const char c : {' ', '\t', '\n', '\r', '\f'})
        ends[static_cast<unsigned char>(c)] = kEndsName | kEndsValue;
    ends['/'] = ends['='] = kEndsName;
    ends['>'] = kEndsName | kEndsValue;
    return ends;
}();

bool ends(char c, unsigned char what)
{
    return (kAttributeEnds[static_cast<unsigned char>(c)] & what) != 0;
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
}

class HtmlBookmarkReader {
public:
    // Reads text[from, to) (the whole text by default); a reader that starts after the
    // beginning starts inside folders it does not know (see BookmarkCollector::startInside).
    explicit HtmlBookmarkReader(std::string_view text, std::size_t from = 0,
                                std::size_t to = std::string_view::npos)
        : text_(text), pos_(from), end_(std::min(to, text.size())), collector_(list_)
    {
        // Addresses and titles are most of a browser's export; the first part takes over the
        // others' links at the end.
        list_.reserveText((from == 0 ? text.size() : end_ - from) / 2);
        if (from > 0)
            collector_.startInside();
    }

    BookmarkList read()
    {
        readToEnd();
        finish();
        return std::move(list_);
    }

    // Reads up to the end of its part: whether it ended exactly there, at the <DT> the next
    // part starts with. The anchor that <DT> ends is added here; the next part knows the rest
    // of what follows a <DT>.
    bool readPart()
    {
        readToEnd();
        if (pos_ != end_)
            return false;
        endAnchor();
        return true;
    }

    // After a part that ended as readPart() says: takes over what the next part read, and ends
    // the file's reading.
    BookmarkList readOn(BookmarkList&& next, const HtmlBookmarkReader& nextReader)
    {
        collector_.continueWith(std::move(next), nextReader.collector_);
        pos_ = nextReader.pos_;
        finish();
        return std::move(list_);
    }

    // The last part: up to the end of the file, its links and the folders it leaves open.
    BookmarkList readLastPart()
    {
        readToEnd();
        endAnchor();
        return std::move(list_);
    }

    // When the part did not end where the next one starts: the rest of the file, as if
    // there were no other part.
    BookmarkList readAlone()
    {
        end_ = text_.size();
        return read();
    }

private:
    void readToEnd()
    {
        while (pos_ < end_) {
            const std::size_t lt = text_.find('<', pos_);
            const std::size_t textEnd = lt == std::string_view::npos ? text_.size() : lt;
            onText(text_.substr(pos_, textEnd - pos_));
            if (lt == std::string_view::npos)
                break;
            pos_ = lt;
            if (pos_ >= end_)
                break;
            markup();
        }
    }

    void finish()
    {
        endAnchor();
        if (collector_.depth() > 0)
            fail("the file ends inside a folder (" + std::to_string(collector_.depth()) +
                 " not closed); it may be cut short");
    }

    [[noreturn]] void fail(const std::string& why) const
    {
        std::size_t line = 1;
        for (std::size_t i = 0; i < std::min(pos_, text_.size()); ++i)
            line += text_[i] == '\n';
        throw DamagedBookmarkFile("line " + std::to_string(line) + ": " + why);
    }

    std::size_t endOf(std::string_view closing, const char* what)
    {
        const std::size_t at = text_.find(closing, pos_);
        if (at == std::string_view::npos)
            fail(std::string("the file ends inside ") + what);
        return at + closing.size();
    }

    void markup()
    {
        const std::string_view rest = text_.substr(pos_);
        if (rest.substr(0, 4) == "<!--") {
            pos_ += 4;
            pos_ = endOf("-->", "a comment");
        } else if (rest.size() > 1 && (rest[1] == '!' || rest[1] == '?')) {
            pos_ = endOf(">", "a declaration");
        } else if (rest.size() > 2 && rest[1] == '/' && isLetter(rest[2])) {
            pos_ += 2;
            const std::string_view name = tagName();
            pos_ = endOf(">", "an end tag");
            onEndTag(name);
        } else if (rest.size() > 1 && isLetter(rest[1])) {
            ++pos_;
            startTag();
        } else {
            onText(rest.substr(0, 1));
            ++pos_;
        }
    }

    std::string_view tagName()
    {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !isSpace(text_[pos_]) && text_[pos_] != '>' &&
               text_[pos_] != '/')
            ++pos_;
        return text_.substr(start, pos_ - start);
    }

    // Reads the attributes up to the tag's end; keeps HREF's value when `href` is given.
    void attributes(std::string* href, bool& hasHref)
    {
        while (true) {
            while (pos_ < text_.size() && (isSpace(text_[pos_]) || text_[pos_] == '/'))
                ++pos_;
            if (pos_ >= text_.size())
                fail("the file ends inside a tag");
            if (text_[pos_] == '>') {
                ++pos_;
                return;
            }
            const std::size_t nameStart = pos_++;
            while (pos_ < text_.size() && !ends(text_[pos_], kEndsName))
                ++pos_;
            const std::string_view name = text_.substr(nameStart, pos_ - nameStart);
            while (pos_ < text_.size() && isSpace(text_[pos_]))
                ++pos_;
            std::string_view value;
            if (pos_ < text_.size() && text_[pos_] == '=') {
                ++pos_;
                while (pos_ < text_.size() && isSpace(text_[pos_]))
                    ++pos_;
                if (pos_ < text_.size() && (text_[pos_] == '"' || text_[pos_] == '\'')) {
                    const char quote = text_[pos_++];
                    const std::size_t close = text_.find(quote, pos_);
                    if (close == std::string_view::npos)
                        fail("the file ends inside a quoted attribute value");
                    value = text_.substr(pos_, close - pos_);
                    pos_ = close + 1;
                } else {
                    const std::size_t start = pos_;
                    while (pos_ < text_.size() && !ends(text_[pos_], kEndsValue))
                        ++pos_;
                    value = text_.substr(start, pos_ - start);
                }
            }
            if (href && !hasHref && equalsLower(name, "href")) {
                hasHref = true;
                appendHtmlText(*href, value);
            }
        }
    }

    void startTag()
    {
        const std::string_view name = tagName();
        if (equalsLower(name, "a")) {
            endAnchor();
            href_.clear();
            bool hasHref = false;
            attributes(&href_, hasHref);
            if (afterItem_ && hasHref) {
                inAnchor_ = true;
                address_.swap(href_);
                title_.clear();
            }
            afterItem_ = false;
            return;
        }
        bool unused = false;
        attributes(nullptr, unused);
        if (equalsLower(name, "dt") || equalsLower(name, "li")) {
            endAnchor();
            endFolderTitle();
            havePendingFolder_ = false;
            afterItem_ = true;
            return;
        }
        afterItem_ = false;
        if (equalsLower(name, "h3")) {
            endAnchor();
            inFolderTitle_ = true;
            folderTitle_.clear();
        } else if (equalsLower(name, "dl")) {
            endAnchor();
            endFolderTitle();
            collector_.openFolder(havePendingFolder_ ? folderTitle_ : std::string());
            havePendingFolder_ = false;
        } else if (equalsLower(name, "dd") || equalsLower(name, "hr") || equalsLower(name, "h1")) {
            endAnchor();
            endFolderTitle();
        } else if (equalsLower(name, "title") || equalsLower(name, "script") ||
                   equalsLower(name, "style") || equalsLower(name, "textarea")) {
            skipRawText(name);
        }
    }

    // Their content is text up to their own end tag, whatever it holds.
    void skipRawText(std::string_view name)
    {
        while (true) {
            const std::size_t close = text_.find("</", pos_);
            if (close == std::string_view::npos)
                fail("the file ends inside <" + std::string(name) + ">");
            pos_ = close + 2;
            const std::size_t after = pos_ + name.size();
            if (equalsLower(text_.substr(pos_, name.size()), lowerCopy(name)) &&
                (after >= text_.size() || isSpace(text_[after]) || text_[after] == '>' ||
                 text_[after] == '/')) {
                pos_ = endOf(">", "an end tag");
                return;
            }
        }
    }

    static std::string lowerCopy(std::string_view s)
    {
        std::string out(s);
        for (char& c : out)
            c = lower(c);
        return out;
    }

    void onEndTag(std::string_view name)
    {
        if (equalsLower(name, "a")) {
            endAnchor();
        } else if (equalsLower(name, "h3")) {
            endFolderTitle();
        } else if (equalsLower(name, "dl")) {
            endAnchor();
            endFolderTitle();
            havePendingFolder_ = false;
            collector_.closeFolder();
        }
    }

    void onText(std::string_view text)
    {
        if (text.empty())
            return;
        if (inAnchor_) {
            appendHtmlText(title_, text);
        } else if (inFolderTitle_) {
            appendHtmlText(folderTitle_, text);
        } else if (afterItem_) {
            for (const char c : text)
                if (!isSpace(c)) {
                    afterItem_ = false;
                    break;
                }
        }
    }

    void endAnchor()
    {
        if (!inAnchor_)
            return;
        inAnchor_ = false;
        collector_.add(address_, title_);
    }

    void endFolderTitle()
    {
        if (!inFolderTitle_)
            return;
        inFolderTitle_ = false;
        havePendingFolder_ = true;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t end_; // where this reader's part ends
    BookmarkList list_;
    BookmarkCollector collector_;
    bool afterItem_ = false; // a <DT> or <LI> was the last thing seen
    bool inAnchor_ = false;
    std::string address_, title_;
    std::string href_; // the anchor being read, kept for its room
    bool inFolderTitle_ = false;
    bool havePendingFolder_ = false; // an <H3> waiting for its <DL>
    std::string folderTitle_;
};

// Files from this size on are read in two parts, the second in a thread of its own.
constexpr std::size_t kTwoPartsFrom = 1 << 20;

// Where the second part may start: a <DT> tag about halfway. The first part's reading decides
// whether the file really has a tag there (not one inside a comment or an attribute's value).
bool isDtTag(std::string_view text, std::size_t at)
{
    return equalsLower(text.substr(at, 4), "<dt>");
}

std::size_t secondPartAt(std::string_view text)
{
    for (std::size_t at = text.find('<', text.size() / 2); at != std::string_view::npos;
         at = text.find('<', at + 1))
        if (isDtTag(text, at))
            return at;
    return std::string_view::npos;
}

BookmarkList readText(std::string_view text, std::size_t split)
{
    if (split == 0 || split >= text.size() || !isDtTag(text, split))
        return HtmlBookmarkReader(text).read();
    HtmlBookmarkReader second(text, split);
    std::future<BookmarkList> secondList;
    try {
        secondList = std::async(std::launch::async, [&second] { return second.readLastPart(); });
    } catch (const std::system_error&) {
        // No thread to be had (a limit on the user's processes): one part, as a small file.
        return HtmlBookmarkReader(text).read();
    }
    HtmlBookmarkReader first(text, 0, split);
    if (!first.readPart()) {
        // The second part is no part of this file's reading: whatever it found is dropped.
        secondList.wait();
        return first.readAlone();
    }
    return first.readOn(secondList.get(), second);
}

} // namespace

BookmarkList readNetscapeHtml(std::string_view bytes)
{
    std::string converted;
    const std::string_view text = htmlTextAsUtf8(bytes, converted);
    return readText(text,
                    text.size() >= kTwoPartsFrom ? secondPartAt(text) : std::string_view::npos);
}

BookmarkList readNetscapeHtmlInParts(std::string_view bytes, std::size_t split)
{
    std::string converted;
    return readText(htmlTextAsUtf8(bytes, converted), split);
}

} // namespace havenlist::bookmarks
