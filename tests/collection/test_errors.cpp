// The one table of error texts, the runtime's numbers and the error box's full-stop rule.
#include "collection/Errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <stdexcept>

using namespace havenlist;

namespace {

// One errno goes in as err; the other three fields are what must come out. The shown text is
// what() after asShownInErrorBox, so it carries the full stop that what() itself lacks.
struct IoCase {
    int err;
    int number;
    ErrorCode code;
    const char* shown;
};

TEST(IoErrors, SystemFailuresReadAsTheRuntimeNamesThem)
{
    // The mapping is many to one: ENOTDIR and ENAMETOOLONG both give 3, EACCES and EROFS both give
    // 5. An errno without a name of its own keeps its number and puts it in the text, so the last
    // row holds only where EWOULDBLOCK is 11, as on Linux.
    const IoCase cases[] = {
        {ENOENT, 2, ErrorCode::FileNotFound, "File not found."},
        {ENOTDIR, 3, ErrorCode::InvalidFileName, "Invalid filename."},
        {ENAMETOOLONG, 3, ErrorCode::InvalidFileName, "Invalid filename."},
        {EMFILE, 4, ErrorCode::TooManyOpenFiles, "Too many open files."},
        {EACCES, 5, ErrorCode::AccessDenied, "File access denied."},
        {EROFS, 5, ErrorCode::AccessDenied, "File access denied."},
        {ENOSPC, 101, ErrorCode::DiskFull, "Disk full."},
        {EDQUOT, 101, ErrorCode::DiskFull, "Disk full."},
        {EWOULDBLOCK, EWOULDBLOCK, ErrorCode::OtherIo, "I/O error 11."},
    };
    for (const IoCase& c : cases) {
        const IoError e = IoError::fromErrno(c.err);
        EXPECT_EQ(e.number(), c.number) << c.err;
        EXPECT_EQ(e.code(), c.code) << c.err;
        EXPECT_EQ(asShownInErrorBox(e.what()), c.shown) << c.err;
        EXPECT_EQ(kindOf(e.code()), ErrorKind::Failure) << c.err;
    }
}

TEST(IoErrors, NamedCodesCarryTheRuntimesNumbers)
{
    EXPECT_EQ(IoError(ErrorCode::InvalidNumericInput).number(), 106);
    EXPECT_STREQ(IoError(ErrorCode::InvalidNumericInput).what(), "Invalid numeric input");
    // A code with a number but no wording of its own, such as FileNotOpen, falls back to the
    // numbered text.
    EXPECT_EQ(IoError(ErrorCode::ReadBeyondEndOfFile).number(), 100);
    EXPECT_STREQ(IoError(ErrorCode::FileNotOpen).what(), "I/O error 103");
    // A number the runtime names reads as its code whichever way it was made.
    EXPECT_EQ(IoError(106).code(), ErrorCode::InvalidNumericInput);
    EXPECT_EQ(IoError(101).code(), ErrorCode::DiskFull);
}

TEST(ErrorKinds, RefusalsAreTheUsersAndFailuresTheSystems)
{
    for (ErrorCode code : {ErrorCode::IncorrectFileVersion, ErrorCode::NotBookmarkFile,
                           ErrorCode::DamagedBookmarkFile, ErrorCode::NoLinks,
                           ErrorCode::TooManyEntries, ErrorCode::Refused})
        EXPECT_EQ(kindOf(code), ErrorKind::Refusal) << Error::textFor(code);
    for (ErrorCode code : {ErrorCode::FileNotFound, ErrorCode::DiskFull, ErrorCode::OtherIo,
                           ErrorCode::LinkCheckFailed, ErrorCode::OutOfMemory,
                           ErrorCode::Unexpected, ErrorCode::NoDefaultPrinter})
        EXPECT_EQ(kindOf(code), ErrorKind::Failure) << Error::textFor(code);
    EXPECT_STREQ(Error(ErrorCode::IncorrectFileVersion).what(), "Incorrect File Version !");
}

// The rule compares the last byte with '.', which is 0x2E. '!' (0x21) and '-' (0x2D) sort below it
// and get no stop, while '/' (0x2F) and '0' (0x30) do. The accented text ends in byte 0xA9, which
// must be compared as unsigned: as a negative char it would sort below and lose its stop. An empty
// text has no last byte and stays empty.
TEST(ErrorBox, AddsAFullStopOnlyAfterACharacterThatSortsAfterIt)
{
    const std::pair<std::string, std::string> cases[] = {
        {"File not found", "File not found."},
        {"Incorrect File Version !", "Incorrect File Version !"},
        {"ends in a stop.", "ends in a stop."},
        {"ends in a dash-", "ends in a dash-"},
        {"ends in a slash/", "ends in a slash/."},
        {"ends in 0", "ends in 0."},
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9."},
        {"", ""},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(asShownInErrorBox(text), shown) << text;
}

// Returns the exception that raise lets out, of whatever type, or null when it returns normally.
// The exception_ptr keeps the exception alive after the handler ends, so errorOf can examine it
// later.
std::exception_ptr thrown(const std::function<void()>& raise)
{
    try {
        raise();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

TEST(ErrorOf, EveryExceptionBecomesAnError)
{
    const Error kept = errorOf(thrown([] { throw IoError(ErrorCode::DiskFull); }));
    EXPECT_EQ(kept.code(), ErrorCode::DiskFull);
    EXPECT_STREQ(kept.what(), "Disk full");
    const Error memory = errorOf(thrown([] { throw std::bad_alloc(); }));
    EXPECT_EQ(memory.code(), ErrorCode::OutOfMemory);
    EXPECT_STREQ(memory.what(), "Out of memory");
    // An exception without a code of its own keeps its what() text under Unexpected.
    const Error other = errorOf(thrown([] { throw std::out_of_range("row 7"); }));
    EXPECT_EQ(other.code(), ErrorCode::Unexpected);
    EXPECT_STREQ(other.what(), "row 7");
    // An int has no what() to take over, so the fixed text stands in.
    const Error bare = errorOf(thrown([] { throw 1; }));
    EXPECT_EQ(bare.code(), ErrorCode::Unexpected);
    EXPECT_STREQ(bare.what(), "Unexpected error");
}

} // namespace
