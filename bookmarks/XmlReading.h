#pragma once

#include <libxml/parser.h>

#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace havenlist::bookmarks {

// What the readers of XML bookmark files share: libxml2's SAX2 parser, fed the file as its
// streaming reader would be fed it, with the nodes told as events instead of built into a tree
// that is thrown away again node by node.
class XmlEvents {
public:
    virtual ~XmlEvents() = default;

    // An element begins (its end follows at once for an empty one). `name` is its local name,
    // or prefix:name when the prefix names no namespace.
    virtual void element(std::string_view name) = 0;
    virtual void end() = 0;
    // Text or CDATA, in as many pieces as the parser gives it.
    virtual void text(std::string_view piece) = 0;
    // An entity reference left as it stands (`name` without & and ;).
    virtual void reference(std::string_view name) = 0;

    // Within element(): the value of the element's attribute `name` (no namespace) as libxml2's
    // tree gives it, a default from the document type included; false when there is none.
    bool attribute(std::string_view name, std::string& value) const;

private:
    friend class XmlEventParser;
    void* parser_ = nullptr; // the xmlParserCtxt, while element() runs
    const xmlChar* elementName_ = nullptr;
    const xmlChar* elementPrefix_ = nullptr;
    int attributeCount_ = 0;
    const xmlChar** attributes_ = nullptr;
};

// Parses `bytes` (options as xmlCtxtUseOptions takes them) and tells `events` every node. Keeps
// every bound of libxml2's streaming reader: the parser's own (nesting 256 deep, no entity
// expansion) and the tree's (10 MB in one text node without XML_PARSE_HUGE). Throws
// DamagedBookmarkFile with the first error ("line N: message"); an exception from an event
// comes out as it is, unless the parser found the document broken within the same block the
// streaming reader would have taken, as that reader would have reported the breakage first.
void parseXmlEvents(std::string_view bytes, int options, XmlEvents& events);

// A text libxml2 gives, as a view (empty for none).
std::string_view xmlView(const xmlChar* text);

// The options a file's own XML declaration calls for: XML_PARSE_IGNORE_ENC when the file is 8-bit
// text (its declaration reads as ASCII) and the encoding it declares cannot be that of 8-bit
// text (UTF-16, UTF-32, UTF-7, or a name nobody knows), so that it reads as UTF-8, as browsers
// read it; 0 otherwise.
int xmlDeclarationOptions(std::string_view bytes);

// libxml2's structured error handler: keeps the first error ("line N: message") in the
// std::string that `first` points to.
void keepFirstXmlError(void* first, xmlErrorPtr error);

// Refuses (DamagedBookmarkFile) a document whose type declaration declares an entity, general
// or parameter, parsed or not. libxml2 expands an internal entity inside an attribute value
// whatever the options, and entities that name each other multiply a few hundred bytes into
// gigabytes; no bookmark file declares one. Only the prolog is parsed, a block at a time, up to
// the first element.
void refuseDeclaredEntities(std::string_view bytes);

} // namespace havenlist::bookmarks
