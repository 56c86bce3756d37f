#pragma once

#include <QString>

#include <string>

// Paths as the window keeps them (QString) and as the collection files take them (the system's
// bytes), with the name and folder rules applied to the bytes. A name need not be UTF-8, and
// Qt's own decoding puts U+FFFD for each byte that is not, which no longer names the file; so
// the window's paths carry each such byte as the lone surrogate U+DC80 to U+DCFF (the escape
// Python uses for the same purpose), which no UTF-8 text can hold. `nativePath` gives the bytes
// back exactly; what is shown goes through `shownPath` first.
std::string nativePath(const QString& path);
QString pathFromNative(const std::string& bytes);
// The path as boxes and captions show it: each byte that is not UTF-8 as U+FFFD.
QString shownPath(const QString& path);
// The file name part of a path, as shown.
QString fileNamePartOf(const QString& path);
// The folder part of a path as a dialog's initial folder.
QString initialFolderOf(const QString& path);
// The path a file dialog returned, as the window keeps it. The dialog shows a name that is not
// UTF-8 with U+FFFD and returns it so; where no file has that name, the one file in the folder
// whose name is shown that way is meant.
QString pathOfChosenFile(const QString& chosen);
