#pragma once

#include <stdexcept>

namespace havenlist::cli {

// A command that declines to go on for a reason of the user's (a wrong signature, nothing
// found, no search text): its message goes to standard error and hvl ends with status 1.
class Refusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace havenlist::cli
