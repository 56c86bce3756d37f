#include "collection/CollectionReader.h"

#include "collection/CollectionFormat.h"
#include "collection/CountConversion.h"
#include "collection/Errors.h"
#include "collection/LineCursor.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace havenlist {
namespace {

constexpr char kSub = 26;
constexpr std::size_t kFirstBlock = 64 * 1024;

} // namespace

CollectionReader::CollectionReader(const std::string& path, const LockWait& wait)
    : lock_(LockedFile::acquire(path, LockKind::Shared, wait)), file_(lock_.duplicate()),
      stamp_(lock_.stamp())
{
}

CollectionReader::CollectionReader(const LockedFile& held)
    : file_(held.duplicate()), stamp_(held.stamp())
{
}

void CollectionReader::close()
{
    file_.close();
    lock_.release();
}

CollectionReader::~CollectionReader() = default;

bool CollectionReader::signatureMatches()
{
    // Asked again, the answer stands: line 1 has gone by, and a mismatch has closed the file.
    if (firstLineRead_)
        return file_.isOpen();
    const bool matches = firstLine() == kSignatureLine;
    if (!matches)
        close();
    return matches;
}

std::string_view CollectionReader::firstLine()
{
    if (!file_.isOpen())
        throw IoError(ErrorCode::FileNotOpen);
    data_.resize(kFirstBlock);
    // The signature decides on its first 16 bytes; one more shows whether an LF follows a CR.
    const std::size_t wanted = kSignatureLine.size() + 2;
    for (std::size_t n = 1; size_ < wanted && n > 0;) {
        n = file_.readSome(data_.data() + size_, data_.size() - size_);
        size_ += n;
    }
    std::size_t end = 0;
    while (end < size_ && data_[end] != '\r' && data_[end] != kSub)
        ++end;
    afterFirstLine_ = end;
    if (end < size_ && data_[end] == '\r') {
        ++afterFirstLine_;
        if (afterFirstLine_ < size_ && data_[afterFirstLine_] == '\n')
            ++afterFirstLine_;
    }
    firstLineRead_ = true;
    return {data_.data(), end};
}

void CollectionReader::readToEnd()
{
    // Room for the whole file and a little more at once when its size is known, so that it
    // takes one read and the next one finds the end; a file that grows meanwhile is read on in
    // doubling blocks.
    struct stat st {};
    if (::fstat(file_.fd(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        reserve(static_cast<std::size_t>(st.st_size) + kFirstBlock);
    for (;;) {
        if (size_ == data_.size())
            reserve(data_.size() * 2);
        const std::size_t n = file_.readSome(data_.data() + size_, data_.size() - size_);
        if (n == 0)
            break;
        size_ += n;
    }
}

void CollectionReader::reserve(std::size_t capacity)
{
    if (capacity > data_.size())
        data_.resize(capacity);
}

LoadedCollection CollectionReader::load()
{
    if (!firstLineRead_)
        firstLine();
    if (!file_.isOpen())
        throw IoError(ErrorCode::FileNotOpen);

    // Read to its real end even past a SUB, so that what lies beyond is known.
    readToEnd();
    const void* sub = std::memchr(data_.data() + afterFirstLine_, kSub, size_ - afterFirstLine_);
    const std::size_t end =
        sub ? static_cast<std::size_t>(static_cast<const char*>(sub) - data_.data()) : size_;
    close();
    UnreadData unread;
    if (sub)
        unread.bytesAfterEndMark = static_cast<std::int64_t>(size_ - end - 1);

    LineCursor lines(std::string_view(data_.data() + afterFirstLine_, end - afterFirstLine_));
    const CountValue count = convertCountChecked(lines.next());
    if (!count.fits || count.value > kMaxEntryCount)
        throw IoError(ErrorCode::InvalidNumericInput);

    // The table takes the file's bytes over as they are and its cells point into them, so the
    // texts are never copied. The block itself moves with the string (it is far beyond any
    // small-string room), so the cursor's lines stay where they were.
    const char* base = data_.data();
    auto offset = [base](std::string_view line) {
        return line.empty() ? std::size_t{0} : static_cast<std::size_t>(line.data() - base);
    };
    data_.resize(end);
    LoadedCollection loaded;
    loaded.webCount = std::max(count.value, 0);
    loaded.entries = CellTable::withText(std::move(data_));
    loaded.entries.reserve(loaded.webCount);
    for (int row = 0; row < loaded.webCount; ++row) {
        const std::string_view web = lines.next();
        const std::string_view remark = lines.next();
        loaded.entries.appendRowAt(offset(web), web.size(), offset(remark), remark.size());
    }
    for (; !lines.atEnd(); lines.next())
        ++unread.linesAfterEntries;
    loaded.unread = unread;
    data_ = {};
    size_ = 0;
    return loaded;
}

} // namespace havenlist
