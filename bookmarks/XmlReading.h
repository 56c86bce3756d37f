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

} // namespace havenlist::bookmarks
