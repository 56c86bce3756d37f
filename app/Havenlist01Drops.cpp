// What the desktop hands the main window: a collection file to open (the file argument, a
// dropped file) and links dragged from a browser.
#include "app/Havenlist01.h"

#include "app/DroppedLinks.h"
#include "app/FileNames.h"
#include "widgets/BusyCursor.h"
#include "widgets/CommandLock.h"
#include "widgets/StringGrid.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include <string>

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
        // What a browser sends is outside text, appended by the collection's own rules.
        std::string address, title;
        collection_.append(links.size(), [&](std::size_t i) {
            address = links[i].address.toStdString();
            title = links[i].title.toStdString();
            return havenlist::EntryText{address, title};
        });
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
