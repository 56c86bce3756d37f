#pragma once

#include <stdexcept>
#include <string>

namespace havenlist {

// An error that ends the running command and is shown in the default error box; what() is the
// text shown.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failed file operation, carrying the runtime's error code (2 file not found, 3 invalid
// filename, 4 too many open files, 5 access denied, 100 read beyond end of file, 101 disk full,
// 106 invalid numeric input, otherwise the system's own code).
class IoError : public Error {
public:
    explicit IoError(int code);
    int code() const { return code_; }

    // The one place the texts are chosen.
    static std::string textFor(int code);
    // Maps a system errno to the runtime's code.
    static int codeForErrno(int err);
    static IoError fromErrno(int err) { return IoError(codeForErrno(err)); }

private:
    int code_;
};

} // namespace havenlist
