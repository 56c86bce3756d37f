// Links from outside the program reach the collection by one set of rules, whichever way they
// come: dropped on the window, given to `hvl add`, or imported with `hvl import --into`. CR and
// SUB become blanks, a new collection's single empty entry takes the first link, and every
// other link goes after the entries already there.
#include "app/DroppedLinks.h"
#include "app/support/MainWindowFixture.h"
#include "bookmarks/Bookmark.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

using namespace havenlist;
using havenlist::test::Entries;
using havenlist::test::entriesOf;
using havenlist::test::MainWindowFixture;

namespace {

struct AppendCase {
    const char* name;
    std::optional<std::string> start; // the collection file before; none: a new collection
    Entries links;                    // address, title
    Entries expected;
};

const std::string kSignature = "Havenlist v.1.0\r\n";

const AppendCase kCases[] = {
    {"NewCollectionTakesTheFirstLink",
     std::nullopt,
     {{"https://a.example/x\ry", "Title\x1a one"}, {"https://b.example/", "B\r\x1a"}},
     {{"https://a.example/x y", "Title  one"}, {"https://b.example/", "B  "}}},
    {"AfterTheEntries",
     kSignature + "1\r\nhttps://old.example/\r\nOld\r\n",
     {{"https://c.example/", "C\rD"}},
     {{"https://old.example/", "Old"}, {"https://c.example/", "C D"}}},
    {"EmptyCollectionFile",
     kSignature + "0\r\n",
     {{"https://d.example/", "D\x1a"}},
     {{"https://d.example/", "D "}}},
    {"TwoEmptyEntriesAreNoNewCollection",
     kSignature + "2\r\n\r\n\r\n\r\n\r\n",
     {{"https://e.example/", "E"}},
     {{"", ""}, {"", ""}, {"https://e.example/", "E"}}},
    {"SavedOneEmptyEntryIsANewCollection",
     kSignature + "1\r\n\r\n\r\n",
     {{"https://f.example/", "F"}, {"https://g.example/", ""}},
     {{"https://f.example/", "F"}, {"https://g.example/", ""}}},
};

int hvl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(HAVENLIST_BIN_DIR "/hvl"), arguments);
    EXPECT_TRUE(process.waitForFinished(30000));
    return process.exitCode();
}

// A JSON string with every byte below a blank escaped, as a browser writes one.
std::string jsonString(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + '"';
}

std::string chromiumBookmarks(const Entries& links)
{
    std::string children;
    for (const auto& [address, title] : links)
        children += (children.empty() ? "" : ",") + std::string("{\"type\":\"url\",\"name\":") +
                    jsonString(title) + ",\"url\":" + jsonString(address) + "}";
    return "{\"roots\":{\"bookmark_bar\":{\"name\":\"Bar\",\"type\":\"folder\",\"children\":[" +
           children + "]}},\"version\":1}";
}

class AppendRules : public MainWindowFixture, public testing::WithParamInterface<AppendCase> {
protected:
    // The case's starting collection as a file; an empty name for a new collection.
    QString startFile(const QString& name)
    {
        const std::optional<std::string>& start = GetParam().start;
        const QString path = dir.filePath(name);
        if (!start)
            return path;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(start->data(), static_cast<qint64>(start->size()));
        return path;
    }

    QTemporaryDir dir;
};

TEST_P(AppendRules, DroppedOnTheWindow)
{
    if (GetParam().start)
        form->openFile(startFile("window.hvl"));
    std::vector<DroppedLink> links;
    for (const auto& [address, title] : GetParam().links)
        links.push_back({QString::fromStdString(address), QString::fromStdString(title)});
    form->addLinks(links);
    EXPECT_EQ(entries(), GetParam().expected);
    EXPECT_EQ(form->WebCount, static_cast<int>(GetParam().expected.size()));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join("; ").toStdString();
}

TEST_P(AppendRules, GivenToHvlAdd)
{
    const QString file = startFile("add.hvl");
    for (const auto& [address, title] : GetParam().links)
        ASSERT_EQ(hvl({"add", file, "--", QString::fromStdString(address),
                       QString::fromStdString(title)}),
                  0);
    EXPECT_EQ(entriesOf(file), GetParam().expected);
}

TEST_P(AppendRules, ImportedIntoTheCollection)
{
    const QString file = startFile("import.hvl");
    const QString source = dir.filePath(QStringLiteral("Bookmarks"));
    QFile json(source);
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(QByteArray::fromStdString(chromiumBookmarks(GetParam().links)));
    json.close();
    ASSERT_EQ(hvl({"import", "--into", file, source}), 0);
    // On top of the shared rules, an imported title is shown as browsers show it: runs of blanks
    // become one and none is left at either end.
    Entries expected = GetParam().expected;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (i < expected.size() - GetParam().links.size())
            continue; // the entries that were there before
        std::string room;
        expected[i].second = std::string(bookmarks::titleAsShown(expected[i].second, room));
    }
    EXPECT_EQ(entriesOf(file), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, AppendRules, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<AppendCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
