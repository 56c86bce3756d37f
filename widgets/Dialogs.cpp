/*
 * Hands out the installed dialogs, or else one QtDialogs built on the first call to current(), and
 * prepares texts they show.
 */
#include "widgets/Dialogs.h"

#include "collection/Errors.h"
#include "widgets/QtDialogs.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace havenlist {

namespace {
Dialogs* installed = nullptr;
} // namespace

Dialogs& Dialogs::current()
{
    static QtDialogs real;
    return installed ? *installed : real;
}

void Dialogs::install(Dialogs* dialogs)
{
    // Not owned: the object must outlive its installation.
    installed = dialogs;
}

QString Dialogs::errorBoxText(const QString& text)
{
    return QString::fromStdString(asShownInErrorBox(text.toStdString()));
}

QString Dialogs::applicationTitle()
{
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    // "LISTER.EXE" is cut to "LISTER", which then becomes "Lister".
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

} // namespace havenlist
