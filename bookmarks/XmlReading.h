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

// libxml2's structured error handler: keeps the first error ("line N: message") in the
// std::string that `first` points to.
void keepFirstXmlError(void* first, xmlErrorPtr error);

} // namespace havenlist::bookmarks
