#include "app/SortProgress.h"
#include "app/support/MainWindowFixture.h"

#include "widgets/BusyCursor.h"
#include "widgets/StringGrid.h"

#include <QApplication>
#include <QFile>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <stdexcept>

using namespace havenlist;
using havenlist::test::Entries;
using havenlist::test::MainWindowFixture;

namespace
{

const Entries kUnsorted = {{"c", "3"}, {"a", "1"}, {"b", "2"}};
const Entries kByWeb = {{"a", "1"}, {"b", "2"}, {"c", "3"}};

class LongCommands : public MainWindowFixture
{
protected:
    void TearDown() override
    {
        sortProgressEntries = kDefaultProgressEntries;
        MainWindowFixture::TearDown();
    }
    const int kDefaultProgressEntries = sortProgressEntries;
};

struct SortCase {
    const char* name;
    int progressFrom;
    bool cancel;
    bool progressShown;
    Entries after;
    bool modified;
};

class SortProgressCases : public LongCommands, public testing::WithParamInterface<SortCase>
{
};

TEST_P(SortProgressCases, CancelLeavesCollectionAsItWas)
{
    const SortCase& c = GetParam();
    load(kUnsorted);
    sortProgressEntries = c.progressFrom;
    bool shown = false;
    // Runs while the sort lets events through, as a user's click on Cancel would.
    QTimer::singleShot(0, form.get(), [&] {
        auto* progress = form->findChild<QProgressDialog*>(QStringLiteral("SortProgress"));
        if (!progress)
            return;
        shown = progress->isVisible() && progress->isModal();
        if (c.cancel)
            progress->cancel();
    });
    form->Web1Click();
    QApplication::processEvents();
    EXPECT_EQ(shown, c.progressShown);
    EXPECT_EQ(entries(), c.after);
    EXPECT_EQ(Modified, c.modified);
    EXPECT_EQ(indicatorIsLime(), c.modified);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Sort, SortProgressCases,
    testing::Values(SortCase{"Cancelled", 2, true, true, kUnsorted, false},
                    SortCase{"RunToTheEnd", 2, false, true, kByWeb, true},
                    SortCase{"ShortSortWithoutDialog", 4, false, false, kByWeb, true}),
    [](const testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

TEST_F(LongCommands, BusyCursorIsRestoredWhenTheCommandFails)
{
    {
        BusyCursor busy;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // A count above the bound fails while loading: the error box comes after the cursor
    // is back, and nothing of the busy cursor stays.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.hvl"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Havenlist v.1.0\r\n10000001\r\na\r\nb\r\n");
    file.close();
    load(kUnsorted);
    dialogs.openFiles.push_back(path);
    form->Open1Click();
    EXPECT_EQ(dialogs.shown.size(), 2) << dialogs.shown.join(", ").toStdString();
    EXPECT_TRUE(dialogs.shown.last().startsWith(QStringLiteral("error:")));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(entries(), kUnsorted);
}

} // namespace
