/*
 * Drives the main window's New, Open, Save, Save As and close commands against real files in a
 * temporary folder, then compares entries, title, folders and bytes on disk. A test queues the
 * user's answers in dialogs before it runs a command, and the boxes that came up are read back
 * from dialogs.shown in order. When the collection has unsaved changes, the save question comes
 * before the file dialog, so both answers must be queued up front. The fixture's helpers write
 * files, open them and make a change; the tests build on these.
 */
#include "app/support/MainWindowFixture.h"

#include "widgets/Panel.h"
#include "widgets/StringGrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace havenlist;
using havenlist::test::Entries;
using havenlist::test::MainWindowFixture;

namespace {

// Header, entry count, then an address line and a remark line for each entry. The second remark is
// empty, so the bytes end in an empty line; that makes 2 + 2 * 2 = 6 line ends, the number the
// prompt test counts.
const QByteArray kTwoEntries = "Havenlist v.1.0\r\n2\r\nhttp://a\r\none\r\nhttp://b\r\n\r\n";

class FileCommands : public MainWindowFixture {
protected:
    // Builds the name only and creates nothing, so it also serves for files and folders that must
    // be absent.
    QString path(const QString& name) const { return dir.filePath(name); }
    QString write(const QString& name, const QByteArray& bytes) const
    {
        // The local QFile closes when the function returns, which puts the bytes on disk before
        // the caller opens the file.
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    QByteArray read(const QString& file) const
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // The answer must be queued before the click, because the dialog runs inside Open1Click. With
    // unsaved changes, a confirmation has to be queued as well.
    void openFile(const QString& file)
    {
        dialogs.openFiles.push_back(file);
        form->Open1Click();
    }
    // Adds one empty entry, so every call raises the entry count by one, which the expected sizes
    // below rely on.
    void change()
    {
        form->AddWeb1Click();
        ASSERT_TRUE(form->Modified);
    }

    QTemporaryDir dir;
};

TEST_F(FileCommands, OpenLoadsTheFileAndTakesItsName)
{
    const QString file = write("two.hvl", kTwoEntries);
    openFile(file);
    EXPECT_EQ(entries(), (Entries{{"http://a", "one"}, {"http://b", ""}}));
    EXPECT_EQ(countText(), "2");
    EXPECT_EQ(form->windowTitle(), "Havenlist - two.hvl");
    EXPECT_EQ(form->CurFileName(), file);
    EXPECT_EQ(form->OpenDialog1.initialDir, dir.path());
    EXPECT_EQ(form->SaveDialog1.initialDir, dir.path());
    EXPECT_FALSE(form->Modified);
    EXPECT_EQ(dialogs.fileDialogs.at(0).filter, "Havenlists|*.hvl|All Files|*.*");
}

// New empties the collection down to one empty entry but stays tied to the open file, so the Save
// that follows overwrites two.hvl.
TEST_F(FileCommands, NewWithoutChangesAsksNothingAndKeepsTheName)
{
    openFile(write("two.hvl", kTwoEntries));
    form->New1Click();
    EXPECT_EQ(entries(), (Entries{{"", ""}}));
    EXPECT_EQ(countText(), "1");
    EXPECT_FALSE(indicatorIsLime());
    EXPECT_EQ(form->windowTitle(), "Havenlist - two.hvl");
    EXPECT_EQ(dialogs.shown, QStringList{"open"});

    form->Save1Click(); // no dialog: it replaces the file it came from
    EXPECT_EQ(read(path("two.hvl")), QByteArray("Havenlist v.1.0\r\n1\r\n\r\n\r\n"));
    EXPECT_EQ(dialogs.shown, QStringList{"open"});
}

TEST_F(FileCommands, NewWithAnOpenCellEditorEndsSaved)
{
    // An editor opened with F2 and left untouched is no change, so New asks nothing; once text is
    // typed New asks, and the No queued here discards it.
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "text typed" : "nothing typed");
        load({{"a", "1"}, {"b", "2"}});
        form->WebGrid1->setFocus();
        QTest::keyClick(form->WebGrid1, Qt::Key_F2);
        ASSERT_TRUE(form->WebGrid1->isEditing());
        if (typed) {
            QTest::keyClicks(QApplication::focusWidget(), "typed");
            dialogs.confirmations.push_back(Confirmation::No);
        }
        form->New1Click();
        EXPECT_FALSE(form->WebGrid1->isEditing());
        EXPECT_EQ(entries(), (Entries{{"", ""}}));
        EXPECT_FALSE(form->Modified);
        EXPECT_FALSE(indicatorIsLime());
        EXPECT_EQ(countText(), "1");
    }
}

// A cancelled Save As must leave the collection changed and untitled, so that the second Save asks
// for a name again.
TEST_F(FileCommands, SaveOnAnUntitledCollectionRunsSaveAs)
{
    change();
    dialogs.saveFiles.push_back(std::nullopt);
    form->Save1Click();
    EXPECT_EQ(dialogs.shown, QStringList{"save"});
    EXPECT_TRUE(form->Modified);
    EXPECT_EQ(form->CurFileName(), "Untitled");

    dialogs.saveFiles.push_back(path("new.hvl"));
    form->Save1Click();
    EXPECT_FALSE(form->Modified);
    EXPECT_EQ(form->windowTitle(), "Havenlist - new.hvl");
    EXPECT_EQ(form->OpenDialog1.initialDir, dir.path());
    // Two entries: the empty one a fresh window holds and the one change() added, hence four empty
    // lines after the count.
    EXPECT_EQ(read(path("new.hvl")), QByteArray("Havenlist v.1.0\r\n2\r\n\r\n\r\n\r\n\r\n"));
}

// goesOn tells whether the command proceeds after the answer; Yes and No both let it through,
// Cancel stops it.
struct PromptCase {
    const char* name;
    Confirmation answer;
    bool goesOn;
};

class Prompt : public FileCommands, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(Prompt, GuardsNewOpenAndClosing)
{
    const PromptCase& c = GetParam();
    const QString file = write("two.hvl", kTwoEntries);
    openFile(file);
    change();

    // Yes saves to the open file first.
    dialogs.confirmations.push_back(c.answer);
    form->New1Click();
    EXPECT_EQ(dialogs.shown.at(1), "confirm: Save Changes To two.hvl");
    // Two loaded entries plus the added one make 3; a New that goes through leaves 1.
    EXPECT_EQ(entries().size(), c.goesOn ? 1u : 3u);
    EXPECT_EQ(form->Modified, !c.goesOn);
    // Saving three entries writes 2 + 3 * 2 = 8 line ends; without a save the file keeps its 6.
    EXPECT_EQ(read(file).count("\r\n"), c.answer == Confirmation::Yes ? 8 : 6);

    change();
    dialogs.confirmations.push_back(c.answer);
    // The file dialog is reached only when the answer lets Open go on. Its nullopt cancels it, so
    // nothing is loaded.
    if (c.goesOn)
        dialogs.openFiles.push_back(std::nullopt);
    form->Open1Click();
    EXPECT_EQ(dialogs.shown.last(), c.goesOn ? "open" : "confirm: Save Changes To two.hvl");

    change();
    dialogs.confirmations.push_back(c.answer);
    EXPECT_EQ(form->close(), c.goesOn);
}

INSTANTIATE_TEST_SUITE_P(Answers, Prompt,
                         ::testing::Values(PromptCase{"yes", Confirmation::Yes, true},
                                           PromptCase{"no", Confirmation::No, true},
                                           PromptCase{"cancel", Confirmation::Cancel, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Answering Yes is not enough to go on: if the save is cancelled or fails, New and closing must
// stop, or the changes would be lost.
TEST_F(FileCommands, YesWhoseSaveDoesNotHappenKeepsTheChanges)
{
    change();
    dialogs.confirmations.push_back(Confirmation::Yes);
    dialogs.saveFiles.push_back(std::nullopt);
    form->New1Click();
    EXPECT_EQ(entries().size(), 2u);
    EXPECT_TRUE(form->Modified);

    dialogs.confirmations.push_back(Confirmation::Yes);
    dialogs.saveFiles.push_back(path("missing-folder/x.hvl"));
    EXPECT_FALSE(form->close());
    EXPECT_EQ(dialogs.shown.last(), "error: Invalid filename.");
    EXPECT_TRUE(form->Modified);
}

TEST_F(FileCommands, ClosingWithoutChangesAsksNothing)
{
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(FileCommands, OpenThatFailsChangesNothing)
{
    const QString good = write("two.hvl", kTwoEntries);
    openFile(good);
    change();
    const Entries before = entries();

    // Every failing file sits in another folder than the good one, whose folder the dialogs
    // keep.
    ASSERT_TRUE(QDir(dir.path()).mkdir("other"));
    struct {
        QString file;
        QString shown;
    } cases[] = {
        {write("other/wrong.hvl", "Havenlist v.1.0 \r\n1\r\n\r\n\r\n"),
         "message: Incorrect File Version !"},
        {path("other/absent.hvl"), "error: File not found."},
        {path("absent-folder/x.hvl"), "error: Invalid filename."},
        {write("other/huge.hvl", "Havenlist v.1.0\r\n99999999999\r\n"),
         "error: Invalid numeric input."},
    };
    for (const auto& c : cases) {
        // The collection stays changed after every failure, so each round is asked again and needs
        // its own No.
        dialogs.confirmations.push_back(Confirmation::No);
        openFile(c.file);
        EXPECT_EQ(dialogs.shown.last(), c.shown) << c.file.toStdString();
        EXPECT_EQ(entries(), before);
        EXPECT_EQ(form->CurFileName(), good);
        EXPECT_EQ(form->windowTitle(), "Havenlist - two.hvl");
        EXPECT_TRUE(form->Modified);
        EXPECT_EQ(countText(), "3");
        EXPECT_EQ(form->WebFile, nullptr);
        // A folder may be taken over only after a successful load; the failing paths lie in other
        // folders, so an early update would show here.
        EXPECT_EQ(form->OpenDialog1.initialDir, dir.path());
        EXPECT_EQ(form->SaveDialog1.initialDir, dir.path());
    }
}

TEST_F(FileCommands, SaveAsThatFailsKeepsTheNameAndTheFolders)
{
    openFile(write("two.hvl", kTwoEntries));
    change();
    dialogs.saveFiles.push_back(path("absent-folder/x.hvl"));
    form->SaveAs1Click();
    EXPECT_EQ(dialogs.shown.last(), "error: Invalid filename.");
    EXPECT_EQ(form->CurFileName(), path("two.hvl"));
    EXPECT_EQ(form->windowTitle(), "Havenlist - two.hvl");
    EXPECT_EQ(form->SaveDialog1.initialDir, dir.path());
    EXPECT_TRUE(form->Modified);
}

} // namespace
