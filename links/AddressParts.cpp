#include "links/AddressParts.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace havenlist::links {
namespace {

bool isAsciiAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The scheme as URLs spell it: a letter, then letters, digits, '+', '-' or '.', then ':'.
// Empty when the address does not start with one.
std::string schemeOf(std::string_view address)
{
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isAsciiAlpha(address[0]))
        return {};
    std::string scheme;
    for (const char c : address.substr(0, colon)) {
        if (!isAsciiAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return {};
        scheme += asciiLower(c);
    }
    return scheme;
}

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlTextDeleter {
    void operator()(char* text) const { curl_free(text); }
};

} // namespace

AddressParts addressParts(std::string_view address)
{
    AddressParts parts;
    const std::string scheme = schemeOf(address);
    if (scheme.empty())
        return parts;
    if (scheme != "http" && scheme != "https") {
        parts.kind = AddressKind::OtherScheme;
        return parts;
    }
    // The cell's bytes go to the parser unchanged; an embedded NUL cannot be a URL.
    if (address.find('\0') != std::string_view::npos)
        return parts;
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url ||
        curl_url_set(url.get(), CURLUPART_URL, std::string(address).c_str(), 0) != CURLUE_OK)
        return parts;
    char* host = nullptr;
    if (curl_url_get(url.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK || !host)
        return parts;
    std::unique_ptr<char, CurlTextDeleter> owned(host);
    if (*host == '\0')
        return parts;
    parts.kind = AddressKind::Web;
    parts.host = host;
    std::transform(parts.host.begin(), parts.host.end(), parts.host.begin(), asciiLower);
    return parts;
}

bool isReservedInvalidHost(std::string_view host)
{
    while (!host.empty() && host.back() == '.')
        host.remove_suffix(1);
    constexpr std::string_view kInvalid = "invalid";
    if (host.size() < kInvalid.size())
        return false;
    const std::string_view tail = host.substr(host.size() - kInvalid.size());
    if (!std::equal(tail.begin(), tail.end(), kInvalid.begin(),
                    [](char a, char b) { return asciiLower(a) == b; }))
        return false;
    return host.size() == kInvalid.size() || host[host.size() - kInvalid.size() - 1] == '.';
}

} // namespace havenlist::links
