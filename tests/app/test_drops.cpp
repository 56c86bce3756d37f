// Files and links dropped on the main window, sent as Qt's drag events carrying the MIME data
// a browser or a file manager puts on a drag.
#include "app/support/MainWindowFixture.h"

#include "widgets/Panel.h"
#include "widgets/StringGrid.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QUrl>

using namespace havenlist;
using havenlist::test::Entries;
using havenlist::test::MainWindowFixture;

namespace {

// A signature line, the number of entries, then two lines for each entry: address and remark. The
// second remark is empty, which is why the text ends in two line ends; without the last one the
// file would be a line short of its count.
const QByteArray kTwoEntries = "Havenlist v.1.0\r\n2\r\nhttp://a\r\none\r\nhttp://b\r\n\r\n";
// What the source of the drag permits. The window has to pick the copy out of the three, which
// drop() checks.
constexpr Qt::DropActions kBrowserActions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

QByteArray utf16(const QString& text)
{
    // Two bytes for each UTF-16 unit, without the closing zero; the bytes are copied.
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// A link dragged out of a web page in Firefox: the address and the link's text in several
// forms, the UTF-16 ones in the machine's order.
std::unique_ptr<QMimeData> firefoxLink(const QString& address, const QString& title)
{
    auto data = std::make_unique<QMimeData>();
    data->setData("text/x-moz-url", utf16(address + "\n" + title));
    data->setData("text/x-moz-url-data", utf16(address));
    data->setData("text/x-moz-url-desc", utf16(title));
    data->setData("_NETSCAPE_URL", (address + "\n" + title).toUtf8());
    data->setData("text/uri-list", (address + "\r\n").toUtf8());
    data->setData("text/_moz_htmlcontext", utf16("<html><body></body></html>"));
    data->setData("text/html", ("<a href=\"" + address + "\">" + title + "</a>").toUtf8());
    // Plain text is the address without the title. This is the form a line edit inserts, so the
    // cell editor test expects the address alone.
    data->setText(address);
    return data;
}

// Files dragged out of a file manager.
std::unique_ptr<QMimeData> fileManagerFiles(const QStringList& uris)
{
    auto data = std::make_unique<QMimeData>();
    // Each URI gets a line end, the last one included, as join() puts separators only between
    // them.
    data->setData("text/uri-list", (uris.join("\r\n") + "\r\n").toUtf8());
    data->setData("x-special/gnome-copied-files", ("copy\n" + uris.join("\n")).toUtf8());
    data->setText(uris.join("\n"));
    return data;
}

class Drops : public MainWindowFixture {
protected:
    // Drags the data over the middle of `target` and drops it there, as the window system does;
    // the drop goes where the drag was taken. Returns the action the window reported, or
    // IgnoreAction when the drag was refused. Then lets the queued open or add run.
    Qt::DropAction drop(QWidget* target, const QMimeData& data,
                        Qt::DropActions actions = kBrowserActions)
    {
        // In the target's own coordinates, which is what an event sent straight to that widget
        // carries.
        const QPoint pos = target->rect().center();
        // The event keeps a bare pointer to the data, so the caller's QMimeData has to live until
        // drop() returns. The tests' temporaries do, as they last to the end of the calling
        // statement.
        QDragEnterEvent enter(pos, actions, &data, Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers before it returns, so the answer can be read from the event right
        // after.
        QApplication::sendEvent(target, &enter);
        // A refused drag gets no drop event, just as the window system would send none.
        if (!enter.isAccepted())
            return Qt::IgnoreAction;
        EXPECT_EQ(enter.dropAction(), Qt::CopyAction) << "the drag shows a copy";
        QDropEvent dropped(QPointF(pos), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        // Without this the tests would look at the window before the queued work had run. Prompts
        // raised by that work appear here too, so their answers must be queued before drop() is
        // called.
        QCoreApplication::processEvents();
        return dropped.isAccepted() ? dropped.dropAction() : Qt::IgnoreAction;
    }
    Qt::DropAction dropOnGrid(const QMimeData& data, Qt::DropActions actions = kBrowserActions)
    {
        // The viewport is the child that receives the drag events of a scroll area, not the grid
        // widget around it.
        return drop(form->WebGrid1->viewport(), data, actions);
    }

    QString write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(dir.filePath(name));
        // EXPECT rather than ASSERT, since ASSERT can be used only in a function that returns
        // void. The file is closed, and so flushed, when it goes out of scope on return, before
        // the caller has it opened.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    static QString uriOf(const QString& path)
    {
        // Full encoding turns a blank in the path into %20, as a uri-list needs.
        return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    }

    QTemporaryDir dir;
};

// A new collection starts with one empty entry. The link goes into it instead of behind it, so the
// count stays 1. The address keeps its escapes as sent, with %C3%A9 not decoded, while the title
// arrives as real characters.
TEST_F(Drops, BrowserLinkFillsTheEmptyEntryOfANewCollection)
{
    EXPECT_EQ(
        dropOnGrid(*firefoxLink("https://example.org/caf%C3%A9", QString::fromUtf8("Café — menu"))),
        Qt::CopyAction);
    EXPECT_EQ(entries(), (Entries{{"https://example.org/caf%C3%A9", "Café — menu"}}));
    EXPECT_EQ(countText(), "1");
    EXPECT_TRUE(form->Modified);
    EXPECT_TRUE(indicatorIsLime());
    EXPECT_EQ(form->windowTitle(), "Havenlist - Untitled");
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(Drops, LinksGoToTheEndAsAddWebPutsThem)
{
    load({{"http://a", "one"}, {"http://b", ""}});
    // Makes the first entry current, row 0 being the title row. The check further down expects it
    // to be current still, so adding links must not move the user's place.
    grid().setCurrentRow(1);
    // Dropped on the toolbar and on the bottom bar as well as on the grid: the whole window.
    EXPECT_EQ(drop(form->ToolBar1, *firefoxLink("https://c.example/", "C")), Qt::CopyAction);
    EXPECT_EQ(drop(form->Panel2, *fileManagerFiles({"https://d.example/", "https://e.example/x"})),
              Qt::CopyAction);
    auto text = std::make_unique<QMimeData>();
    text->setText("Reading list\nhttps://f.example/\n  https://g.example/  \nthe end");
    EXPECT_EQ(dropOnGrid(*text), Qt::CopyAction);

    // 2 entries loaded, then 1 + 2 + 2 dropped, makes 7. The entry with the empty remark is not
    // filled, as it has an address; the words around the text links leave no entries.
    EXPECT_EQ(entries(), (Entries{{"http://a", "one"},
                                  {"http://b", ""},
                                  {"https://c.example/", "C"},
                                  {"https://d.example/", ""},
                                  {"https://e.example/x", ""},
                                  {"https://f.example/", ""},
                                  {"https://g.example/", ""}}));
    EXPECT_EQ(form->WebCount, 7);
    EXPECT_EQ(countText(), "7");
    EXPECT_TRUE(indicatorIsLime());
    EXPECT_EQ(grid().currentRow(), 1);
    EXPECT_EQ(form->WebGrid1->model()->rowCount(), 7);
}

TEST_F(Drops, WhatHoldsNoAddressIsRefusedAndChangesNothing)
{
    auto words = std::make_unique<QMimeData>();
    words->setText("just some words");
    auto remote = fileManagerFiles({"sftp://server/home/user/list.hvl"});
    auto elsewhere = fileManagerFiles({"file://elsewhere.example/home/user/list.hvl"});
    auto script = firefoxLink("javascript:void(0)", "Menu");
    // Plain pointers for the loop; the unique_ptrs above stay the owners.
    const QMimeData* refused[] = {words.get(), remote.get(), elsewhere.get(), script.get()};
    for (const QMimeData* data : refused)
        EXPECT_EQ(dropOnGrid(*data), Qt::IgnoreAction) << data->text().toStdString();
    // A drag that can only be moved is not taken either: the list copies.
    EXPECT_EQ(dropOnGrid(*firefoxLink("https://a.example/", "A"), Qt::MoveAction),
              Qt::IgnoreAction);

    // Still the single empty entry of a new collection, and a refusal opens no dialog.
    EXPECT_EQ(entries(), (Entries{{"", ""}}));
    EXPECT_FALSE(form->Modified);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(Drops, DroppedFileOpensAsFileOpenDoes)
{
    const QString file = write("two.hvl", kTwoEntries);
    write("second.hvl", "Havenlist v.1.0\r\n1\r\nhttp://z\r\n\r\n");
    // Several files: the first is opened.
    EXPECT_EQ(dropOnGrid(*fileManagerFiles({uriOf(file), uriOf(dir.filePath("second.hvl"))})),
              Qt::CopyAction);
    EXPECT_EQ(entries(), (Entries{{"http://a", "one"}, {"http://b", ""}}));
    EXPECT_EQ(countText(), "2");
    EXPECT_EQ(form->CurFileName(), file);
    EXPECT_EQ(form->windowTitle(), "Havenlist - two.hvl");
    // Both dialogs move to the folder of the dropped file, though neither was shown.
    EXPECT_EQ(form->OpenDialog1.initialDir, dir.path());
    EXPECT_EQ(form->SaveDialog1.initialDir, dir.path());
    EXPECT_EQ(form->OpenDialog1.fileName, file);
    EXPECT_FALSE(form->Modified);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << "no prompt without changes, no dialog";
}

TEST_F(Drops, DroppedFileAsksAboutUnsavedChangesFirst)
{
    const QString file = write("two.hvl", kTwoEntries);
    // Gives a second empty entry and an unsaved change, so that the next open has something to ask
    // about.
    form->AddWeb1Click();

    dialogs.confirmations.push_back(Confirmation::Cancel);
    // The drop reports a copy even though the user then cancels: it is answered before the queued
    // open asks its question.
    EXPECT_EQ(dropOnGrid(*fileManagerFiles({uriOf(file)})), Qt::CopyAction);
    EXPECT_EQ(dialogs.shown, QStringList{"confirm: Save Changes To Untitled"});
    EXPECT_EQ(entries(), (Entries{{"", ""}, {"", ""}}));
    EXPECT_TRUE(form->Modified);
    EXPECT_EQ(form->windowTitle(), "Havenlist - Untitled");

    // No discards the changes and the open goes ahead. The total of two dialogs below means one
    // question for each drop.
    dialogs.confirmations.push_back(Confirmation::No);
    EXPECT_EQ(dropOnGrid(*fileManagerFiles({uriOf(file)})), Qt::CopyAction);
    EXPECT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(entries(), (Entries{{"http://a", "one"}, {"http://b", ""}}));
    EXPECT_FALSE(form->Modified);
    EXPECT_EQ(form->windowTitle(), "Havenlist - two.hvl");
}

TEST_F(Drops, DroppedFileThatIsNoCollectionShowsWhatFileOpenShows)
{
    const QString wrong = write("notes.txt", "Havenlist v.2.0\r\n1\r\nx\r\n\r\n");
    load({{"http://keep", "me"}});
    EXPECT_EQ(dropOnGrid(*fileManagerFiles({uriOf(wrong)})), Qt::CopyAction);
    // The missing file is accepted as a drop as well. Whether it can be opened shows only when the
    // queued open runs, and the failure is then reported in a dialog.
    EXPECT_EQ(dropOnGrid(*fileManagerFiles({uriOf(dir.filePath("gone.hvl"))})), Qt::CopyAction);
    EXPECT_EQ(dialogs.shown,
              (QStringList{"message: Incorrect File Version !", "error: File not found."}));
    EXPECT_EQ(entries(), (Entries{{"http://keep", "me"}}));
    EXPECT_EQ(form->CurFileName(), "Untitled");
    EXPECT_EQ(form->windowTitle(), "Havenlist - Untitled");
}

TEST_F(Drops, TextDroppedIntoTheCellEditorIsEditing)
{
    form->WebGrid1->setFocus();
    QTest::keyClick(form->WebGrid1, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // ASSERT because drop() uses the pointer at once. It is null if F2 opened no line edit.
    ASSERT_NE(editor, nullptr);

    // The editor handles this drop itself, so the test asks only that it is not refused. drop()
    // has already checked the action shown on entry.
    EXPECT_NE(drop(editor, *firefoxLink("https://example.org/", "Example")), Qt::IgnoreAction);
    EXPECT_TRUE(form->WebGrid1->isEditing());
    EXPECT_EQ(editor->text(), "https://example.org/");
    // Column first, then row. The text has reached the cell while the editor is still open.
    EXPECT_EQ(grid().cell(0, 1), "https://example.org/");
    EXPECT_EQ(grid().cell(1, 1), "") << "the title stays out of an editor";
    // The title row and the one entry: the link was not added as a new row as well.
    EXPECT_EQ(grid().rowCount(), 2);
    EXPECT_EQ(countText(), "1");
    EXPECT_TRUE(form->Modified);
}

TEST_F(Drops, HundredThousandLinksInOneUriList)
{
    load({{"http://first", "kept"}});
    QStringList uris;
    for (int i = 0; i < 100000; ++i)
        uris << QString("https://site%1.example/articles/%1?ref=list").arg(i);
    EXPECT_EQ(dropOnGrid(*fileManagerFiles(uris)), Qt::CopyAction);

    // The loaded entry plus 100000 links. The grid's own rowCount() is one higher because it
    // includes the title row, which the model leaves out. Link number i therefore sits in row i +
    // 2, so 99999 is in row 100001.
    EXPECT_EQ(form->WebCount, 100001);
    EXPECT_EQ(countText(), "100001");
    EXPECT_EQ(grid().rowCount(), 100002);
    EXPECT_EQ(grid().cell(0, 1), "http://first");
    EXPECT_EQ(grid().cell(0, 2), "https://site0.example/articles/0?ref=list");
    EXPECT_EQ(grid().cell(0, 100001), "https://site99999.example/articles/99999?ref=list");
    EXPECT_EQ(grid().cell(1, 100001), "");
    EXPECT_EQ(form->WebGrid1->model()->rowCount(), 100001);
    EXPECT_TRUE(indicatorIsLime());
}

TEST_F(Drops, OpenFileWithoutDialogReportsAsFileOpen)
{
    const QString file = write("two.hvl", kTwoEntries);
    // Called directly, without an event or a queue, so the result can be checked on the next line.
    form->openFile(file);
    EXPECT_EQ(form->windowTitle(), "Havenlist - two.hvl");
    EXPECT_EQ(countText(), "2");
    form->openFile(dir.filePath("missing.hvl"));
    EXPECT_EQ(dialogs.shown, QStringList{"error: File not found."});
    // The failed open leaves the earlier collection's title in place.
    EXPECT_EQ(form->windowTitle(), "Havenlist - two.hvl");
}

} // namespace
