// What the desktop hands the main window: a collection file to open (the file argument, a
// dropped file) and links dragged from a browser.
#include "app/Havenlist01.h"

#include "app/DroppedLinks.h"
#include "app/FileNames.h"
#include "collection/CellText.h"
#include "collection/Grid.h"
#include "widgets/BusyCursor.h"
#include "widgets/CommandLock.h"
#include "widgets/StringGrid.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include <limits>
#include <new>

using havenlist::DropContents;
using havenlist::DroppedLink;

namespace {

bool takesCopy(const QDropEvent* event)
{
    return (event->possibleActions() & Qt::CopyAction) != 0;
}

} // namespace

void TForm1::openFile(const QString& path)
{
    // Handed over before a long sort began, the file waits until the sort has ended.
    if (commandLock_->isHeld()) {
        commandLock_->whenFree([this, path] { openFile(path); });
        return;
    }
    guarded([&] {
        if (!saveChangesPrompt())
            return;
        // As if the open dialog had been confirmed with this file, which it shows as it lists
        // it.
        OpenDialog1.fileName = shownPath(path);
        openCollection(path);
    });
}

void TForm1::addLinks(const std::vector<DroppedLink>& links)
{
    if (commandLock_->isHeld()) {
        commandLock_->whenFree([this, links] { addLinks(links); });
        return;
    }
    guarded([&] {
        if (links.empty())
            return;
        havenlist::BusyCursor busy;
        auto& grid = WebGrid1->grid();
        // What a browser sends is outside text: CR and SUB, which the collection file cannot
        // carry, become blanks as they do in hvl's add and import.
        const auto cellText = [](const QString& text) {
            return havenlist::storableCellText(text.toUtf8().toStdString());
        };
        std::size_t next = 0;
        // A new collection's single empty entry takes the first link instead of staying empty
        // above the links.
        if (WebCount == 1 && grid.rowCount() == 2 && grid.cell(havenlist::kWebColumn, 1).empty() &&
            grid.cell(havenlist::kRemarkColumn, 1).empty()) {
            grid.setCell(havenlist::kWebColumn, 1, cellText(links[0].address));
            grid.setCell(havenlist::kRemarkColumn, 1, cellText(links[0].title));
            next = 1;
        }
        const std::size_t adding = links.size() - next;
        if (adding > static_cast<std::size_t>(std::numeric_limits<int>::max() - grid.rowCount()))
            throw std::bad_alloc();
        // Add Web's steps, the rows made in one go: count, rows, cells, show count.
        const int first = grid.rowCount();
        WebCount += static_cast<int>(adding);
        grid.setRowCount(first + static_cast<int>(adding));
        for (std::size_t i = 0; i < adding; ++i) {
            const DroppedLink& link = links[next + i];
            const int row = first + static_cast<int>(i);
            grid.setCell(havenlist::kWebColumn, row, cellText(link.address));
            grid.setCell(havenlist::kRemarkColumn, row, cellText(link.title));
        }
        // A title row left ordinary by an empty collection is fixed again above the entries.
        grid.fixTitleRow();
        showCount();
        markChanged();
    });
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    // Nothing is taken while a long sort reads the collection.
    if (commandLock_->isHeld() || !takesCopy(event) ||
        havenlist::dropContentsOf(*event->mimeData()).kind == DropContents::Kind::Nothing) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TForm1::dropEvent(QDropEvent* event)
{
    DropContents contents = havenlist::dropContentsOf(*event->mimeData());
    if (commandLock_->isHeld() || !takesCopy(event) ||
        contents.kind == DropContents::Kind::Nothing) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The drag's source waits until the drop returns, so the prompt, the load and any box
    // come after it.
    QMetaObject::invokeMethod(
        this,
        [this, contents = std::move(contents)] {
            if (contents.kind == DropContents::Kind::File)
                openFile(contents.file);
            else
                addLinks(contents.links);
        },
        Qt::QueuedConnection);
}
