#include "bookmarks/XmlReading.h"

#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/TextEncoding.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <climits>

namespace havenlist::bookmarks {

std::string_view xmlView(const xmlChar* text)
{
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

int xmlDeclarationOptions(std::string_view bytes)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    if (bytes.substr(0, 5) != "<?xml")
        return 0;
    const std::string_view declaration = bytes.substr(0, bytes.find("?>"));
    const std::size_t name = declaration.find("encoding");
    if (name == std::string_view::npos)
        return 0;
    const std::size_t open = declaration.find_first_of("\"'", name);
    if (open == std::string_view::npos)
        return 0;
    const std::size_t close = declaration.find(declaration[open], open + 1);
    if (close == std::string_view::npos)
        return 0;
    const std::string label(declaration.substr(open + 1, close - open - 1));
    return fitsEightBitText(label) ? 0 : XML_PARSE_IGNORE_ENC;
}

void keepFirstXmlError(void* first, xmlErrorPtr error)
{
    auto* kept = static_cast<std::string*>(first);
    if (!kept->empty() || !error || error->level < XML_ERR_ERROR)
        return;
    std::string message = error->message ? error->message : "error";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    // libxml2's own bound on nesting, told without the option that would lift it.
    if (message.rfind("Excessive depth in document", 0) == 0)
        message = "the document is nested more than " + std::to_string(xmlParserMaxDepth) + " deep";
    *kept = "line " + std::to_string(error->line) + ": " + message;
}

namespace {

// What the prolog pass saw, and the parser to stop once it has seen enough.
struct PrologScan {
    xmlParserCtxtPtr parser = nullptr;
    std::string entity; // the first entity declared, if any
};

void entityDeclared(void* scan, const xmlChar* name)
{
    auto* s = static_cast<PrologScan*>(scan);
    if (s->entity.empty())
        s->entity = name ? std::string(xmlView(name)) : std::string("?");
    xmlStopParser(s->parser);
}

void stopAtFirstElement(void* scan, const xmlChar*, const xmlChar*, const xmlChar*, int,
                        const xmlChar**, int, int, const xmlChar**)
{
    xmlStopParser(static_cast<PrologScan*>(scan)->parser);
}

// The parser may have begun a document (a DTD seen) that nothing takes over from it.
struct FreeParser {
    void operator()(xmlParserCtxt* parser) const
    {
        if (parser->myDoc)
            xmlFreeDoc(parser->myDoc);
        xmlFreeParserCtxt(parser);
    }
};

} // namespace

void refuseDeclaredEntities(std::string_view bytes)
{
    xmlSAXHandler events{};
    events.initialized = XML_SAX2_MAGIC;
    events.entityDecl = [](void* scan, const xmlChar* name, int, const xmlChar*, const xmlChar*,
                           xmlChar*) { entityDeclared(scan, name); };
    events.unparsedEntityDecl = [](void* scan, const xmlChar* name, const xmlChar*, const xmlChar*,
                                   const xmlChar*) { entityDeclared(scan, name); };
    events.startElementNs = stopAtFirstElement;
    // Errors are the real reader's to report.
    events.serror = [](void*, xmlErrorPtr) {};
    PrologScan scan;
    const std::unique_ptr<xmlParserCtxt, FreeParser> parser(
        xmlCreatePushParserCtxt(&events, &scan, nullptr, 0, nullptr));
    if (!parser)
        throw DamagedBookmarkFile("the XML reader could not start");
    scan.parser = parser.get();
    // Nothing outside the file, no substitution: the declarations are only looked at.
    xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    constexpr std::size_t kBlock = 64 * 1024;
    for (std::size_t at = 0; at < bytes.size() || at == 0; at += kBlock) {
        const std::size_t n = std::min(kBlock, bytes.size() - at);
        const bool last = at + n >= bytes.size();
        if (xmlParseChunk(parser.get(), bytes.data() + at, static_cast<int>(n), last) != 0 ||
            parser->disableSAX || last)
            break;
    }
    if (!scan.entity.empty())
        throw DamagedBookmarkFile("the file declares an XML entity (" + scan.entity +
                                  "), which a bookmark file never needs");
}

} // namespace havenlist::bookmarks
