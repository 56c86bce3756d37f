#pragma once

#include <QString>

#include <string>

// Paths as the dialogs give them (QString) and as the collection files take them (the system's
// bytes), with the name and folder rules applied to the bytes.
std::string nativePath(const QString& path);
QString fileNamePartOf(const QString& path);
// The folder part of a path as a dialog's initial folder.
QString initialFolderOf(const QString& path);
