#pragma once

#include <string>
#include <string_view>

namespace havenlist::links {

enum class AddressKind {
    Web,         // an http or https URL with a host: requested
    OtherScheme, // file:, javascript:, mailto:, place: ... : never requested
    NotAUrl,     // no scheme, or an http(s) address that does not parse
};

struct AddressParts {
    AddressKind kind = AddressKind::NotAUrl;
    // Lower case, an international name in its ASCII (IDNA, "xn--") form: the key of the
    // per-host limit.
    std::string host;
    // The address as it is requested: as written, or, for an international host name, with the
    // host in its ASCII form, which is what name lookups and the Host header carry.
    std::string requested;
    std::string writtenHost; // the host as the address writes it
};

// Sorts an address out by its scheme and, for http and https, by libcurl's own URL parser, so
// that what is requested is exactly what was checked here. An international host name is
// converted here, from the cell's bytes read as UTF-8 (or, when they are not, as Windows-1252),
// and not by libcurl, whose conversion depends on the process's locale.
AddressParts addressParts(std::string_view address);

// True for an address whose scheme is http or https, in any case.
bool hasWebScheme(std::string_view address);

// True for a host name under the reserved top-level name "invalid", which is never looked up.
bool isReservedInvalidHost(std::string_view host);

// What follows the first '#', empty when there is none.
std::string_view fragmentOf(std::string_view address);

// `address` with `fragment` added when it has no fragment of its own: a redirect whose Location
// has none keeps the fragment of the address that led to it (RFC 9110, 10.2.2).
std::string withFragment(std::string address, std::string_view fragment);

// `address` with its host written as `written` writes it when it is the same host in its ASCII
// form, so that where an international address moved reads as the user wrote it.
std::string spelledAsWritten(const std::string& address, const AddressParts& written);

} // namespace havenlist::links
