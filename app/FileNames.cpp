#include "app/FileNames.h"

#include "collection/PathParts.h"

#include <QFile>

namespace {

QString fromNative(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace

std::string nativePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString fileNamePartOf(const QString& path)
{
    return fromNative(havenlist::fileNamePart(nativePath(path)));
}

QString initialFolderOf(const QString& path)
{
    return fromNative(havenlist::initialFolder(havenlist::folderPart(nativePath(path))));
}
