/*
 * Converts paths between the system's bytes and the QString form the window keeps, without losing
 * bytes that are not UTF-8. pathFromNative and nativePath form the round trip, and the display
 * helpers go back to bytes before decoding for show. pathOfChosenFile works the other way,
 * searching folders for the real entry behind a name already shown with U+FFFD.
 */
#include "app/FileNames.h"

#include "collection/PathParts.h"

#include <QByteArrayView>
#include <QFile>
#include <QStringList>

#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

bool isEscapedByte(QChar c)
{
    // Bytes below 0x80 are valid UTF-8 by themselves and are never escaped, so surrogates outside
    // U+DC80 to U+DCFF are not taken for bytes.
    return c.unicode() >= kEscapeBase + 0x80 && c.unicode() <= kEscapeBase + 0xFF;
}

// The length of the UTF-8 sequence that the byte starts; 0 for a byte that starts none.
qsizetype sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

bool exists(const QString& path)
{
    struct stat st {};
    // lstat does not follow a symbolic link, so a link whose target is gone still counts as
    // existing.
    return ::lstat(nativePath(path).c_str(), &st) == 0;
}

// The one entry of the folder whose name is shown as `shown`; empty when none or several are.
QString entryShownAs(const QString& folder, const QString& shown)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(
        ::opendir(folder.isEmpty() ? "/" : nativePath(folder).c_str()), ::closedir);
    if (!dir)
        return {};
    QString found;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (QFile::decodeName(entry->d_name) != shown)
            continue;
        // A second match makes the name ambiguous, and guessing could open the wrong file.
        if (!found.isEmpty())
            return {};
        found = pathFromNative(entry->d_name);
    }
    return found;
}

} // namespace

QString pathFromNative(const std::string& bytes)
{
    const QByteArrayView all(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (all.isValidUtf8())
        return QString::fromUtf8(all);
    QString path;
    path.reserve(all.size());
    for (qsizetype i = 0; i < all.size();) {
        const auto lead = static_cast<unsigned char>(all[i]);
        const qsizetype length = sequenceLength(lead);
        // For "caf\xE9.txt", 0xE9 announces three bytes, but E9 2E 74 is not valid UTF-8, so only
        // 0xE9 is escaped, as U+DCE9, and reading resumes at the dot.
        if (length > 0 && i + length <= all.size() && all.sliced(i, length).isValidUtf8()) {
            path += QString::fromUtf8(all.sliced(i, length));
            i += length;
        } else {
            path += QChar(kEscapeBase + lead);
            ++i;
        }
    }
    return path;
}

std::string nativePath(const QString& path)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(path.size()));
    qsizetype start = 0;
    const auto appendText = [&](qsizetype end) {
        const QByteArray text = QStringView(path).sliced(start, end - start).toUtf8();
        bytes.append(text.constData(), static_cast<std::size_t>(text.size()));
    };
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!isEscapedByte(path[i]))
            continue;
        appendText(i);
        // The text before the escape is already out, so U+DCE9 adds the single byte 0xE9 in its
        // place.
        bytes += static_cast<char>(path[i].unicode() - kEscapeBase);
        start = i + 1;
    }
    appendText(path.size());
    return bytes;
}

QString shownPath(const QString& path)
{
    return QFile::decodeName(QByteArray::fromStdString(nativePath(path)));
}

QString fileNamePartOf(const QString& path)
{
    return shownPath(pathFromNative(havenlist::fileNamePart(nativePath(path))));
}

QString initialFolderOf(const QString& path)
{
    return shownPath(
        pathFromNative(havenlist::initialFolder(havenlist::folderPart(nativePath(path)))));
}

QString pathOfChosenFile(const QString& chosen)
{
    if (!chosen.contains(QChar::ReplacementCharacter) || exists(chosen))
        return chosen;
    // Each part of the path shown with U+FFFD that names nothing is looked up in its folder.
    const QStringList parts = chosen.split(u'/');
    // An absolute path splits into an empty first part, which entryShownAs reads as the root
    // folder.
    QString path = parts.constFirst();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        QString next = path + u'/' + parts[i];
        if (parts[i].contains(QChar::ReplacementCharacter) && !exists(next)) {
            const QString entry = entryShownAs(path, parts[i]);
            if (entry.isEmpty())
                return chosen;
            next = path + u'/' + entry;
        }
        // Later parts are looked up under the resolved folder, not the shown one.
        path = std::move(next);
    }
    return path;
}
