#pragma once

#include <string>

namespace havenlist::links {

enum class Verdict {
    Fine,    // the address answers with a working page
    Moved,   // permanently redirected to a working page
    Dead,    // an HTTP error, a failure below HTTP, or not a URL
    Skipped, // a scheme other than http and https: not requested
};

// What the check found for one address.
struct LinkResult {
    Verdict verdict = Verdict::Dead;
    // "ok", "moved", "skipped", the final answer's HTTP status code ("404"), or one word for a
    // failure below HTTP: "dns", "refused", "timeout", "tls", "reset", "invalid".
    std::string status;
    std::string finalAddress; // where a moved address ends
};

} // namespace havenlist::links
