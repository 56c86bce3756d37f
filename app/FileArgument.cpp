#include "app/FileArgument.h"

#include "app/DroppedLinks.h"
#include "app/FileNames.h"

#include <QDir>
#include <QUrl>

#include <filesystem>

QString pathOfFileArgument(const QString& argument, int argc, const char* const* argv)
{
    if (argument.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        const QString path = havenlist::localFileOf(QUrl(argument));
        if (!path.isEmpty())
            return path;
    }
    // The parsed arguments hold U+FFFD for every byte that is not UTF-8: the bytes are those of
    // the last argument that reads as FILE.
    QString given = argument;
    for (int i = argc - 1; i > 0; --i) {
        if (QString::fromLocal8Bit(argv[i]) == argument) {
            given = pathFromNative(argv[i]);
            break;
        }
    }
    if (QDir::isAbsolutePath(given))
        return QDir::cleanPath(given);
    std::error_code error;
    const QString current = pathFromNative(std::filesystem::current_path(error).native());
    return QDir::cleanPath(current + u'/' + given);
}
