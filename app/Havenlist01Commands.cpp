// The main window's commands on entries: add, delete, copy, the edit notification, sort, find,
// print, help and about.
#include "app/Havenlist01.h"

#include "app/Havenlist02.h"
#include "app/SortProgress.h"
#include "collection/Search.h"
#include "widgets/BusyCursor.h"
#include "widgets/ListingPrinter.h"
#include "widgets/Panel.h"
#include "widgets/StringGrid.h"

#include <QApplication>
#include <QClipboard>

using havenlist::Dialogs;
using havenlist::Panel;

namespace {

void lowerBevels(Panel* panel)
{
    panel->setBevelInner(Panel::Bevel::Lowered);
    panel->setBevelOuter(Panel::Bevel::Lowered);
}

void raiseBevels(Panel* panel)
{
    panel->setBevelInner(Panel::Bevel::Raised);
    panel->setBevelOuter(Panel::Bevel::Raised);
}

} // namespace

void TForm1::AddWeb1Click()
{
    guarded([this] {
        // The row count changes here, so the caption is refreshed and the collection marked in the
        // same guarded step. If adding throws, both are skipped.
        collection_.addEmptyEntry();
        showCount();
        markChanged();
    });
}

void TForm1::DeleteWeb1Click()
{
    guarded([this] { deleteWeb(); });
}

void TForm1::deleteWeb()
{
    havenlist::BusyCursor busy;
    // Marked before the outcome is known, because the early return below skips only the count and
    // the announcement, never the mark.
    markChanged();
    // The last entry is emptied rather than removed; an empty collection stays as it is.
    if (!collection_.deleteEntry(collection_.grid().selectionTop()))
        return;
    showCount();
    // The current cell now holds the next entry; a screen reader reads it out.
    WebGrid1->announceCurrentCell();
}

void TForm1::CopyWeb1Click()
{
    guarded([this] { copyWeb(); });
}

void TForm1::copyWeb()
{
    const havenlist::Grid& grid = WebGrid1->grid();
    // The view carries no terminator of its own, so its length goes along to fromUtf8. The
    // clipboard gets a converted QString, independent of the cell.
    const std::string_view web = grid.cell(havenlist::kWebColumn, grid.selectionTop());
    QGuiApplication::clipboard()->setText(
        QString::fromUtf8(web.data(), static_cast<qsizetype>(web.size())));
}

// Pressing only changes the look; the command waits for the release.
void TForm1::Panel3MouseDown()
{
    lowerBevels(Panel3);
}

void TForm1::Panel3MouseUp()
{
    // The bevels rise before the command runs, so the panel doesn't look pressed while a command
    // is at work.
    raiseBevels(Panel3);
    AddWeb1Click();
}

void TForm1::Panel1MouseDown()
{
    lowerBevels(Panel1);
}

void TForm1::Panel1MouseUp()
{
    raiseBevels(Panel1);
    DeleteWeb1Click();
}

void TForm1::Panel4MouseDown()
{
    lowerBevels(Panel4);
}

void TForm1::Panel4MouseUp()
{
    raiseBevels(Panel4);
    CopyWeb1Click();
}

void TForm1::WebGrid1SetEditText(int, int, const QString&)
{
    // Neither cell nor text is compared, so a notification with unchanged text marks the
    // collection too.
    markChanged();
}

// False means that no new order was written, as after a cancelled long sort. A worker's exception
// is rethrown from here, so callers run it inside guarded().
bool TForm1::Sorting(int column)
{
    return havenlist::sortWithProgress(this, collection_.grid(), column, *commandLock_);
}

void TForm1::Web1Click()
{
    guarded([this] {
        // A cancelled sort leaves the grid untouched and so must not set the unsaved mark.
        if (Sorting(havenlist::kWebColumn))
            markChanged();
    });
}

void TForm1::Remark2Click()
{
    guarded([this] {
        if (Sorting(havenlist::kRemarkColumn))
            markChanged();
    });
}

void TForm1::Search(int column)
{
    const QString section = QString::fromStdString(havenlist::sectionName(column));
    const std::optional<QString> text =
        Dialogs::current().input(this, QStringLiteral("Searching ") + section,
                                 QStringLiteral("Enter Searching String"), QString(), 255);
    // No value means the prompt was cancelled, which ends quietly; confirming an empty text gets a
    // message instead.
    if (!text)
        return;
    if (text->isEmpty()) {
        Dialogs::current().message(this,
                                   QString::fromStdString(havenlist::forgottenTextMessage(column)));
        return;
    }
    const QByteArray bytes = text->toUtf8();
    // The lambda ends the busy cursor's scope with the search, before a message box can open.
    const int row = [&] {
        havenlist::BusyCursor busy;
        return collection_.find(column, bytes.toStdString());
    }();
    // A negative row means no match, and the current cell stays where it was. Row 0 would count as
    // a hit.
    if (row < 0) {
        Dialogs::current().message(
            this, QString::fromUtf8(havenlist::notFoundMessage(bytes.toStdString(), column)));
        return;
    }
    havenlist::Grid& grid = collection_.grid();
    grid.setCurrentCol(column);
    grid.setCurrentRow(row);
}

void TForm1::Adress1Click()
{
    guarded([this] { Search(havenlist::kWebColumn); });
}

void TForm1::Remark1Click()
{
    guarded([this] { Search(havenlist::kRemarkColumn); });
}

void TForm1::Print1Click()
{
    // The count is passed as a callable, so the printer reads WebCount when it calls it, not when
    // the command starts.
    guarded([this] { printer_->print(this, collection_.grid(), [this] { return WebCount; }); });
}

void TForm1::Help2Click()
{
    guarded([this] { Dialogs::current().message(this, helpMessage()); });
}

void TForm1::About1Click()
{
    guarded([this] {
        // A box of its own for each call, separate from Form2, which stays null until after the
        // first paint. It lives on the stack, so showModal must not return before the box is done.
        TForm2 box(this);
        Dialogs::current().showModal(box);
    });
}
