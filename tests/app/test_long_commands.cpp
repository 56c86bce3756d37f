/*
 * Sorts three entries through the window with the progress threshold set just below or just above
 * that count, and checks what each way of ending the sort leaves behind. A case gives
 * whileSortRuns the sort command and a callback that plays the user while the progress dialog is
 * up; the returned bool tells whether the dialog came. The threshold is shared with other tests,
 * so the fixture restores it after each one. The last test follows the busy cursor through a load
 * that fails.
 */
#include "app/SortProgress.h"
#include "app/support/LongSort.h"
#include "app/support/MainWindowFixture.h"

#include "widgets/BusyCursor.h"
#include "widgets/StringGrid.h"

#include <QApplication>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace havenlist;
using havenlist::test::Entries;
using havenlist::test::MainWindowFixture;
using havenlist::test::whileSortRuns;
using havenlist::test::WorkerGate;

namespace {

const Entries kUnsorted = {{"c", "3"}, {"a", "1"}, {"b", "2"}};
const Entries kByWeb = {{"a", "1"}, {"b", "2"}, {"c", "3"}};

class LongCommands : public MainWindowFixture {
protected:
    void TearDown() override
    {
        // Without this, the tiny thresholds set below would carry over into later tests of the
        // same process.
        sortProgressEntries = kDefaultProgressEntries;
        MainWindowFixture::TearDown();
    }
    // Read when the fixture is constructed, before a test body can change the threshold.
    const int kDefaultProgressEntries = sortProgressEntries;
};

struct SortCase {
    const char* name;
    // Entry count from which the dialog is expected: with three entries, 2 brings it up and 4 does
    // not.
    int progressFrom;
    // What the user does while the sort runs.
    std::function<void(QProgressDialog&, WorkerGate&)> during;
    bool progressShown;
    Entries after;
    bool modified;
};

void pressCancel(QProgressDialog& progress, WorkerGate&)
{
    // Looks the button up by type, so it relies on Cancel being the dialog's push button; the text
    // check guards that.
    auto* cancel = progress.findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Cancel");
    cancel->click();
}

class SortProgressCases : public LongCommands, public testing::WithParamInterface<SortCase> {};

TEST_P(SortProgressCases, CancelLeavesCollectionAsItWas)
{
    const SortCase& c = GetParam();
    load(kUnsorted);
    sortProgressEntries = c.progressFrom;
    WorkerGate gate;
    // Sampled inside the callback because the dialog is gone afterwards. It stays false when no
    // dialog appears, so it can be compared with progressShown as well.
    bool modal = false;
    const bool shown = whileSortRuns([this] { form->Web1Click(); },
                                     [&](QProgressDialog& progress) {
                                         modal = progress.isVisible() && progress.isModal();
                                         c.during(progress, gate);
                                     });
    EXPECT_EQ(shown, c.progressShown);
    EXPECT_EQ(modal, c.progressShown);
    EXPECT_EQ(entries(), c.after);
    // A cancelled sort must not count as a change, while a completed one does.
    EXPECT_EQ(form->Modified, c.modified);
    EXPECT_EQ(indicatorIsLime(), c.modified);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The dialog must be destroyed and not just hidden, or every sort would leave another child on
    // the window.
    EXPECT_EQ(form->findChild<QProgressDialog*>(), nullptr);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Sort, SortProgressCases,
    testing::Values(SortCase{"CancelButton", 2, pressCancel, true, kUnsorted, false},
                    SortCase{"EscapeKey", 2,
                             [](QProgressDialog& progress, WorkerGate&) {
                                 QTest::keyClick(&progress, Qt::Key_Escape);
                             },
                             true, kUnsorted, false},
                    SortCase{"CloseButton", 2,
                             [](QProgressDialog& progress, WorkerGate&) { progress.close(); }, true,
                             kUnsorted, false},
                    SortCase{"RunToTheEnd", 2,
                             [](QProgressDialog&, WorkerGate& gate) { gate.open(); }, true, kByWeb,
                             true},
                    SortCase{"ShortSortWithoutDialog", 4, [](QProgressDialog&, WorkerGate&) {},
                             false, kByWeb, true}),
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
    // The count is one above the 10,000,000 a file may hold, so the load fails on the number,
    // whatever lines follow.
    file.write("Havenlist v.1.0\r\n10000001\r\na\r\nb\r\n");
    file.close();
    load(kUnsorted);
    dialogs.openFiles.push_back(path);
    form->Open1Click();
    // The two boxes are the file dialog and the error; the freshly loaded collection is unchanged,
    // so no save question comes between them.
    EXPECT_EQ(dialogs.shown.size(), 2) << dialogs.shown.join(", ").toStdString();
    EXPECT_TRUE(dialogs.shown.last().startsWith(QStringLiteral("error:")));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(entries(), kUnsorted);
}

} // namespace
