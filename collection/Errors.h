#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace havenlist {

// Every reason a command of the program can end early, whichever front end runs it.
enum class ErrorCode {
    // The runtime's I/O errors; ioNumberOf() gives the runtime's number for each.
    FileNotFound,
    InvalidFileName,
    TooManyOpenFiles,
    AccessDenied,
    ReadBeyondEndOfFile,
    DiskFull,
    FileNotOpen,
    InvalidNumericInput,
    // Any other I/O failure, named by the system's own number.
    OtherIo,
    // A save that would replace a version of the file this program has not seen.
    FileChanged,
    // The user's data or request refused: nothing was changed.
    IncorrectFileVersion, // a file whose first line is not the signature line
    NotBookmarkFile,
    DamagedBookmarkFile, // a bookmark file its reader could not read to its end
    NoLinks,
    TooManyEntries, // more entries than a collection file holds
    Refused,        // any other refusal; the text says why
    // Failures of the program's surroundings that are not file operations.
    NoDefaultPrinter,
    PrinterOperationNotSupported,
    PrinterNotValid,
    PrintingInProgress,
    LinkCheckFailed, // the HTTP client could not start or failed
    OutOfMemory,
    Unexpected,
};

// Whether the fault lies in what the user gave (hvl ends with status 1) or in the files and the
// system (status 2).
enum class ErrorKind { Refusal, Failure };

ErrorKind kindOf(ErrorCode code);

// The root of every error the program raises: it ends the running command and is shown in the
// default error box (or, by hvl, on standard error); what() is the text shown.
class Error : public std::runtime_error {
public:
    // The code's own text from the one table of texts.
    explicit Error(ErrorCode code);
    // A text that names the particulars ("No links in list.html").
    Error(ErrorCode code, const std::string& text);

    ErrorCode code() const { return code_; }

    // The text a code has when nothing more particular is known.
    static std::string textFor(ErrorCode code);

private:
    ErrorCode code_;
};

// A failed file operation, with the runtime's error number (2 file not found, 3 invalid
// filename, 4 too many open files, 5 access denied, 100 read beyond end of file, 101 disk full,
// 103 file not open, 106 invalid numeric input, otherwise the system's own number).
class IoError : public Error {
public:
    explicit IoError(ErrorCode code);
    // A runtime number as codeForErrno() gives it.
    explicit IoError(int number);
    int number() const { return number_; }

    static int numberOf(ErrorCode code);
    // Maps a system errno to the runtime's number.
    static int codeForErrno(int err);
    static IoError fromErrno(int err) { return IoError(codeForErrno(err)); }

private:
    int number_;
};

// The error box's rule: a full stop is added when the text's last character (byte) sorts after
// '.'.
std::string asShownInErrorBox(std::string text);

// What a front end reports for an exception that ended a command: an Error as it is, running
// out of memory as OutOfMemory, anything else as Unexpected with its own text.
Error errorOf(std::exception_ptr caught);

} // namespace havenlist
