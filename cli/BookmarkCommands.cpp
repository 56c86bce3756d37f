/*
 * Carries out the import and export of bookmark files and sums up each run in one line. An import
 * first checks that its target is not one of its sources, then reads every source into a list of
 * its own, and only then writes. From there it either merges the lists into an existing
 * collection, comparing addresses, or builds one table and saves it as a new collection. Both ways
 * share the code that forms remarks and the note on what was left out. An export opens the
 * collection, picks a format and hands the grid to the exporter.
 */
#include "cli/BookmarkCommands.h"

#include "bookmarks/BookmarkErrors.h"
#include "bookmarks/BookmarkExport.h"
#include "bookmarks/BookmarkSource.h"
#include "cli/CollectionUpdate.h"
#include "cli/NumberText.h"
#include "collection/CellTable.h"
#include "collection/Collection.h"
#include "collection/EntryAppend.h"
#include "collection/Errors.h"

#include <filesystem>
#include <unordered_map>

namespace havenlist::cli {
namespace {

using bookmarks::BookmarkList;

// Compares the files themselves, not the spelling of their paths, so a link to a source is
// recognised too. An output that does not exist yet counts as different.
bool sameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

void refuseWritingOverSources(const std::string& output, const std::vector<std::string>& sources)
{
    for (const std::string& source : sources)
        if (sameFile(output, source))
            throw Error(ErrorCode::Refused, "Output is the same file as the source: " + output);
}

// Turns the reader's exceptions into errors that name the path, which matters when several sources
// are given. A file that reads well but holds no links is an error too.
BookmarkList readSource(const std::string& path)
{
    BookmarkList list;
    try {
        list = bookmarks::readBookmarkSource(path);
    } catch (const bookmarks::NotBookmarkFile&) {
        throw Error(ErrorCode::NotBookmarkFile, "Not a bookmark file: " + path);
    } catch (const bookmarks::DamagedBookmarkFile& e) {
        throw Error(ErrorCode::DamagedBookmarkFile,
                    "Cannot read " + path + " to its end (" + e.what() + "); nothing imported");
    }
    if (list.empty())
        throw Error(ErrorCode::NoLinks, "No links in " + path);
    return list;
}

// The remark a link gets: its title, or with --folders "Folder/Sub: Title". Valid until the
// next call.
class Remarks {
public:
    explicit Remarks(bool folders) : folders_(folders) {}
    // Folder 0 means no folder, and the bare title is returned. Otherwise a path "News/Tech" and a
    // title "Home" give "News/Tech: Home", built in a buffer that the next call overwrites.
    std::string_view operator()(const BookmarkList& list, std::size_t i)
    {
        const std::size_t folder = list.folder(i);
        if (!folders_ || folder == 0)
            return list.title(i);
        // The path is rebuilt only when the folder changes. The list is compared as well, because
        // folder numbers count within one list: folder 3 of the next source is another folder.
        if (&list != list_ || folder != folder_) {
            list_ = &list;
            folder_ = folder;
            path_ = list.folderPath(folder);
        }
        remark_ = path_;
        remark_ += ": ";
        remark_ += list.title(i);
        return remark_;
    }

private:
    bool folders_;
    const BookmarkList* list_ = nullptr;
    std::size_t folder_ = 0;
    std::string path_, remark_;
};

// What the sources held that did not become links: bookmarks without an address, and saved
// searches.
std::string leftOutNote(const std::vector<BookmarkList>& lists)
{
    std::size_t searches = 0, withoutAddress = 0;
    for (const BookmarkList& list : lists) {
        searches += list.savedSearches;
        withoutAddress += list.withoutAddress;
    }
    // Each part brings its own leading "; ", so the note can follow any summary and is empty when
    // nothing was left out.
    std::string note;
    if (withoutAddress)
        note += "; skipped " + withThousands(withoutAddress) + " without an address";
    if (searches)
        note += "; left out " + counted(searches, "saved search", "saved searches") +
                " (place: queries)";
    return note;
}

void importInto(const ImportRequest& request, const LockWait& wait,
                const std::vector<BookmarkList>& lists, std::ostream& err)
{
    // Counted outside the callback, because the summary is written only once updateCollection has
    // returned; if that throws, nothing is reported as added.
    std::size_t added = 0, present = 0, repeats = 0;
    updateCollection(request.into, wait, MissingFile::StartNew, [&](Collection& c) {
        // Views: nothing changes the grid or the lists until the map is done with. Each address
        // maps to whether the collection held it before, so that an address the sources give
        // twice is told from one the collection had.
        std::unordered_map<std::string_view, bool> held;
        const bool fresh = isNewCollection(c.grid(), c.webCount());
        if (!fresh)
            for (int row = 1; row <= c.webCount(); ++row)
                held.emplace(c.grid().cell(kWebColumn, row), true);
        std::vector<std::pair<const BookmarkList*, std::size_t>> adding;
        for (const BookmarkList& list : lists)
            for (std::size_t i = 0; i < list.size(); ++i) {
                // The first link with an address wins, its title included. If the collection holds
                // A and the sources give A, B, B, then A finds true and counts as present, the
                // first B is added with false, and the second B finds that false and counts as a
                // repeat.
                const auto [at, isNew] = held.emplace(list.address(i), false);
                if (isNew)
                    adding.emplace_back(&list, i);
                else
                    ++(at->second ? present : repeats);
            }
        added = adding.size();
        Remarks remark(request.folders);
        // The remark is a view into a shared buffer, so each entry's text must be used before the
        // next one is asked for.
        c.append(adding.size(), [&](std::size_t k) {
            const auto& [list, i] = adding[k];
            return EntryText{list->address(i), remark(*list, i)};
        });
    });
    err << "Added " << counted(added, "link", "links") << "; " << withThousands(present)
        << " already present";
    if (repeats)
        err << "; " << counted(repeats, "repeat", "repeats") << " left out";
    err << leftOutNote(lists) << '\n';
}

} // namespace

void importCommand(const ImportRequest& request, const LockWait& wait, std::ostream& err)
{
    // With no output given, the collection to add to is the file that gets written, so that one is
    // checked.
    refuseWritingOverSources(request.output.empty() ? request.into : request.output,
                             request.sources);
    // All sources are read before anything is written: a broken last file stops the import with
    // the target untouched.
    std::vector<BookmarkList> lists;
    for (const std::string& source : request.sources)
        lists.push_back(readSource(source));

    if (!request.into.empty()) {
        importInto(request, wait, lists, err);
        return;
    }
    CellTable entries;
    if (lists.size() == 1 && !request.folders) {
        // The reader's table holds the entries already.
        entries = std::move(lists.front().links);
    } else {
        // Unlike importInto, this compares no addresses between the sources.
        Remarks remark(request.folders);
        for (const BookmarkList& list : lists)
            for (std::size_t i = 0; i < list.size(); ++i)
                entries.appendRow(list.address(i), remark(list, i));
    }
    // Taken now, since the table is moved into the collection next.
    const std::size_t links = static_cast<std::size_t>(entries.rowCount());
    Collection c(std::move(entries));
    c.saveAs(request.output, wait);
    err << "Imported " << counted(links, "link", "links") << " from "
        << counted(request.sources.size(), "file", "files") << leftOutNote(lists) << '\n';
}

void exportCommand(const std::string& file, const LockWait& wait, const std::string& output,
                   const std::string& format, std::ostream& err)
{
    refuseWritingOverSources(output, {file});
    const Collection c = Collection::open(file, wait);
    std::string extension = std::filesystem::path(output).extension().string();
    // The cast keeps tolower defined for bytes above 127, which may be negative as plain char.
    for (char& ch : extension)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // A given format overrides the extension. With none, "links.XBEL" becomes ".xbel" and selects
    // XBEL; whatever else is given or found selects Netscape HTML.
    const bool xbel = format.empty() ? extension == ".xbel" : format == "xbel";
    const bookmarks::ExportSummary s = bookmarks::exportBookmarks(
        output, c.grid(), c.webCount(),
        xbel ? bookmarks::ExportFormat::Xbel : bookmarks::ExportFormat::NetscapeHtml);
    err << "Exported " << counted(static_cast<std::size_t>(s.written), "link", "links");
    if (s.skipped)
        err << "; skipped " << counted(static_cast<std::size_t>(s.skipped), "entry", "entries")
            << " without an address";
    err << '\n';
}

} // namespace havenlist::cli
