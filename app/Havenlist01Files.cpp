// The main window's file commands: New, Open, Save, Save As, Exit and the close query, with the
// unsaved-changes prompt that guards them.
#include "app/Havenlist01.h"

#include "app/FileNames.h"
#include "collection/Errors.h"
#include "collection/PathParts.h"
#include "collection/SafeSaveFile.h"
#include "widgets/BusyCursor.h"
#include "widgets/CommandLock.h"
#include "widgets/Panel.h"
#include "widgets/StringGrid.h"

#include <QCloseEvent>
#include <QFile>

#include <chrono>

using havenlist::Confirmation;
using havenlist::Dialogs;

namespace {

const QString kUntitled = QStringLiteral("Untitled");
// How long Open and Save wait for a collection file that another program is reading or saving
// before they report it busy: long enough for an hvl command, short enough not to seem frozen.
const havenlist::LockWait kLockWait{std::chrono::milliseconds(2000)};

} // namespace

bool TForm1::saveChangesPrompt()
{
    if (!Modified)
        return true;
    switch (Dialogs::current().confirm(this, QStringLiteral("Save Changes To ") +
                                                 fileNamePartOf(CurFileName()))) {
    case Confirmation::Yes:
        save();
        // Changes the user asked to keep are never dropped: a save that did not happen stops
        // the command as Cancel would.
        return !Modified;
    case Confirmation::No:
        return true;
    case Confirmation::Cancel:
        break;
    }
    return false;
}

void TForm1::New1Click()
{
    guarded([this] {
        if (!saveChangesPrompt())
            return;
        havenlist::BusyCursor busy;
        // An open cell editor closes as the rows go, and its closing marks the collection
        // changed; so the collection is marked saved once the rows are replaced, as Open does.
        collection_.clear();
        Panel5->setCaption(QStringLiteral("1"));
        markSaved();
    });
}

void TForm1::Open1Click()
{
    guarded([this] {
        if (!saveChangesPrompt())
            return;
        if (!Dialogs::current().openFile(this, OpenDialog1))
            return;
        openCollection(pathOfChosenFile(OpenDialog1.fileName));
    });
}

void TForm1::openCollection(const QString& path)
{
    if (!collection_.beginOpen(nativePath(path), kLockWait)) {
        Dialogs::current().message(this, QString::fromStdString(havenlist::Error::textFor(
                                             havenlist::ErrorCode::IncorrectFileVersion)));
        return;
    }
    // The whole file is read before anything changes, so a failed read leaves the
    // collection and its name as they were.
    havenlist::BusyCursor busy;
    collection_.finishOpen([this] { showCount(); });
    OpenDialog1.initialDir = initialFolderOf(CurFileName());
    SaveDialog1.initialDir = OpenDialog1.initialDir;
    showFileName();
    markSaved();
}

void TForm1::Save1Click()
{
    guarded([this] { save(); });
}

void TForm1::save()
{
    if (CurFileName() == kUntitled) {
        saveAs();
        return;
    }
    if (writeCurrentFile())
        markSaved();
}

bool TForm1::writeCurrentFile()
{
    std::optional<havenlist::FileStamp> expected = collection_.diskStamp();
    for (;;) {
        try {
            havenlist::BusyCursor busy;
            collection_.save(kLockWait, expected);
            return true;
        } catch (const havenlist::FileChanged& changed) {
            const QString question =
                fileNamePartOf(CurFileName()) +
                QStringLiteral(" was changed by another program since it was opened. Replace it?");
            if (Dialogs::current().confirm(this, question) != Confirmation::Yes)
                return false;
            // Replaces the version the user agreed to; one changed again meanwhile is asked
            // about again.
            expected = changed.now();
        }
    }
}

void TForm1::SaveAs1Click()
{
    guarded([this] { saveAs(); });
}

void TForm1::saveAs()
{
    if (!Dialogs::current().saveFile(this, SaveDialog1))
        return;
    const QString path = pathOfChosenFile(SaveDialog1.fileName);
    havenlist::BusyCursor busy;
    // The file is written before the collection takes its name, so a failed save leaves the
    // name, the caption and the dialogs' folders as they were.
    collection_.saveAs(nativePath(path), kLockWait);
    OpenDialog1.initialDir = initialFolderOf(CurFileName());
    SaveDialog1.initialDir = OpenDialog1.initialDir;
    showFileName();
    markSaved();
}

void TForm1::Exit1Click()
{
    close();
}

void TForm1::FormCloseQuery(bool& CanClose)
{
    CanClose = true;
    guarded([&] {
        CanClose = false;
        if (saveChangesPrompt())
            CanClose = true;
    });
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A long sort still reads the collection: the window stays until it has ended or been
    // cancelled.
    if (commandLock_->isHeld()) {
        event->ignore();
        return;
    }
    bool canClose = true;
    FormCloseQuery(canClose);
    if (canClose)
        event->accept();
    else
        event->ignore();
}
