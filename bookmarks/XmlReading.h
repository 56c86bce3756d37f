#pragma once

#include <libxml/xmlreader.h>

#include <memory>
#include <string>
#include <string_view>

namespace havenlist::bookmarks {

// What the readers of XML bookmark files share over libxml2's streaming reader.
struct FreeXmlReader {
    void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};
using XmlReader = std::unique_ptr<xmlTextReader, FreeXmlReader>;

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
