#pragma once

#include "collection/CollectionReader.h"
#include "collection/FileLock.h"
#include "collection/MemoryGrid.h"

#include <string>

namespace havenlist::cli {

// A collection as the program holds it after Open: the grid and the entry count beside it, and
// what the file held beyond the entries.
struct OpenedCollection {
    MemoryGrid grid;
    int webCount = 1;
    UnreadData unread;
};

// Opens the file as the Open command does, waiting as long as `wait` for a program that is
// saving it; a wrong signature is an IncorrectFileVersion Error, a file failure an IoError
// (FileInUse when the wait ran out).
OpenedCollection openCollection(const std::string& path, const LockWait& wait);
// The same from a reader already opened.
OpenedCollection readCollection(CollectionReader& reader);
// Saves as Save and Save As do, waiting as long as `wait` for another program's lock on the
// file. A collection beyond the entries a file may hold is refused, the file left unchanged.
void saveCollection(const std::string& path, const LockWait& wait,
                    const OpenedCollection& collection);

} // namespace havenlist::cli
