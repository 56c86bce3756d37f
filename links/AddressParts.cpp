/*
 * Splits a link address into its scheme, host and requested form, and puts the host's written
 * spelling and the fragment back on the addresses a check ends at. In addressParts the scheme is
 * looked at first, so that only http and https go on to libcurl's URL parser, and libidn2 then
 * converts a host that is not ASCII. The AddressParts it returns is later handed to
 * spelledAsWritten, which recognises the host by its ASCII form and undoes the conversion. Nothing
 * is kept between calls.
 */
#include "links/AddressParts.h"

#include "bookmarks/TextEncoding.h"

#include <curl/curl.h>
#include <idn2.h>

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

bool isAscii(std::string_view text)
{
    // Where char is signed, bytes from 0x80 up are negative and would pass as ASCII without the
    // cast.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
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
using Url = std::unique_ptr<CURLU, UrlDeleter>;

struct CurlTextDeleter {
    void operator()(char* text) const { curl_free(text); }
};

// One part of a parsed URL; false when it has none.
bool urlPart(CURLU* url, CURLUPart which, std::string& out)
{
    char* text = nullptr;
    if (curl_url_get(url, which, &text, 0) != CURLUE_OK || !text)
        return false;
    // libcurl allocates the text and it must go back through curl_free, even if the copy into out
    // throws. On failure out keeps what it held.
    const std::unique_ptr<char, CurlTextDeleter> owned(text);
    out = text;
    return true;
}

Url parsedUrl(const std::string& address)
{
    Url url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK)
        return nullptr;
    return url;
}

// The host's ASCII form by IDNA2008 with the mapping of UTS #46, falling back to its
// transitional processing for names IDNA2008 disallows: libcurl's own choice. Empty when the
// name cannot be converted.
std::string asciiHost(const std::string& host)
{
    // Returned with its case unchanged, so that addressParts sees no difference and requests the
    // address exactly as written.
    if (isAscii(host))
        return host;
    const std::string text = bookmarks::utf8FromAnyBytes(host);
    const auto* input = reinterpret_cast<const uint8_t*>(text.c_str());
    uint8_t* converted = nullptr;
    int rc = idn2_lookup_u8(input, &converted, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
    if (rc == IDN2_DISALLOWED)
        rc = idn2_lookup_u8(input, &converted, IDN2_TRANSITIONAL);
    if (rc != IDN2_OK || !converted)
        return {};
    std::string ascii(reinterpret_cast<const char*>(converted));
    idn2_free(converted);
    return ascii;
}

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
    const std::string written(address);
    const Url url = parsedUrl(written);
    std::string host;
    if (!url || !urlPart(url.get(), CURLUPART_HOST, host) || host.empty())
        return parts;
    std::string ascii = asciiHost(host);
    if (ascii.empty())
        return parts;
    parts.requested = written;
    if (ascii != host && (curl_url_set(url.get(), CURLUPART_HOST, ascii.c_str(), 0) != CURLUE_OK ||
                          !urlPart(url.get(), CURLUPART_URL, parts.requested)))
        return parts;
    // Set only once every step has succeeded; the returns above leave NotAUrl and an empty host.
    parts.kind = AddressKind::Web;
    parts.writtenHost = std::move(host);
    parts.host = std::move(ascii);
    // Lowered so that "Example.COM" and "example.com" count as one host under the per-host limit.
    std::transform(parts.host.begin(), parts.host.end(), parts.host.begin(), asciiLower);
    return parts;
}

bool hasWebScheme(std::string_view address)
{
    const std::string scheme = schemeOf(address);
    return scheme == "http" || scheme == "https";
}

bool isReservedInvalidHost(std::string_view host)
{
    // A fully qualified name may end in a dot, so "a.invalid." has to match as well.
    while (!host.empty() && host.back() == '.')
        host.remove_suffix(1);
    constexpr std::string_view kInvalid = "invalid";
    if (host.size() < kInvalid.size())
        return false;
    const std::string_view tail = host.substr(host.size() - kInvalid.size());
    if (!std::equal(tail.begin(), tail.end(), kInvalid.begin(),
                    [](char a, char b) { return asciiLower(a) == b; }))
        return false;
    // The tail must be a whole label: "a.invalid" has a dot before it and matches, "notinvalid"
    // has a "t" there and does not.
    return host.size() == kInvalid.size() || host[host.size() - kInvalid.size() - 1] == '.';
}

// The result points into the caller's bytes and lasts only as long as they do. "x#" gives an empty
// fragment, just as "x" does.
std::string_view fragmentOf(std::string_view address)
{
    const std::size_t hash = address.find('#');
    return hash == std::string_view::npos ? std::string_view() : address.substr(hash + 1);
}

std::string withFragment(std::string address, std::string_view fragment)
{
    // A bare '#' at the end counts as a fragment of the address's own, so nothing is added to it.
    if (!fragment.empty() && address.find('#') == std::string::npos) {
        address += '#';
        address += fragment;
    }
    return address;
}

std::string spelledAsWritten(const std::string& address, const AddressParts& written)
{
    if (written.writtenHost.empty() || isAscii(written.writtenHost))
        return address;
    const Url url = parsedUrl(address);
    std::string host, respelled;
    if (!url || !urlPart(url.get(), CURLUPART_HOST, host))
        return address;
    // written.host is in lower case, so this one has to be too before they are compared.
    std::transform(host.begin(), host.end(), host.begin(), asciiLower);
    // A redirect may have led to another host, whose address is then returned untouched.
    if (host != written.host ||
        curl_url_set(url.get(), CURLUPART_HOST, written.writtenHost.c_str(), 0) != CURLUE_OK ||
        !urlPart(url.get(), CURLUPART_URL, respelled))
        return address;
    return respelled;
}

} // namespace havenlist::links
