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
    std::string host; // lower case; the key of the per-host limit
};

// Sorts an address out by its scheme and, for http and https, by libcurl's own URL parser, so
// that what is requested is exactly what was checked here.
AddressParts addressParts(std::string_view address);

// True for a host name under the reserved top-level name "invalid", which is never looked up.
bool isReservedInvalidHost(std::string_view host);

} // namespace havenlist::links
