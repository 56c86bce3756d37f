// The collection document: the rules every front end shares, on real files.
#include "collection/CellTable.h"
#include "collection/Collection.h"
#include "collection/Errors.h"
#include "collection/FileStamp.h"
#include "collection/SafeSaveFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace havenlist {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeBytes;

// Grid row 0 is no entry, so the walk starts at 1; a grid with a rowCount of 1 gives an empty
// list.
std::vector<std::string> webs(const Collection& c)
{
    std::vector<std::string> out;
    for (int row = 1; row < c.grid().rowCount(); ++row)
        out.emplace_back(c.grid().cell(kWebColumn, row));
    return out;
}

// Each remark is "r" plus its address ("a" gets "ra"), which lets a test see that a remark stayed
// with its row.
Collection of(const std::vector<std::string>& addresses)
{
    CellTable table;
    for (const std::string& a : addresses)
        table.appendRow(a, "r" + a);
    return Collection(std::move(table));
}

TEST(CollectionDocument, OpenTakesEntriesNameAndVersionAndSaveWritesThemBack)
{
    TempDir dir;
    const std::string file = dir.file("list.hvl");
    const std::string bytes = "Havenlist v.1.0\r\n2\r\na\r\nra\r\nb\r\nrb\r\n";
    writeBytes(file, bytes);

    Collection c;
    // Opening takes two calls. After a matching signature the reader is there until finishOpen
    // ends, and the entries are looked at only after that second call.
    ASSERT_TRUE(c.beginOpen(file, {}));
    EXPECT_NE(c.reader(), nullptr);
    c.finishOpen();
    EXPECT_EQ(c.reader(), nullptr);
    EXPECT_EQ(c.fileName(), file);
    EXPECT_EQ(c.webCount(), 2);
    EXPECT_EQ(webs(c), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(c.modified());
    ASSERT_TRUE(c.diskStamp().has_value());

    c.addEmptyEntry();
    EXPECT_TRUE(c.modified());
    // Passing the collection's own stamp lets the save go ahead only while the file on disk is
    // still the version the collection knows.
    c.save({}, c.diskStamp());
    EXPECT_FALSE(c.modified());
    // The empty entry raises the count from 2 to 3 and adds two empty lines, one for its address
    // and one for its remark.
    EXPECT_EQ(readBytes(file), "Havenlist v.1.0\r\n3\r\na\r\nra\r\nb\r\nrb\r\n\r\n\r\n");
    // The version written is the one the next save expects: no false "changed" report.
    EXPECT_NO_THROW(c.save({}, c.diskStamp()));
}

// A refused file must change neither the name nor the entries, since the collection stays in use
// afterwards. The static open has no earlier collection to keep and reports the same file by
// throwing.
TEST(CollectionDocument, WrongSignatureLeavesTheCollectionAsItWas)
{
    TempDir dir;
    const std::string file = dir.file("other.txt");
    writeBytes(file, "Something else\r\n1\r\nx\r\ny\r\n");
    Collection c = of({"kept"});
    c.setFileName("before.hvl");
    EXPECT_FALSE(c.beginOpen(file, {}));
    EXPECT_EQ(c.reader(), nullptr);
    EXPECT_EQ(c.fileName(), "before.hvl");
    EXPECT_EQ(webs(c), std::vector<std::string>{"kept"});
    EXPECT_THROW(Collection::open(file, {}), Error);
}

TEST(CollectionDocument, SaveRefusesAFileChangedByAnotherProgram)
{
    TempDir dir;
    const std::string file = dir.file("list.hvl");
    writeBytes(file, "Havenlist v.1.0\r\n1\r\na\r\nra\r\n");
    Collection c = Collection::open(file, {});
    // This write goes around the collection, so the stamp taken at opening no longer describes the
    // file.
    writeBytes(file, "Havenlist v.1.0\r\n1\r\nchanged elsewhere\r\n\r\n");
    c.addEmptyEntry();
    EXPECT_THROW(c.save({}, c.diskStamp()), FileChanged);
    // The refused edit is still unsaved: the flag stays set, and the other program's bytes stay on
    // disk.
    EXPECT_TRUE(c.modified());
    EXPECT_EQ(readBytes(file), "Havenlist v.1.0\r\n1\r\nchanged elsewhere\r\n\r\n");
}

TEST(CollectionDocument, SaveAsTakesTheNameOnlyWhenTheFileIsWritten)
{
    TempDir dir;
    Collection c = of({"a"});
    c.setFileName("first.hvl");
    // The folder is missing, so nothing can be written. Had the name been taken over first, a
    // later save would aim at a file that never came into being.
    EXPECT_THROW(c.saveAs(dir.file("no/such/folder.hvl"), {}), Error);
    EXPECT_EQ(c.fileName(), "first.hvl");
    c.saveAs(dir.file("second.hvl"), {});
    EXPECT_EQ(c.fileName(), dir.file("second.hvl"));
    EXPECT_EQ(readBytes(dir.file("second.hvl")), "Havenlist v.1.0\r\n1\r\na\r\nra\r\n");
}

TEST(CollectionDocument, DeleteEntry)
{
    struct Case {
        std::vector<std::string> before;
        int row;
        std::vector<std::string> after;
        int count;
        bool removed;
    };
    // Rows count from 1, as in the grid, so the second case deletes the last of three entries and
    // not one past the end.
    const Case cases[] = {
        {{"a", "b", "c"}, 1, {"b", "c"}, 2, true},
        {{"a", "b", "c"}, 3, {"a", "b"}, 2, true},
        // The last entry is emptied, never removed.
        {{"a"}, 1, {""}, 1, false},
    };
    for (const Case& k : cases) {
        Collection c = of(k.before);
        EXPECT_EQ(c.deleteEntry(k.row), k.removed);
        EXPECT_EQ(webs(c), k.after);
        EXPECT_EQ(c.webCount(), k.count);
        // This holds for the case that returns false too: emptying the last entry is also a
        // change.
        EXPECT_TRUE(c.modified());
    }
    // A collection without entry rows keeps its count of 0.
    Collection empty(CellTable(0));
    // With one row there is only row 0, so deleting row 1 must do nothing and must not take the
    // count below 0.
    empty.grid().setRowCount(1);
    EXPECT_FALSE(empty.deleteEntry(1));
    EXPECT_EQ(empty.webCount(), 0);
    EXPECT_EQ(empty.grid().rowCount(), 1);
}

TEST(CollectionDocument, ReplaceAddressesChangesOnlyTheListedOnes)
{
    Collection c = of({"http://old/", "http://kept/", "http://old/"});
    EXPECT_EQ(c.replaceAddresses({{"http://old/", "https://new/"}, {"http://gone/", "x"}}), 2);
    EXPECT_EQ(webs(c), (std::vector<std::string>{"https://new/", "http://kept/", "https://new/"}));
    // The remark contains the old address as text and keeps it, as only the web column is
    // replaced.
    EXPECT_EQ(c.grid().cell(kRemarkColumn, 1), "rhttp://old/");
    EXPECT_TRUE(c.modified());

    Collection none = of({"a"});
    EXPECT_EQ(none.replaceAddresses({{"b", "c"}}), 0);
    EXPECT_FALSE(none.modified());
}

TEST(CollectionDocument, AppendFillsANewCollectionsEmptyEntryFirst)
{
    Collection c;
    const std::string texts[] = {"one", "two"};
    // The single empty entry of a new collection takes "one", and "two" gets a new row. Without
    // the reuse there would be 3 entries, the first one blank.
    c.append(2, [&](std::size_t i) { return EntryText{texts[i], "x\ry"}; });
    EXPECT_EQ(webs(c), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(c.webCount(), 2);
    // A CR would end the line in the saved file and shift all later cells, so it is stored as a
    // blank.
    EXPECT_EQ(c.grid().cell(kRemarkColumn, 2), "x y");
    EXPECT_TRUE(c.modified());
}

} // namespace
} // namespace havenlist
