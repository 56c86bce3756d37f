#pragma once

#include <cstdint>
#include <string>

namespace havenlist::bookmarks {

// The files SQLite keeps beside a database while it changes it, measured by what SQLite itself
// would use of them, so that only that much is ever copied: a file from anywhere may be sparse,
// endless or forged past its valid part.

// How much of a side file SQLite would use (`length`; 0 for none of it), and how much of the
// database beside it can matter then (`databaseLength`, in bytes): the pages past it are not
// part of the committed database.
struct SideFilePart {
    std::uint64_t length = 0;
    std::uint64_t databaseLength = 0;
};

// A write-ahead log's (`-wal`) committed part: its header and every frame up to the last commit
// frame of the unbroken run whose salts match the header and whose running checksums hold; the
// database then holds as many pages as that commit frame says. None of it when the header is
// not a valid one or no frame is committed: SQLite would then read the database alone.
SideFilePart committedWal(const std::string& walPath);

// The part of a rollback journal (`-journal`) that SQLite would play back: the first header,
// then each record (page number, page, checksum) while its checksum holds, segment by segment,
// up to but without a super-journal name; the database is cut back to the size the first header
// gives. None of it when the journal would not be played back at all: no journal, a header
// zeroed once its transaction committed, or a super-journal that no longer exists (the
// transaction committed in every database it touched).
SideFilePart hotJournal(const std::string& journalPath);

// Copies the first `length` bytes of `from` (all of it when shorter) into a new file `to`.
void copyPrefix(const std::string& from, const std::string& to, std::uint64_t length);

} // namespace havenlist::bookmarks
