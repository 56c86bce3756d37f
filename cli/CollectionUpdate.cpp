#include "cli/CollectionUpdate.h"

#include "cli/NumberText.h"
#include "collection/CollectionReader.h"
#include "collection/Errors.h"

#include <iostream>
#include <sys/stat.h>

namespace havenlist::cli {
namespace {

// Whether `output` names the file `file` names, so that saving there changes the file read.
bool sameFile(const std::string& file, const std::string& output)
{
    struct stat a {};
    struct stat b {};
    return output.empty() || (::stat(file.c_str(), &a) == 0 && ::stat(output.c_str(), &b) == 0 &&
                              a.st_dev == b.st_dev && a.st_ino == b.st_ino);
}

// What the file read holds beyond the entries it gave, which a save of them drops: "list.hvl
// holds 3 lines after its 120 entries and 40 bytes after an end-of-file mark (Ctrl+Z)".
std::string unreadText(const std::string& file, const Collection& c)
{
    const auto lines = static_cast<std::size_t>(c.unread().linesAfterEntries);
    const auto bytes = static_cast<std::size_t>(c.unread().bytesAfterEndMark);
    std::string text = file + " holds ";
    if (lines > 0)
        text += counted(lines, "line", "lines") + " after its " +
                counted(static_cast<std::size_t>(c.webCount()), "entry", "entries");
    if (lines > 0 && bytes > 0)
        text += " and ";
    if (bytes > 0)
        text += counted(bytes, "byte", "bytes") + " after an end-of-file mark (Ctrl+Z)";
    return text;
}

} // namespace

void updateCollection(const std::string& file, const LockWait& wait, MissingFile missing,
                      const std::function<void(Collection&)>& change)
{
    // Reading a pipe would wait for a writer, and writing back into one makes no file.
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        throw Error(ErrorCode::Refused, file + " is not a regular file");

    const LockedFile held =
        LockedFile::acquire(file, LockKind::Exclusive, wait, missing == MissingFile::StartNew);
    Collection collection;
    if (held.exists()) {
        CollectionReader reader(held);
        collection = Collection::read(reader);
    }
    // Saved back, the file would lose it without a word.
    if (collection.unread().any())
        throw Error(ErrorCode::Refused, unreadText(file, collection) + "; not saved");
    change(collection);
    collection.saveHeld(file, held);
}

void updateCollectionTo(const std::string& file, const std::string& output, const LockWait& wait,
                        const std::function<void(Collection&)>& change)
{
    if (sameFile(file, output)) {
        updateCollection(file, wait, MissingFile::Refuse, change);
        return;
    }
    Collection c = Collection::open(file, wait);
    change(c);
    c.saveAs(output, wait);
    // FILE keeps it; the user learns that OUT has not got it.
    if (c.unread().any())
        std::cerr << unreadText(file, c) << "; left out of " << output << '\n';
}

} // namespace havenlist::cli
