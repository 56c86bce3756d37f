#include "bookmarks/ChromiumJsonReader.h"

#include "bookmarks/BookmarkErrors.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <climits>
#include <string>
#include <vector>

namespace havenlist::bookmarks {
namespace {

std::string utf8(const QJsonValue& value)
{
    const QByteArray bytes = value.toString().toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Walks a root's tree depth first with a stack of the arrays being read, so any depth reads.
void readRoot(const QJsonObject& root, const QString& key, BookmarkCollector& collector)
{
    const QString name = root.value(QLatin1String("name")).toString();
    const std::size_t top = collector.folderIn(0, utf8(name.isEmpty() ? QJsonValue(key) : QJsonValue(name)));
    struct Level {
        QJsonArray children;
        qsizetype next = 0;
        std::size_t folder;
    };
    std::vector<Level> stack;
    stack.push_back({root.value(QLatin1String("children")).toArray(), 0, top});
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next >= level.children.size()) {
            stack.pop_back();
            continue;
        }
        const QJsonObject node = level.children.at(level.next++).toObject();
        const QString type = node.value(QLatin1String("type")).toString();
        if (type == QLatin1String("url")) {
            collector.addIn(level.folder, utf8(node.value(QLatin1String("url"))),
                            utf8(node.value(QLatin1String("name"))));
        } else if (node.contains(QLatin1String("children"))) {
            const std::size_t folder = collector.folderIn(level.folder, utf8(node.value(QLatin1String("name"))));
            stack.push_back({node.value(QLatin1String("children")).toArray(), 0, folder});
        }
    }
}

} // namespace

BookmarkList readChromiumJson(std::string_view bytes)
{
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        throw DamagedBookmarkFile("the file is larger than the JSON reader takes (2 GB)");
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())), &error);
    if (error.error != QJsonParseError::NoError)
        throw DamagedBookmarkFile("byte " + std::to_string(error.offset) + ": "
                                  + error.errorString().toStdString());
    const QJsonValue roots = document.object().value(QLatin1String("roots"));
    if (!roots.isObject())
        throw NotBookmarkFile();

    BookmarkList list;
    BookmarkCollector collector(list);
    const QJsonObject rootObjects = roots.toObject();
    QStringList order = {QStringLiteral("bookmark_bar"), QStringLiteral("other"), QStringLiteral("synced")};
    for (const QString& key : rootObjects.keys())
        if (!order.contains(key))
            order.append(key);
    for (const QString& key : order) {
        const QJsonValue root = rootObjects.value(key);
        if (root.isObject())
            readRoot(root.toObject(), key, collector);
    }
    return list;
}

} // namespace havenlist::bookmarks
