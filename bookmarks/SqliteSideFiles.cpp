#include "bookmarks/SqliteSideFiles.h"

#include "collection/Errors.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace havenlist::bookmarks {
namespace {

// A file opened for reading at any offset, closed at the end; an absent one, or one that is not
// a regular file (a FIFO put in its place must not hold the import up), reads as empty.
class SideFile {
public:
    explicit SideFile(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
    {
        struct stat st {};
        if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode))
            size_ = static_cast<std::uint64_t>(st.st_size);
    }
    ~SideFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    SideFile(const SideFile&) = delete;
    SideFile& operator=(const SideFile&) = delete;

    std::uint64_t size() const { return size_; }

    // Exactly `n` bytes at `at`, or false when the file ends first.
    bool read(std::uint64_t at, unsigned char* into, std::size_t n) const
    {
        if (at > size_ || n > size_ - at)
            return false;
        std::size_t got = 0;
        while (got < n) {
            const ssize_t r = ::pread(fd_, into + got, n - got, static_cast<off_t>(at + got));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return false;
            got += static_cast<std::size_t>(r);
        }
        return true;
    }

private:
    int fd_;
    std::uint64_t size_ = 0;
};

std::uint32_t bigEndian32(const unsigned char* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::uint32_t littleEndian32(const unsigned char* p)
{
    return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

bool isPageSize(std::uint32_t size)
{
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

// The write-ahead log's running checksum: over pairs of 32-bit words, in the byte order the
// log's magic number names.
struct WalChecksum {
    bool bigEndian;
    std::uint32_t s1 = 0, s2 = 0;

    void add(const unsigned char* bytes, std::size_t n)
    {
        for (std::size_t i = 0; i + 8 <= n; i += 8) {
            const std::uint32_t x0 = bigEndian ? bigEndian32(bytes + i) : littleEndian32(bytes + i);
            const std::uint32_t x1 =
                bigEndian ? bigEndian32(bytes + i + 4) : littleEndian32(bytes + i + 4);
            s1 += x0 + s2;
            s2 += x1 + s1;
        }
    }
    bool matches(const unsigned char* stored) const
    {
        return bigEndian32(stored) == s1 && bigEndian32(stored + 4) == s2;
    }
};

constexpr std::uint32_t kWalMagic = 0x377f0682; // the low bit: big-endian checksums
constexpr std::uint32_t kWalVersion = 3007000;
constexpr std::size_t kWalHeader = 32, kWalFrameHeader = 24;

constexpr std::array<unsigned char, 8> kJournalMagic{0xd9, 0xd5, 0x05, 0xf9,
                                                     0x20, 0xa1, 0x63, 0xd7};

bool isJournalMagic(const unsigned char* p)
{
    return std::equal(kJournalMagic.begin(), kJournalMagic.end(), p);
}

// Whether the journal ends with the name of a super-journal that no longer exists, as SQLite
// reads it: its last 16 bytes are the name's length, its checksum and the journal magic.
bool namesAMissingSuperJournal(const SideFile& journal)
{
    std::array<unsigned char, 16> tail{};
    if (journal.size() < tail.size() || !journal.read(journal.size() - 16, tail.data(), 16) ||
        !isJournalMagic(tail.data() + 8))
        return false;
    const std::uint32_t length = bigEndian32(tail.data());
    constexpr std::uint32_t kLongestPath = 4096;
    if (length == 0 || length > kLongestPath || journal.size() < 16 + std::uint64_t{length})
        return false;
    std::string name(length, '\0');
    if (!journal.read(journal.size() - 16 - length, reinterpret_cast<unsigned char*>(name.data()),
                      length))
        return false;
    name.resize(std::string_view(name.c_str()).size());
    // Looked at only, as SQLite does before it decides; never opened or removed.
    return !name.empty() && ::access(name.c_str(), F_OK) != 0;
}

} // namespace

SideFilePart committedWal(const std::string& walPath)
{
    const SideFile wal(walPath);
    std::array<unsigned char, kWalHeader> header{};
    if (!wal.read(0, header.data(), header.size()))
        return {};
    const std::uint32_t magic = bigEndian32(header.data());
    const std::uint32_t pageSize = bigEndian32(header.data() + 8);
    if ((magic & ~1u) != kWalMagic || bigEndian32(header.data() + 4) != kWalVersion ||
        !isPageSize(pageSize))
        return {};
    WalChecksum sum{(magic & 1) != 0};
    sum.add(header.data(), 24);
    if (!sum.matches(header.data() + 24))
        return {};
    SideFilePart committed;
    std::vector<unsigned char> frame(kWalFrameHeader + pageSize);
    for (std::uint64_t at = kWalHeader; wal.read(at, frame.data(), frame.size());
         at += frame.size()) {
        if (bigEndian32(frame.data()) == 0 ||
            !std::equal(frame.begin() + 8, frame.begin() + 16, header.begin() + 16))
            break;
        sum.add(frame.data(), 8);
        sum.add(frame.data() + kWalFrameHeader, pageSize);
        if (!sum.matches(frame.data() + 16))
            break;
        if (const std::uint32_t pages = bigEndian32(frame.data() + 4); pages != 0) {
            // A commit frame: it gives the database's size in pages after the commit.
            committed.length = at + frame.size();
            committed.databaseLength = std::uint64_t{pages} * pageSize;
        }
    }
    return committed;
}

SideFilePart hotJournal(const std::string& journalPath)
{
    const SideFile journal(journalPath);
    std::array<unsigned char, 28> header{};
    if (!journal.read(0, header.data(), header.size()) || !isJournalMagic(header.data()))
        return {};
    const std::uint32_t sectorSize = bigEndian32(header.data() + 20);
    const std::uint32_t pageSize = bigEndian32(header.data() + 24);
    if (sectorSize < 32 || sectorSize > 65536 || (sectorSize & (sectorSize - 1)) != 0 ||
        !isPageSize(pageSize) || journal.size() < sectorSize || namesAMissingSuperJournal(journal))
        return {};
    // The database's size before the transaction: SQLite cuts it back to this first.
    const std::uint64_t databaseLength = std::uint64_t{bigEndian32(header.data() + 16)} * pageSize;
    const std::uint64_t recordSize = std::uint64_t{pageSize} + 8;
    std::vector<unsigned char> record(recordSize);
    std::uint64_t end = sectorSize; // the first header always counts: it sets the original size
    std::uint64_t at = 0;
    while (true) {
        // A segment: its header, then nRec records (all that follow, for 0xffffffff).
        const std::uint32_t checksumStart = bigEndian32(header.data() + 12);
        std::uint64_t records = bigEndian32(header.data() + 8);
        at += sectorSize;
        if (records == 0xffffffff)
            records = (journal.size() - at) / recordSize;
        for (std::uint64_t r = 0; r < records; ++r, at += recordSize) {
            if (!journal.read(at, record.data(), record.size()) || bigEndian32(record.data()) == 0)
                return {end, databaseLength};
            std::uint32_t sum = checksumStart;
            for (std::uint32_t i = pageSize - 200; i > 0 && i < pageSize; i -= 200)
                sum += record[4 + i];
            if (sum != bigEndian32(record.data() + 4 + pageSize))
                return {end, databaseLength};
            end = at + recordSize;
        }
        // The next segment starts at the next sector boundary.
        at = (at + sectorSize - 1) / sectorSize * sectorSize;
        if (!journal.read(at, header.data(), header.size()) || !isJournalMagic(header.data()) ||
            journal.size() - at < sectorSize)
            return {end, databaseLength};
        end = at + sectorSize;
    }
}

void copyPrefix(const std::string& from, const std::string& to, std::uint64_t length)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        throw IoError::fromErrno(errno);
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        throw IoError(ErrorCode::AccessDenied);
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        throw IoError::fromErrno(error);
    }
    std::vector<char> block(1 << 20);
    int error = 0;
    while (length > 0 && error == 0) {
        const ssize_t n =
            ::read(in, block.data(),
                   static_cast<std::size_t>(std::min<std::uint64_t>(length, block.size())));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : 0;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, block.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                error = w < 0 ? errno : EIO;
                break;
            }
            done += w;
        }
        length -= static_cast<std::uint64_t>(n);
    }
    ::close(in);
    if (::close(out) != 0 && error == 0)
        error = errno;
    if (error != 0)
        throw IoError::fromErrno(error);
}

} // namespace havenlist::bookmarks
