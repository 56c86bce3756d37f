/*
 * Ties error codes, runtime I/O numbers and texts together through one table that each lookup
 * searches from the top. A system errno passes through codeForErrno to a number, the IoError
 * constructor turns that number back into a code and a text, and a front end can report the result
 * through errorOf and asShownInErrorBox. A new ErrorCode needs a row in the table, or it is
 * reported as unexpected.
 */
#include "collection/Errors.h"

#include <array>
#include <cerrno>
#include <new>

namespace havenlist {
namespace {

struct ErrorFacts {
    ErrorCode code;
    ErrorKind kind;
    int ioNumber; // the runtime's number; 0 for an error that is no I/O error
    const char* text;
};

// The one table of the program's error texts.
constexpr std::array kErrors{
    ErrorFacts{ErrorCode::FileNotFound, ErrorKind::Failure, 2, "File not found"},
    ErrorFacts{ErrorCode::InvalidFileName, ErrorKind::Failure, 3, "Invalid filename"},
    ErrorFacts{ErrorCode::TooManyOpenFiles, ErrorKind::Failure, 4, "Too many open files"},
    ErrorFacts{ErrorCode::AccessDenied, ErrorKind::Failure, 5, "File access denied"},
    ErrorFacts{ErrorCode::ReadBeyondEndOfFile, ErrorKind::Failure, 100, "Read beyond end of file"},
    ErrorFacts{ErrorCode::DiskFull, ErrorKind::Failure, 101, "Disk full"},
    ErrorFacts{ErrorCode::FileNotOpen, ErrorKind::Failure, 103, "I/O error 103"},
    ErrorFacts{ErrorCode::InvalidNumericInput, ErrorKind::Failure, 106, "Invalid numeric input"},
    ErrorFacts{ErrorCode::OtherIo, ErrorKind::Failure, 0, "I/O error"},
    ErrorFacts{ErrorCode::FileChanged, ErrorKind::Failure, 0, "changed by another program"},
    ErrorFacts{ErrorCode::IncorrectFileVersion, ErrorKind::Refusal, 0, "Incorrect File Version !"},
    ErrorFacts{ErrorCode::NotBookmarkFile, ErrorKind::Refusal, 0, "Not a bookmark file"},
    ErrorFacts{ErrorCode::DamagedBookmarkFile, ErrorKind::Refusal, 0,
               "Cannot read the bookmark file to its end"},
    ErrorFacts{ErrorCode::NoLinks, ErrorKind::Refusal, 0, "No links"},
    ErrorFacts{ErrorCode::TooManyEntries, ErrorKind::Refusal, 0,
               "A collection file holds at most 10000000 entries"},
    ErrorFacts{ErrorCode::Refused, ErrorKind::Refusal, 0, "Refused"},
    ErrorFacts{ErrorCode::NoDefaultPrinter, ErrorKind::Failure, 0,
               "There is no default printer currently selected"},
    ErrorFacts{ErrorCode::PrinterOperationNotSupported, ErrorKind::Failure, 0,
               "Operation not supported on selected printer"},
    ErrorFacts{ErrorCode::PrinterNotValid, ErrorKind::Failure, 0, "Printer selected is not valid"},
    ErrorFacts{ErrorCode::PrintingInProgress, ErrorKind::Failure, 0, "Printing in progress"},
    ErrorFacts{ErrorCode::LinkCheckFailed, ErrorKind::Failure, 0, "The HTTP client failed"},
    ErrorFacts{ErrorCode::OutOfMemory, ErrorKind::Failure, 0, "Out of memory"},
    ErrorFacts{ErrorCode::Unexpected, ErrorKind::Failure, 0, "Unexpected error"},
};

// A code without a row gets the last one, so Unexpected has to stay at the end of the table. The
// reference points into a constant and stays valid.
const ErrorFacts& factsOf(ErrorCode code)
{
    for (const ErrorFacts& facts : kErrors)
        if (facts.code == code)
            return facts;
    return kErrors.back();
}

ErrorCode codeForNumber(int number)
{
    // Rows with 0 have no runtime number and are passed over; a number found in no row becomes
    // OtherIo.
    for (const ErrorFacts& facts : kErrors)
        if (facts.ioNumber != 0 && facts.ioNumber == number)
            return facts.code;
    return ErrorCode::OtherIo;
}

std::string textForNumber(int number)
{
    const ErrorCode code = codeForNumber(number);
    // OtherIo's own text has no number, so it is added here: 32 gives "I/O error 32", while 5
    // gives "File access denied".
    return code == ErrorCode::OtherIo ? "I/O error " + std::to_string(number)
                                      : Error::textFor(code);
}

} // namespace

ErrorKind kindOf(ErrorCode code)
{
    return factsOf(code).kind;
}

// An error is also made where no descriptor is left (the link check's "Too many open files."),
// and there the sanitizer's check of the new object's dynamic type, which needs a pipe to read
// memory safely, fails and reports a sound object as broken: the check is off for these two.
#define HAVENLIST_NO_VPTR_CHECK __attribute__((no_sanitize("vptr")))

HAVENLIST_NO_VPTR_CHECK Error::Error(ErrorCode code)
    : std::runtime_error(textFor(code)), code_(code)
{
}

HAVENLIST_NO_VPTR_CHECK Error::Error(ErrorCode code, const std::string& text)
    : std::runtime_error(text), code_(code)
{
}

std::string Error::textFor(ErrorCode code)
{
    return factsOf(code).text;
}

IoError::IoError(ErrorCode code) : Error(code), number_(numberOf(code)) {}

// The number is kept beside the code because OtherIo alone would not tell which system error it
// was.
IoError::IoError(int number) : Error(codeForNumber(number), textForNumber(number)), number_(number)
{
}

int IoError::numberOf(ErrorCode code)
{
    return factsOf(code).ioNumber;
}

int IoError::codeForErrno(int err)
{
    // Several errno values share a number, so the original cannot be recovered from it: ENOSPC and
    // EDQUOT both give 101.
    switch (err) {
    case ENOENT:
        return numberOf(ErrorCode::FileNotFound);
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
        return numberOf(ErrorCode::InvalidFileName);
    case EMFILE:
    case ENFILE:
        return numberOf(ErrorCode::TooManyOpenFiles);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return numberOf(ErrorCode::AccessDenied);
    case ENOSPC:
    case EDQUOT:
    case EFBIG: // past the largest file the process or the file system allows
        return numberOf(ErrorCode::DiskFull);
    default:
        return err;
    }
}

std::string asShownInErrorBox(std::string text)
{
    // The cast makes bytes from 0x80 up, as in UTF-8 text, compare above '.' even where char is
    // signed. "Disk full" gains a full stop; "Incorrect File Version !" does not, as '!' is 33 and
    // '.' is 46.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

// The pointer must hold an exception, since rethrowing a null one is undefined. The handlers run
// from special to general: Error and bad_alloc both derive from std::exception and would otherwise
// end as Unexpected.
Error errorOf(std::exception_ptr caught)
{
    try {
        std::rethrow_exception(caught);
    } catch (const Error& e) {
        // Copies only the Error part: an IoError keeps its code and text but loses number().
        return e;
    } catch (const std::bad_alloc&) {
        return Error(ErrorCode::OutOfMemory);
    } catch (const std::exception& e) {
        return Error(ErrorCode::Unexpected, e.what());
    } catch (...) {
        return Error(ErrorCode::Unexpected);
    }
}

} // namespace havenlist
