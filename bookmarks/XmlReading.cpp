#include "bookmarks/XmlReading.h"

#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/TextEncoding.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <libxml/valid.h>

#include <algorithm>
#include <climits>
#include <utility>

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

namespace {

// An attribute value as the parser hands it over (an '&' kept as "&#38;", to be read again) as
// the tree reads it: character references replaced.
void attributeText(std::string_view raw, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < raw.size();) {
        if (raw[i] == '&' && i + 2 < raw.size() && raw[i + 1] == '#') {
            const bool hex = raw[i + 2] == 'x';
            const std::size_t digits = i + (hex ? 3 : 2);
            const std::size_t semicolon = raw.find(';', digits);
            unsigned long c = 0;
            bool ok = semicolon != std::string_view::npos && semicolon > digits &&
                      semicolon - digits <= 8;
            for (std::size_t k = digits; ok && k < semicolon; ++k) {
                const char d = raw[k];
                if (d >= '0' && d <= '9')
                    c = c * (hex ? 16 : 10) + static_cast<unsigned long>(d - '0');
                else if (hex && (d | 0x20) >= 'a' && (d | 0x20) <= 'f')
                    c = c * 16 + static_cast<unsigned long>((d | 0x20) - 'a' + 10);
                else
                    ok = false;
            }
            if (ok && c > 0 && c <= 0x10FFFF) {
                appendUtf8(out, static_cast<char32_t>(c));
                i = semicolon + 1;
                continue;
            }
        }
        out += raw[i++];
    }
}

// What xmlTextReader hands libxml2's push parser at a time.
constexpr std::size_t kReaderBlock = 512;

} // namespace

bool XmlEvents::attribute(std::string_view name, std::string& value) const
{
    for (int i = 0; i < attributeCount_; ++i) {
        const xmlChar* const* a = attributes_ + 5 * i; // local name, prefix, URI, value, end
        if (a[1] || a[2] || xmlView(a[0]) != name)
            continue;
        const std::string_view raw(reinterpret_cast<const char*>(a[3]),
                                   static_cast<std::size_t>(a[4] - a[3]));
        if (raw.find('&') == std::string_view::npos)
            value.assign(raw);
        else
            attributeText(raw, value);
        return true;
    }
    // The tree falls back on a default the document type declares, given as declared.
    const auto* parser = static_cast<const xmlParserCtxt*>(parser_);
    if (!parser || !parser->myDoc || !parser->myDoc->intSubset)
        return false;
    std::string element(xmlView(elementName_));
    if (elementPrefix_)
        element = std::string(xmlView(elementPrefix_)) + ":" + element;
    const std::string attributeName(name);
    xmlAttributePtr declared =
        xmlGetDtdQAttrDesc(parser->myDoc->intSubset, BAD_CAST element.c_str(),
                           BAD_CAST attributeName.c_str(), nullptr);
    if (!declared || !declared->defaultValue)
        return false;
    value.assign(xmlView(declared->defaultValue));
    return true;
}

class XmlEventParser {
public:
    XmlEventParser(XmlEvents& events, int options) : events_(events), options_(options) {}

    void parse(std::string_view bytes)
    {
        xmlSAXHandler handler;
        xmlSAXVersion(&handler, 2);
        handler.startElementNs = startElement;
        handler.endElementNs = endElement;
        handler.characters = characters;
        handler.ignorableWhitespace = characters;
        handler.cdataBlock = characters;
        handler.reference = reference;
        handler.comment = [](void* parser, const xmlChar*) { of(parser).textNode_ = false; };
        handler.processingInstruction = [](void* parser, const xmlChar*, const xmlChar*) {
            of(parser).textNode_ = false;
        };
        // As the streaming reader begins: the first four bytes tell the encoding, and what goes
        // wrong while they are looked at is libxml2's to print, not kept.
        const std::size_t first = bytes.size() >= 4 ? 4 : 0;
        const std::unique_ptr<xmlParserCtxt, FreeParser> parser(xmlCreatePushParserCtxt(
            &handler, nullptr, bytes.data(), static_cast<int>(first), nullptr));
        if (!parser)
            throw DamagedBookmarkFile("the XML reader could not start");
        parser->_private = this;
        parser->sax->serror = [](void* parser, xmlErrorPtr error) {
            keepFirstXmlError(&of(parser).error_, error);
        };
        parser->linenumbers = 1;
        parser->dictNames = 1;
        xmlCtxtUseOptions(parser.get(), options_);
        for (std::size_t at = first; at < bytes.size(); at += kReaderBlock) {
            const std::size_t n = std::min(kReaderBlock, bytes.size() - at);
            block(parser.get(),
                  xmlParseChunk(parser.get(), bytes.data() + at, static_cast<int>(n), 0), false);
        }
        block(parser.get(), xmlParseChunk(parser.get(), nullptr, 0, 1), true);
        if (!error_.empty())
            throw DamagedBookmarkFile(error_);
    }

private:
    static XmlEventParser& of(void* parser)
    {
        return *static_cast<XmlEventParser*>(static_cast<xmlParserCtxt*>(parser)->_private);
    }

    // After a block: throws what the streaming reader would have thrown by now. That reader
    // stops at a broken block before it hands out the nodes in it.
    // The root element, though, it hands out only once a block ends with the root still open,
    // or at the end of the document.
    void block(xmlParserCtxt* parser, int rc, bool last)
    {
        if (rc != 0 || parser->wellFormed == 0 || treeBound_)
            throw DamagedBookmarkFile(error_.empty() ? "the XML reader stopped" : error_);
        if (pending_ && (!pendingAtRoot_ || depth_ > 0 || last))
            std::rethrow_exception(pending_);
    }

    template <typename Event> void tell(Event event)
    {
        if (pending_)
            return;
        try {
            event();
        } catch (...) {
            // Not through libxml2's C frames: kept until its block is parsed.
            pending_ = std::current_exception();
        }
    }

    static void startElement(void* ctx, const xmlChar* name, const xmlChar* prefix,
                             const xmlChar* uri, int, const xmlChar**, int attributeCount,
                             int defaulted, const xmlChar** attributes)
    {
        XmlEventParser& p = of(ctx);
        p.textNode_ = false;
        // The tree's bound on its stack of open elements.
        if (p.depth_ > xmlParserMaxDepth && !(p.options_ & XML_PARSE_HUGE)) {
            p.treeBound(ctx, "the document is nested more than " +
                                 std::to_string(xmlParserMaxDepth) + " deep");
            return;
        }
        ++p.depth_;
        if (p.pending_)
            return;
        XmlEvents& e = p.events_;
        e.parser_ = ctx;
        e.elementName_ = name;
        e.elementPrefix_ = prefix;
        // The tree leaves out the defaults the parser added (the document type's defaults
        // are looked up there instead) unless asked to complete the attributes.
        if (!(static_cast<xmlParserCtxt*>(ctx)->loadsubset & XML_COMPLETE_ATTRS))
            attributeCount -= defaulted;
        e.attributeCount_ = attributeCount;
        e.attributes_ = attributes;
        // A prefix that names no namespace stays in the name, as in the tree.
        std::string_view shown = xmlView(name);
        if (prefix && !uri) {
            p.name_.assign(xmlView(prefix)).append(":").append(shown);
            shown = p.name_;
        }
        p.tell([&] { e.element(shown); });
        p.pendingAtRoot_ = p.pending_ && !p.rootSeen_;
        p.rootSeen_ = true;
        e.parser_ = nullptr;
        e.attributes_ = nullptr;
        e.attributeCount_ = 0;
    }

    static void endElement(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        XmlEventParser& p = of(ctx);
        p.textNode_ = false;
        if (p.depth_ > 0)
            --p.depth_;
        p.tell([&] { p.events_.end(); });
    }

    static void characters(void* ctx, const xmlChar* text, int length)
    {
        XmlEventParser& p = of(ctx);
        const auto n = static_cast<std::size_t>(length);
        // The tree's bound: one text node, grown piece by piece, stays within
        // XML_MAX_TEXT_LENGTH (its first piece is taken whole).
        if (p.textNode_) {
            if (p.textLength_ + n > XML_MAX_TEXT_LENGTH && !(p.options_ & XML_PARSE_HUGE)) {
                p.treeBound(ctx, "xmlSAX2Characters: huge text node");
                return;
            }
            p.textLength_ += n;
        } else {
            p.textNode_ = true;
            p.textLength_ = n;
        }
        p.tell([&] { p.events_.text(std::string_view(reinterpret_cast<const char*>(text), n)); });
    }

    // Stops where building the tree would have stopped, with the tree's error.
    void treeBound(void* ctx, const std::string& message)
    {
        auto* parser = static_cast<xmlParserCtxt*>(ctx);
        if (error_.empty())
            error_ =
                "line " + std::to_string(parser->input ? parser->input->line : 0) + ": " + message;
        treeBound_ = true;
        xmlStopParser(parser);
    }

    static void reference(void* ctx, const xmlChar* name)
    {
        XmlEventParser& p = of(ctx);
        p.textNode_ = false;
        p.tell([&] { p.events_.reference(xmlView(name)); });
    }

    XmlEvents& events_;
    const int options_;
    std::string error_;
    std::string name_;
    std::exception_ptr pending_;
    bool textNode_ = false; // the last node is text that more text joins
    std::size_t textLength_ = 0;
    std::size_t depth_ = 0; // elements open
    bool rootSeen_ = false;
    bool pendingAtRoot_ = false; // the exception kept came from the root element
    bool treeBound_ = false;
};

void parseXmlEvents(std::string_view bytes, int options, XmlEvents& events)
{
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        throw DamagedBookmarkFile("the file is larger than the XML reader takes (2 GB)");
    XmlEventParser(events, options).parse(bytes);
}

} // namespace havenlist::bookmarks
