#include "bookmarks/XmlReading.h"

#include "bookmarks/TextEncoding.h"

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
    *kept = "line " + std::to_string(error->line) + ": " + message;
}

} // namespace havenlist::bookmarks
