/*
 * Turns a bookmark HTML file into a flat list of address and title pairs with libxml2's forgiving
 * HTML parser. readBookmarkFile gathers the bytes and hands them to parseBookmarks, which builds a
 * document tree, settles the character set and lets collectLinks walk the tree.
 */
#include "cli/BookmarkImport.h"

#include "collection/FileHandle.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <climits>
#include <memory>

namespace havenlist::cli {
namespace {

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

Doc parse(std::string_view html, const char* encoding)
{
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING
        | HTML_PARSE_NONET | HTML_PARSE_COMPACT;
    return Doc(htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, encoding, options));
}

bool isUtf8(std::string_view bytes)
{
    // xmlCheckUTF8 reads up to a zero byte, which a string_view need not have at its end, so it
    // gets a terminated copy.
    return xmlCheckUTF8(reinterpret_cast<const xmlChar*>(std::string(bytes).c_str())) != 0;
}

std::string cellText(const xmlChar* text)
{
    std::string out = text ? reinterpret_cast<const char*>(text) : "";
    for (char& c : out)
        if (c == '\r' || c == '\x1a')
            c = ' ';
    return out;
}

void collectLinks(xmlNode* node, std::vector<BookmarkLink>& links)
{
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrcasecmp(node->name, BAD_CAST "a") == 0) {
            // An anchor without an href gives no link. The caller owns both strings libxml2
            // returns, so they are freed here once copied.
            if (xmlChar* href = xmlGetProp(node, BAD_CAST "href")) {
                xmlChar* title = xmlNodeGetContent(node);
                links.push_back({cellText(href), cellText(title)});
                xmlFree(title);
                xmlFree(href);
            }
        }
        // Descending after the node itself has been handled is what gives document order.
        collectLinks(node->children, links);
    }
}

} // namespace

std::vector<BookmarkLink> parseBookmarks(std::string_view html)
{
    std::vector<BookmarkLink> links;
    // htmlReadMemory takes the length as an int, so a longer text gives an empty list before the
    // cast could change its size.
    if (html.empty() || html.size() > INT_MAX)
        return links;
    Doc doc = parse(html, nullptr);
    // Without a declared character set the parser falls back to Latin-1; a file that is valid
    // UTF-8 throughout is read as UTF-8 instead.
    if (doc && !doc->encoding && isUtf8(html))
        doc = parse(html, "UTF-8");
    if (doc)
        collectLinks(xmlDocGetRootElement(doc.get()), links);
    return links;
}

std::vector<BookmarkLink> readBookmarkFile(const std::string& path)
{
    FileHandle file = FileHandle::openForReading(path);
    file.lock(false);
    std::string bytes;
    char block[64 * 1024];
    while (const std::size_t n = file.readSome(block, sizeof block))
        bytes.append(block, n);
    return parseBookmarks(bytes);
}

} // namespace havenlist::cli
