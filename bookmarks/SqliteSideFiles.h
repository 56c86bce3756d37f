#pragma once

#include <cstdint>
#include <string>

namespace havenlist::bookmarks {

// The files SQLite keeps beside a database while it changes it, measured by what SQLite itself
// would use of them, so that only that much is ever copied: a file from anywhere may be sparse,
// endless or forged past its valid part.

// The length of a write-ahead log's (`-wal`) committed part: its header and every frame up to
// the last commit frame of the unbroken run whose salts match the header and whose running
// checksums hold. 0 when the header is not a valid one or no frame is committed: SQLite would
// then read the database alone.
std::uint64_t committedWalLength(const std::string& walPath);

// The length of a rollback journal's (`-journal`) part that SQLite would play back: the first
// header, then each record (page number, page, checksum) while its checksum holds, segment by
// segment, up to but without a super-journal name. 0 when the journal would not be played back
// at all: no journal, a header zeroed once its transaction committed, or a super-journal that
// no longer exists (the transaction committed in every database it touched).
std::uint64_t hotJournalLength(const std::string& journalPath);

// Copies the first `length` bytes of `from` into a new file `to`.
void copyPrefix(const std::string& from, const std::string& to, std::uint64_t length);

} // namespace havenlist::bookmarks
