/*
 * Works out the encoding of an HTML bookmark file and gives its text as UTF-8. A two-byte order
 * mark settles it at once; otherwise metaCharset walks the tags before the first folder list,
 * reading each through Attributes, for a declared charset. If no declaration leads to a
 * conversion, the bytes are kept when they are valid UTF-8 and converted by a fallback when not.
 */
#include "bookmarks/HtmlCharset.h"

#include "bookmarks/HtmlText.h"
#include "bookmarks/TextEncoding.h"

#include <algorithm>

namespace havenlist::bookmarks {
namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Changes ASCII letters only, whatever the locale: 'A' (0x41) becomes 0x61, and bytes from 0x80 up
// stay as they are.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
}

// `at` must not be past the text's end, or the subtraction wraps around.
bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view lowerWord)
{
    return text.size() - at >= lowerWord.size() &&
           equalsLower(text.substr(at, lowerWord.size()), lowerWord);
}

// A tag's attributes from `at` (just after its name) to its '>', as HTML tokenizes them.
class Attributes {
public:
    Attributes(std::string_view text, std::size_t at) : text_(text), at_(at) {}

    // The next attribute; false at the tag's end (or the text's).
    bool next(std::string_view& name, std::string_view& value)
    {
        // A slash only separates, so the one in `<meta charset="x" />` yields no attribute.
        while (at_ < text_.size() && (isSpace(text_[at_]) || text_[at_] == '/'))
            ++at_;
        if (at_ >= text_.size() || text_[at_] == '>')
            return false;
        // The first character is taken whatever it is, even '=', so every call that returns true
        // moves forward.
        const std::size_t nameStart = at_++;
        while (at_ < text_.size() && !isSpace(text_[at_]) && text_[at_] != '/' &&
               text_[at_] != '>' && text_[at_] != '=')
            ++at_;
        name = text_.substr(nameStart, at_ - nameStart);
        value = {};
        while (at_ < text_.size() && isSpace(text_[at_]))
            ++at_;
        // No '=' means an attribute without a value; at_ already stands at the next one.
        if (at_ >= text_.size() || text_[at_] != '=')
            return true;
        ++at_;
        while (at_ < text_.size() && isSpace(text_[at_]))
            ++at_;
        if (at_ < text_.size() && (text_[at_] == '"' || text_[at_] == '\'')) {
            // A quoted value may contain '>'. Without its closing quote it runs to the text's end,
            // and the min below keeps at_ inside the text.
            const std::size_t close = text_.find(text_[at_], at_ + 1);
            const std::size_t end = close == std::string_view::npos ? text_.size() : close;
            value = text_.substr(at_ + 1, end - at_ - 1);
            at_ = std::min(text_.size(), end + 1);
        } else {
            const std::size_t start = at_;
            // A slash does not end an unquoted value, so content=text/html stays whole.
            while (at_ < text_.size() && !isSpace(text_[at_]) && text_[at_] != '>')
                ++at_;
            value = text_.substr(start, at_ - start);
        }
        return true;
    }

    // Once next() has returned false, this is the tag's '>' or the text's end.
    std::size_t end() const { return at_; }

private:
    std::string_view text_;
    std::size_t at_;
};

// Takes the first word without quotes, in lower case: ` "UTF-8"; x` gives utf-8.
std::string charsetName(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && (isSpace(text[at]) || text[at] == '"' || text[at] == '\''))
        ++at;
    std::string name;
    for (; at < text.size() && !isSpace(text[at]) && text[at] != ';' && text[at] != '"' &&
           text[at] != '\'';
         ++at)
        name += lower(text[at]);
    return name;
}

// The charset= in a content attribute ("text/html; charset=UTF-8").
std::string contentCharset(std::string_view content)
{
    for (std::size_t at = 0; at + 7 <= content.size(); ++at) {
        if (!startsWithNoCase(content, at, "charset"))
            continue;
        std::size_t v = at + 7;
        while (v < content.size() && isSpace(content[v]))
            ++v;
        // A "charset" without '=' is passed over and the search goes on: "charset; charset=utf-8"
        // still gives utf-8.
        if (v < content.size() && content[v] == '=')
            return charsetName(content.substr(v + 1));
    }
    return {};
}

} // namespace

std::string metaCharset(std::string_view head)
{
    std::size_t at = 0;
    while ((at = head.find('<', at)) != std::string_view::npos) {
        if (head.substr(at, 4) == "<!--") {
            const std::size_t close = head.find("-->", at + 4);
            // A comment that never closes hides the rest, so nothing after it can declare a
            // charset.
            if (close == std::string_view::npos)
                return {};
            at = close + 3;
            continue;
        }
        // The character after the name is checked so that "<metadata" does not count.
        const bool meta = startsWithNoCase(head, at, "<meta") && at + 5 < head.size() &&
                          (isSpace(head[at + 5]) || head[at + 5] == '/');
        const bool tag = at + 1 < head.size() &&
                         ((lower(head[at + 1]) >= 'a' && lower(head[at + 1]) <= 'z') ||
                          head[at + 1] == '/' || head[at + 1] == '!' || head[at + 1] == '?');
        // A bare '<', as in "a < b", is plain text.
        if (!tag) {
            ++at;
            continue;
        }
        // Every tag's attributes are read past, so that a quoted "<meta" is no tag.
        std::size_t nameEnd = at + 1;
        while (nameEnd < head.size() && !isSpace(head[nameEnd]) && head[nameEnd] != '>')
            ++nameEnd;
        Attributes attributes(head, nameEnd);
        std::string_view name, value;
        std::string charset, content;
        bool contentType = false;
        while (attributes.next(name, value)) {
            if (!meta)
                continue;
            if (equalsLower(name, "charset") && charset.empty())
                charset = charsetName(value);
            else if (equalsLower(name, "content") && content.empty())
                content = contentCharset(value);
            else if (equalsLower(name, "http-equiv"))
                contentType = equalsLower(value, "content-type");
        }
        if (!charset.empty())
            return charset;
        // Checked after the whole tag is read, because content may come before http-equiv. A
        // content charset without http-equiv="content-type" is ignored.
        if (contentType && !content.empty())
            return content;
        at = attributes.end();
    }
    return {};
}

// The result may point into `bytes` or into `converted`, so both must outlive it.
std::string_view htmlTextAsUtf8(std::string_view bytes, std::string& converted)
{
    const ByteOrderMark mark = byteOrderMark(bytes);
    if (mark.length == 2)
        return textAfterByteOrderMark(bytes, converted);
    // The declaration comes before the first folder list, in the file's first 64 KB; after a
    // UTF-8 mark none counts.
    std::string_view head = bytes.substr(0, mark.length ? 0 : 64 * 1024);
    // Cutting here keeps a "<meta" inside a link's title from being taken for the page's own.
    for (std::size_t dl = head.find('<'); dl != std::string_view::npos; dl = head.find('<', dl + 1))
        if (startsWithNoCase(head, dl, "<dl")) {
            head = head.substr(0, dl);
            break;
        }
    bytes.remove_prefix(mark.length);
    std::string charset = metaCharset(head);
    // As browsers read them, the labels of Latin-1 and ASCII stand for Windows-1252.
    if (charset == "iso-8859-1" || charset == "latin1" || charset == "us-ascii" ||
        charset == "ascii")
        charset = "windows-1252";
    // A declared UTF-8 is not taken on its word: it goes on to the check below, as does a charset
    // whose conversion fails.
    if (!charset.empty() && charset != "utf-8" && charset != "utf8" && fitsEightBitText(charset) &&
        convertToUtf8(bytes, charset, converted))
        return converted;
    if (isUtf8(bytes))
        return bytes;
    converted = utf8FromAnyBytes(bytes);
    return converted;
}

} // namespace havenlist::bookmarks
