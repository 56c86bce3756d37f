#include "app/FileArgument.h"

#include "app/DroppedLinks.h"

#include <QDir>
#include <QUrl>

QString pathOfFileArgument(const QString& argument)
{
    if (argument.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        const QString path = havenlist::localFileOf(QUrl(argument));
        if (!path.isEmpty())
            return path;
    }
    return QDir::cleanPath(QDir::current().absoluteFilePath(argument));
}
