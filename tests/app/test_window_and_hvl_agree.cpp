// The window's commands and `hvl` on the same collection files give the same results.
#include "app/support/MainWindowFixture.h"

#include "collection/CollectionReader.h"
#include "collection/Listing.h"
#include "widgets/Panel.h"
#include "widgets/StringGrid.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

using namespace havenlist;
using havenlist::test::Entries;
using havenlist::test::MainWindowFixture;

namespace {

// The command-line tool's fixtures, shared by both.
const QString kFixtures = QDir::cleanPath(QStringLiteral(HAVENLIST_TEST_DATA "/../../cli/data")) + '/';

struct HvlRun {
    int status;
    QString out;
    QString err;
};

HvlRun hvl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(HAVENLIST_BIN_DIR "/hvl"), arguments);
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

Entries entriesOf(const QString& file)
{
    CollectionReader reader(file.toStdString());
    EXPECT_TRUE(reader.signatureMatches());
    LoadedCollection loaded = reader.load();
    Entries entries;
    for (int r = 0; r < loaded.entries.rowCount(); ++r)
        entries.emplace_back(loaded.entries.cell(0, r), loaded.entries.cell(1, r));
    return entries;
}

struct Case {
    const char* file;
    const char* findInWeb;
    const char* findInRemark;
};

class WindowAndHvl : public MainWindowFixture, public ::testing::WithParamInterface<Case> {
protected:
    void open(const QString& file)
    {
        dialogs.openFiles.push_back(file);
        form->Open1Click();
        ASSERT_EQ(CurFileName, file);
    }
    // The window's Find: the row found, or the message shown.
    QString findInWindow(int column, const QString& text)
    {
        dialogs.inputs.push_back(text);
        const int before = dialogs.shown.size();
        grid().setCurrentCell(0, grid().rowCount() - 1);
        column == kWebColumn ? form->Adress1Click() : form->Remark1Click();
        if (dialogs.shown.size() > before + 1)
            return dialogs.shown.last().mid(QStringLiteral("message: ").size()) + "\n";
        return QString::number(grid().currentRow()) + "\n";
    }
};

TEST_P(WindowAndHvl, CheckListFindAndSortAgree)
{
    const QString file = kFixtures + GetParam().file;
    open(file);

    const HvlRun check = hvl({"check", file});
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out, countText() + "\n");

    QString listing;
    writeListing(grid(), WebCount, 2, [&](std::string_view line) {
        listing += QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())) + "\n";
    });
    EXPECT_EQ(hvl({"list", "--copies", "2", file}).out, listing);

    const struct {
        int column;
        const char* in;
        const char* text;
    } finds[] = {{kWebColumn, "web", GetParam().findInWeb},
                 {kRemarkColumn, "remark", GetParam().findInRemark}};
    for (const auto& find : finds) {
        const QString text = QString::fromUtf8(find.text);
        const HvlRun run = hvl({"find", "--in", find.in, text, file});
        EXPECT_EQ(run.status == 0 ? run.out : run.err, findInWindow(find.column, text))
            << find.in << " " << find.text;
    }

    QTemporaryDir dir;
    for (const char* by : {"web", "remark"}) {
        const QString sorted = dir.filePath(QStringLiteral("sorted-%1.hvl").arg(by));
        EXPECT_EQ(hvl({"sort", "--by", by, file, "-o", sorted}).status, 0);
        open(file);
        QString(by) == "web" ? form->Web1Click() : form->Remark2Click();
        EXPECT_EQ(entriesOf(sorted), entries()) << by;
        Modified = false;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WindowAndHvl,
                         ::testing::Values(Case{"sample.hvl", "example", "news"},
                                           Case{"unsorted.hvl", "aa", "Zeta"},
                                           Case{"lone_cr.hvl", ".com", "end"},
                                           Case{"negative_count.hvl", "x", "y"}),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

} // namespace
