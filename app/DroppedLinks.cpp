#include "app/DroppedLinks.h"

#include "app/FileNames.h"

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QMimeData>
#include <QStringDecoder>
#include <QSysInfo>
#include <QUrl>

namespace havenlist {

namespace {

const QString kMozUrl = QStringLiteral("text/x-moz-url");
const QString kUriList = QStringLiteral("text/uri-list");
const QString kNetscapeUrl = QStringLiteral("_NETSCAPE_URL");

bool isWebScheme(const QString& scheme)
{
    return scheme == u"http" || scheme == u"https" || scheme == u"ftp";
}

// Splits on LF; a CR before it, as CR LF ends give, goes with the line end.
QList<QStringView> linesOf(QStringView text)
{
    QList<QStringView> lines = text.split(u'\n');
    for (QStringView& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

QString decodeMozUrl(const QByteArray& data)
{
    if (!data.contains('\0'))
        return QString::fromUtf8(data);
    QStringDecoder utf16(QStringDecoder::Utf16);
    QString text = utf16.decode(data);
    // Some senders end the text with a zero character.
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

} // namespace

bool isWebAddress(const QString& text)
{
    if (text.isEmpty() || text.contains(QChar(' ')) || text.contains(QChar('\t')))
        return false;
    const QUrl url(text);
    return url.isValid() && isWebScheme(url.scheme()) && !url.host().isEmpty();
}

QString localFileOf(const QUrl& url)
{
    if (!url.isValid() || url.scheme() != u"file")
        return {};
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(u"localhost", Qt::CaseInsensitive) != 0 &&
        host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) != 0)
        return {};
    // The path's own bytes: QUrl would decode them as UTF-8, losing a name that is not.
    const QString path = pathFromNative(
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
    return QDir::isAbsolutePath(path) ? path : QString();
}

std::vector<DroppedLink> linksFromMozUrl(const QByteArray& data)
{
    const QString text = decodeMozUrl(data);
    const QList<QStringView> lines = linesOf(text);
    std::vector<DroppedLink> links;
    for (qsizetype i = 0; i < lines.size(); i += 2) {
        const QString address = lines[i].trimmed().toString();
        if (address.isEmpty())
            continue;
        const QString title = i + 1 < lines.size() ? lines[i + 1].trimmed().toString() : QString();
        links.push_back({address, title});
    }
    return links;
}

std::vector<DroppedLink> linksFromUriList(const QByteArray& data)
{
    std::vector<DroppedLink> links;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        const QByteArrayView line = QByteArrayView(data).sliced(start, end - start).trimmed();
        start = end + 1;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        links.push_back({QString::fromUtf8(line), QString()});
    }
    return links;
}

std::vector<DroppedLink> linksFromText(const QString& text)
{
    std::vector<DroppedLink> links;
    for (QStringView line : linesOf(text)) {
        QString address = line.trimmed().toString();
        if (isWebAddress(address))
            links.push_back({std::move(address), QString()});
    }
    return links;
}

DropContents dropContentsOf(const QMimeData& data)
{
    std::vector<DroppedLink> items;
    if (data.hasFormat(kMozUrl))
        items = linksFromMozUrl(data.data(kMozUrl));
    // Qt on X11 shows a browser's text/x-moz-url as text/uri-list only, without the titles;
    // browsers put the same address and title lines, in UTF-8, under this older name too.
    if (items.empty() && data.hasFormat(kNetscapeUrl))
        items = linksFromMozUrl(data.data(kNetscapeUrl));
    if (data.hasFormat(kUriList)) {
        std::vector<DroppedLink> listed = linksFromUriList(data.data(kUriList));
        // Some programs put only the first of several links into text/x-moz-url: the list then
        // gives the addresses, and the titles come from there where it has them.
        if (listed.size() > items.size()) {
            QHash<QString, QString> titles;
            for (const DroppedLink& item : items)
                titles.insert(item.address, item.title);
            for (DroppedLink& link : listed)
                link.title = titles.value(link.address);
            items = std::move(listed);
        }
    }
    if (items.empty() && data.hasText())
        items = linksFromText(data.text());

    DropContents contents;
    if (items.empty())
        return contents;
    if (QUrl(items.front().address).scheme() == u"file") {
        // A file drop: never a link, and a file elsewhere is never fetched.
        for (const DroppedLink& item : items) {
            const QString path = localFileOf(QUrl(item.address));
            if (!path.isEmpty()) {
                contents.kind = DropContents::Kind::File;
                contents.file = path;
                break;
            }
        }
        return contents;
    }
    contents.links.reserve(items.size());
    for (DroppedLink& item : items) {
        if (isWebAddress(item.address))
            contents.links.push_back(std::move(item));
    }
    if (!contents.links.empty())
        contents.kind = DropContents::Kind::Links;
    return contents;
}

} // namespace havenlist
