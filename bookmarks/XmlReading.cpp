#include "bookmarks/XmlReading.h"

namespace havenlist::bookmarks {

std::string_view xmlView(const xmlChar* text)
{
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

void keepFirstXmlError(void* first, xmlErrorPtr error)
{
    auto* kept = static_cast<std::string*>(first);
    if (!kept->empty() || !error || error->level < XML_ERR_ERROR)
        return;
    std::string message = error->message ? error->message : "error";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    *kept = "line " + std::to_string(error->line) + ": " + message;
}

} // namespace havenlist::bookmarks
