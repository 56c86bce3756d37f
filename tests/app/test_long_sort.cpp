// A long sort works out its order in a worker thread while the window stays live. Whatever
// reaches the window meanwhile by a way its modal progress dialog does not close (a screen
// reader's Press, a drop, keys sent straight to the grid, the session manager, the desktop
// handing over a file) changes nothing, and the sort's result is exact.
#include "app/DroppedLinks.h"
#include "app/SortProgress.h"
#include "app/support/LongSort.h"
#include "app/support/MainWindowFixture.h"
#include "collection/CellTable.h"
#include "collection/MemoryGrid.h"
#include "collection/Sort.h"
#include "support/AccessibleEvents.h"
#include "support/SessionEnd.h"
#include "widgets/Panel.h"
#include "widgets/StringGrid.h"

#include <QAccessible>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFutureWatcher>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>

using namespace havenlist;
using havenlist::test::accessible;
using havenlist::test::Entries;
using havenlist::test::MainWindowFixture;
using havenlist::test::whileSortRuns;
using havenlist::test::WorkerGate;

namespace {

// Serves as table size and as progress threshold, so a sort of the full table is just large enough
// to bring up the dialog.
constexpr int kEntries = 3000;
// Upper limit for polled waits. They end as soon as their condition holds, so only a failing test
// takes this long.
constexpr int kDeadlineMs = 120000;

// Addresses and remarks of a real list's shape, with what the exchange rule turns on: texts that
// begin other texts (never exchanged with each other), equal texts, empty cells and bytes from
// 128 on.
CellTable mixedEntries(int count)
{
    // The seed is fixed, so every call returns the same table; the tests call it again to build
    // their expected results instead of keeping a copy.
    CellTable table;
    std::uint32_t x = 2024;
    for (int i = 0; i < count; ++i) {
        // Unsigned arithmetic wraps modulo 2^32 by definition, so the sequence is the same on
        // every platform.
        x = x * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short cycles; dropping eight of them keeps
        // the remainders below varied.
        const std::uint32_t r = x >> 8;
        std::string web;
        if (r % 19 != 0) {
            web = "https://site" + std::to_string(r % 37) + ".example";
            if (r % 3 != 0)
                web += "/page/" + std::to_string(r % 211);
            // The two escaped bytes are the UTF-8 form of one accented letter, and both lie above
            // 127.
            if (r % 29 == 0)
                web += "/caf\xC3\xA9";
        }
        const std::string remark = r % 7 == 0 ? std::string() : "Remark " + std::to_string(r % 53);
        table.appendRow(web, remark);
    }
    return table;
}

// The entries of the table; sorted by the column as Edit, Sort does, by the sort the collection
// tests prove exact against the step-by-step procedure, when a column is given.
Entries entriesOf(CellTable&& table, std::optional<int> sortColumn = std::nullopt)
{
    // The table is moved into the grid, so the caller's table must not be used afterwards. This
    // sort runs in the calling thread without the window, which makes its result an independent
    // reference.
    MemoryGrid grid;
    grid.replaceEntryRows(std::move(table));
    if (sortColumn)
        sortRows(grid, *sortColumn);
    Entries result;
    // Row 0 is the grid's heading row, so entries start at row 1.
    for (int row = 1; row < grid.rowCount(); ++row)
        result.emplace_back(std::string(grid.cell(0, row)), std::string(grid.cell(1, row)));
    return result;
}

// A screen reader's Press on a panel or button; queued clicks get their turn at once.
void press(QWidget* widget)
{
    // A failed ASSERT leaves only this helper; the calling test carries on with the failure
    // recorded.
    QAccessibleInterface* iface = accessible(widget);
    ASSERT_NE(iface->actionInterface(), nullptr);
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
}

// A screen reader's Press on a menu item.
void press(QMenu* menu, QAction* item)
{
    // Takes the item's position among the menu's actions as its accessible child index, so the
    // item must belong to the menu passed in.
    QAccessibleInterface* iface = accessible(menu)->child(menu->actions().indexOf(item));
    ASSERT_NE(iface, nullptr);
    ASSERT_NE(iface->actionInterface(), nullptr);
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
}

// A link dragged from a web page, or a file from a file manager.
std::unique_ptr<QMimeData> draggedUrl(const QString& url, const QString& title = {})
{
    // Offers the address in three forms: a URI list, an address line followed by a title line, and
    // plain text. An empty title leaves the second line empty.
    auto data = std::make_unique<QMimeData>();
    data->setData("text/uri-list", (url + "\r\n").toUtf8());
    data->setData("text/x-moz-url", (url + "\n" + title).toUtf8());
    data->setText(url);
    return data;
}

// Drags the data onto the grid and drops it, as the window system does. True when the window
// took it.
bool dropOnGrid(TForm1& form, const QMimeData& data)
{
    // A scroll area receives its drag events on the viewport, so they are sent there and not to
    // the grid itself.
    QWidget* target = form.WebGrid1->viewport();
    const QPoint pos = target->rect().center();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(pos, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropped(QPointF(pos), actions, &data, Qt::LeftButton, Qt::NoModifier);
    // The drop is sent even when the enter was refused, so the drop handling has to refuse by
    // itself too. sendEvent returns after delivery, which means the data need only live for this
    // call.
    QApplication::sendEvent(target, &dropped);
    QCoreApplication::processEvents();
    return enter.isAccepted() || dropped.isAccepted();
}

// Loads the mixed table into the window and sets the threshold so that a sort brings up the
// progress dialog. Tests then run a command through whileSortRuns, act in its callback, and open
// the gate when the sort may finish.
class LongSort : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        loadTable(mixedEntries(kEntries));
        sortProgressEntries = kEntries;
    }
    void TearDown() override
    {
        // The threshold outlives the fixture, so it is put back before the next test.
        sortProgressEntries = kDefaultProgressEntries;
        MainWindowFixture::TearDown();
    }

    // Goes through the window's own commands, so everything they do around the sort is tested with
    // it.
    void sort(int column)
    {
        if (column == kWebColumn)
            form->Web1Click();
        else
            form->Remark2Click();
    }

    // The original entries.
    Entries unsorted() const { return entriesOf(mixedEntries(kEntries)); }

    // The name is fixed, so a second call in one test would overwrite the first file. The local
    // QFile closes on return, before the path is used.
    QString writeCollection(const QByteArray& bytes)
    {
        QFile file(dir.filePath(QStringLiteral("other.hvl")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // Initialized at construction, before SetUp lowers or raises the threshold.
    const int kDefaultProgressEntries = sortProgressEntries;
    QTemporaryDir dir;
};

// One way to reach the window during a sort. act gets the path of a valid one-entry collection,
// which only the file drop uses.
struct WayIn {
    const char* name;
    int column;
    std::function<void(TForm1&, const QString& file)> act;
};

class WaysIn : public LongSort, public testing::WithParamInterface<WayIn> {};

// The act runs while the gate is still shut, so it meets a sort in progress. Afterwards the window
// must hold exactly what an undisturbed sort by the same column gives.
TEST_P(WaysIn, ChangeNothingWhileTheSortRunsAndTheResultIsExact)
{
    const WayIn& w = GetParam();
    const QString file = writeCollection("Havenlist v.1.0\r\n1\r\nhttp://other\r\n\r\n");
    WorkerGate gate;
    const bool ran = whileSortRuns([&] { sort(w.column); },
                                   [&](QProgressDialog&) {
                                       w.act(*form, file);
                                       // Checked before the gate opens, since a deletion and an
                                       // addition during the sort could otherwise cancel out
                                       // unseen.
                                       EXPECT_EQ(countText(), QString::number(kEntries));
                                       gate.open();
                                   });
    ASSERT_TRUE(ran) << "the progress dialog never appeared";
    // Compares every entry in order, so one lost, added or misplaced row is enough to fail.
    EXPECT_EQ(entries(), entriesOf(mixedEntries(kEntries), w.column));
    EXPECT_EQ(form->WebCount, kEntries);
    EXPECT_EQ(countText(), QString::number(kEntries));
    EXPECT_TRUE(form->Modified) << "a completed sort marks the collection changed";
    EXPECT_TRUE(indicatorIsLime());
    EXPECT_EQ(form->windowTitle(), "Havenlist - Untitled");
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->WebGrid1->isEditing());
    // A refused command must be silent: no file dialog, question or error box.
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    DuringTheSort, WaysIn,
    testing::Values(
        WayIn{"PressDeleteWeb", kWebColumn, [](TForm1& f, const QString&) { press(f.Panel1); }},
        WayIn{"PressAddWeb", kRemarkColumn, [](TForm1& f, const QString&) { press(f.Panel3); }},
        WayIn{"PressNewOpenSaveExitOnTheToolbar", kWebColumn,
              [](TForm1& f, const QString&) {
                  for (QToolButton* button :
                       {f.ToolButton1, f.ToolButton2, f.ToolButton3, f.ToolButton6})
                      press(button);
              }},
        WayIn{"PressTheMenuCommandsThatChangeTheCollection", kRemarkColumn,
              [](TForm1& f, const QString&) {
                  for (QAction* item : {f.New1, f.Open1, f.Save1, f.SaveAs1, f.Exit1})
                      press(f.File1, item);
                  for (QAction* item : {f.AddWeb1, f.DeleteWeb1})
                      press(f.Edit1, item);
                  // Starting a sort from within a sort is covered too, by either column.
                  for (QAction* item : {f.Web1, f.Remark2})
                      press(f.SortbyWeb1, item);
              }},
        WayIn{"KeysSentStraightToTheGrid", kWebColumn,
              [](TForm1& f, const QString&) {
                  // Outside a sort, a letter or F2 opens the cell editor, as other tests here
                  // show. An editor opened now would write into rows that are about to be
                  // reordered.
                  QTest::keyClick(f.WebGrid1, Qt::Key_X);
                  QTest::keyClick(f.WebGrid1, Qt::Key_Return);
                  QTest::keyClick(f.WebGrid1, Qt::Key_F2);
              }},
        WayIn{"DropALink", kWebColumn,
              [](TForm1& f, const QString&) {
                  // False means that neither the enter nor the drop was accepted; the same drop is
                  // accepted once the sort has ended.
                  EXPECT_FALSE(dropOnGrid(f, *draggedUrl("https://dropped.example/", "Dropped")));
              }},
        WayIn{"DropACollectionFile", kRemarkColumn,
              [](TForm1& f, const QString& file) {
                  // The path becomes a file URL, the form in which a file manager hands over a
                  // file.
                  EXPECT_FALSE(dropOnGrid(f, *draggedUrl(QUrl::fromLocalFile(file).toString())));
              }},
        WayIn{"CloseTheWindow", kWebColumn,
              [](TForm1& f, const QString&) { EXPECT_FALSE(f.close()); }}),
    [](const testing::TestParamInfo<WayIn>& info) { return std::string(info.param.name); });

TEST_F(LongSort, APressQueuedBeforeTheSortDoesNothingWhenItLandsDuringIt)
{
    WorkerGate gate;
    // A screen reader's Press is queued; the sort begins before its turn comes.
    QAccessibleInterface* deleteWeb = accessible(form->Panel1);
    // Done by hand instead of with press(), which would process events at once and let the click
    // land before the sort.
    deleteWeb->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    const bool ran =
        whileSortRuns([this] { form->Web1Click(); }, [&](QProgressDialog&) { gate.open(); });
    ASSERT_TRUE(ran);
    // Gives a click that is still waiting its turn before the comparison. If it deleted an entry,
    // the count would be 2999 instead of 3000.
    QCoreApplication::processEvents();
    EXPECT_EQ(entries(), entriesOf(mixedEntries(kEntries), kWebColumn));
    EXPECT_EQ(countText(), QString::number(kEntries));
}

// Guards against commands that stay shut off after a sort. Deleting, adding and dropping a link
// take the count from 3000 to 2999, 3000 and 3001.
TEST_F(LongSort, EveryCommandIsBackOnceTheSortHasEnded)
{
    WorkerGate gate;
    const bool ran =
        whileSortRuns([this] { form->Remark2Click(); }, [&](QProgressDialog&) { gate.open(); });
    ASSERT_TRUE(ran);
    press(form->Panel1);
    EXPECT_EQ(countText(), QString::number(kEntries - 1));
    press(form->Edit1, form->AddWeb1);
    EXPECT_EQ(countText(), QString::number(kEntries));
    EXPECT_TRUE(dropOnGrid(*form, *draggedUrl("https://dropped.example/")));
    EXPECT_EQ(countText(), QString::number(kEntries + 1));
    form->WebGrid1->setFocus();
    QTest::keyClick(form->WebGrid1, Qt::Key_F2);
    EXPECT_TRUE(form->WebGrid1->isEditing());
}

// The gate is never opened here, so the sort can end only because the session request stops it.
TEST_F(LongSort, SessionEndStopsTheSortAndLeavesTheCollectionAsItWas)
{
    WorkerGate gate;
    bool stoppedAtOnce = false;
    const bool ran = whileSortRuns([this] { form->Web1Click(); },
                                   [&](QProgressDialog& progress) {
                                       havenlist::test::requestCommitData();
                                       // Sampled right after the request returns, before control
                                       // goes back to the event loop, so a dialog that closes
                                       // later would fail.
                                       stoppedAtOnce = !progress.isVisible();
                                   });
    ASSERT_TRUE(ran);
    EXPECT_TRUE(stoppedAtOnce);
    EXPECT_EQ(entries(), unsorted());
    EXPECT_EQ(countText(), QString::number(kEntries));
    // A sort that was stopped is no change, so the ending session has nothing to ask about.
    EXPECT_FALSE(form->Modified);
    EXPECT_FALSE(indicatorIsLime());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(", ").toStdString();
}

// after maps the sorted entries to those expected once the request has been carried out.
// shownAfter lists the boxes that come with it; when it isn't empty, the test also queues a No.
struct HandOver {
    const char* name;
    std::function<void(TForm1&, const QString& file)> give;
    std::function<Entries(Entries sorted)> after;
    QStringList shownAfter;
};

class HandedOver : public LongSort, public testing::WithParamInterface<HandOver> {};

// A request handed over during the sort is put off and not dropped. The test checks three moments:
// nothing happens while the sort runs, the plain sorted result stands when the command returns,
// and the request takes effect later.
TEST_P(HandedOver, WaitsUntilTheSortHasEnded)
{
    const HandOver& h = GetParam();
    const QString file = writeCollection("Havenlist v.1.0\r\n1\r\nhttp://other\r\nkept\r\n");
    // Only an open asks about the unsaved sort; links are simply added to it.
    if (!h.shownAfter.isEmpty())
        dialogs.confirmations.push_back(Confirmation::No);
    WorkerGate gate;
    const bool ran = whileSortRuns([this] { form->Web1Click(); },
                                   [&](QProgressDialog&) {
                                       h.give(*form, file);
                                       EXPECT_EQ(entries(), unsorted());
                                       EXPECT_TRUE(dialogs.shown.isEmpty());
                                       gate.open();
                                   });
    ASSERT_TRUE(ran);
    const Entries sorted = entriesOf(mixedEntries(kEntries), kWebColumn);
    // Must come before any event processing, because the postponed request is carried out as soon
    // as events are handled.
    EXPECT_EQ(entries(), sorted);
    const Entries expected = h.after(sorted);
    // qWaitFor processes events while it polls, which gives the postponed request its turn.
    EXPECT_TRUE(QTest::qWaitFor([&] { return entries() == expected; }, kDeadlineMs));
    EXPECT_EQ(dialogs.shown, h.shownAfter);
}

INSTANTIATE_TEST_SUITE_P(
    DuringTheSort, HandedOver,
    testing::Values(
        // The desktop's file argument, or a file dropped just before the sort began.
        HandOver{"AFileToOpen",
                 [](TForm1& f, const QString& file) { f.openFile(file); },
                 [](Entries) {
                     // The sorted entries are gone because the queued No lets the open discard
                     // them.
                     return Entries{{"http://other", "kept"}};
                 },
                 {"confirm: Save Changes To Untitled"}},
        // Links dropped just before the sort began.
        HandOver{"LinksToAdd",
                 [](TForm1& f, const QString&) {
                     f.addLinks({DroppedLink{QStringLiteral("https://late.example/"),
                                             QStringLiteral("Late")}});
                 },
                 [](Entries sorted) {
                     // The link goes to the end and is not sorted in, so it was added after the
                     // reordering.
                     sorted.emplace_back("https://late.example/", "Late");
                     return sorted;
                 },
                 {}}),
    [](const testing::TestParamInfo<HandOver>& info) { return std::string(info.param.name); });

// The sort must work on what the user typed. If the editor closed later, its text would be missing
// from the order or land in a row that has moved.
TEST_F(LongSort, AnOpenEditorIsClosedWithItsTextBeforeTheSortReadsTheColumn)
{
    grid().setCurrentCell(kWebColumn, 5);
    form->WebGrid1->setFocus();
    // The key opens the editor and becomes its first letter; with "aa typed" added, the cell reads
    // "aaa typed".
    QTest::keyClick(form->WebGrid1, Qt::Key_A);
    ASSERT_TRUE(form->WebGrid1->isEditing());
    QTest::keyClicks(form->WebGrid1->cellEditor(), "aa typed");
    // Cleared so that the check inside the callback can succeed only through the closing of the
    // editor.
    form->Modified = false;
    WorkerGate gate;
    const bool ran = whileSortRuns([this] { form->Web1Click(); },
                                   [&](QProgressDialog&) {
                                       EXPECT_FALSE(form->WebGrid1->isEditing());
                                       EXPECT_EQ(grid().cell(kWebColumn, 5), "aaa typed");
                                       EXPECT_TRUE(form->Modified) << "the closing is an edit";
                                       gate.open();
                                   });
    ASSERT_TRUE(ran);
    CellTable edited = mixedEntries(kEntries);
    // Grid row 5 is table row 4, because the table has no heading row.
    edited.setCell(kWebColumn, 4, "aaa typed");
    EXPECT_EQ(entries(), entriesOf(std::move(edited), kWebColumn));
    EXPECT_FALSE(form->WebGrid1->isEditing());
}

// A million entries of a real list's size.
CellTable millionEntries()
{
    // The fixed seed gives the same list on every run. Addresses come in scattered order over at
    // most 50,000 sites, while remarks count upward, so each entry stays distinct.
    CellTable table;
    std::uint32_t x = 7;
    for (int i = 0; i < 1000000; ++i) {
        x = x * 1664525u + 1013904223u;
        table.appendRow("https://www.site" + std::to_string(x % 50000) + ".example/articles/" +
                            std::to_string(x >> 12),
                        "Remark " + std::to_string(i));
    }
    return table;
}

// No gate is used: the sort has to be long enough by itself for all the checks in the callback,
// and is then cancelled.
TEST_F(LongSort, TheWindowAnswersThroughoutAMillionEntrySort)
{
    loadTable(millionEntries());
    sortProgressEntries = 60000;
    // Copied into a string of its own, so the later comparison does not depend on the grid's
    // storage.
    const std::string firstWeb(grid().cell(kWebColumn, 1));
    const bool ran = whileSortRuns(
        [this] { form->Web1Click(); },
        [&](QProgressDialog& progress) {
            // Timers fire.
            int ticks = 0;
            QTimer timer;
            timer.callOnTimeout([&ticks] { ++ticks; });
            timer.start(10);
            // Five ticks of a 10 ms timer can arrive only if events are handled while the sort
            // runs.
            EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 5; }, kDeadlineMs));

            // The grid repaints.
            class PaintCount final : public QObject {
            public:
                bool eventFilter(QObject*, QEvent* event) override
                {
                    // The comparison adds 1 for a paint and 0 for anything else. Returning false
                    // passes the event on, so the viewport still paints.
                    count += event->type() == QEvent::Paint;
                    return false;
                }
                int count = 0;
            } paints;
            // Installed before update(), so the paint it asks for can't slip by uncounted.
            form->WebGrid1->viewport()->installEventFilter(&paints);
            form->WebGrid1->viewport()->update();
            EXPECT_TRUE(QTest::qWaitFor([&] { return paints.count > 0; }, kDeadlineMs));
            form->WebGrid1->viewport()->removeEventFilter(&paints);

            // The window moves.
            const QPoint to = form->pos() + QPoint(40, 30);
            form->move(to);
            EXPECT_TRUE(QTest::qWaitFor([&] { return form->pos() == to; }, kDeadlineMs));

            // The sort goes on while this thread is held here, so it is not this thread's work.
            auto* worker = progress.findChild<QFutureWatcherBase*>(QStringLiteral("SortWorker"));
            // The watcher is found by type and object name, so renaming it in the program breaks
            // this test. A failed ASSERT leaves only the callback, and the sort then goes on
            // without being cancelled.
            ASSERT_NE(worker, nullptr) << "no worker follows the sort";
            const int before = worker->progressValue();
            const auto deadline =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
            // Sleeps without handling events, so this thread can contribute nothing to the sort.
            // The deadline turns a stuck worker into a failed check below instead of a hang.
            while (worker->progressValue() == before && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_GT(worker->progressValue(), before);
            EXPECT_TRUE(progress.isVisible());

            auto* cancel = progress.findChild<QPushButton*>();
            ASSERT_NE(cancel, nullptr);
            // Ends the test without waiting for a million entries to be sorted, and shows that
            // Cancel still works at this size.
            cancel->click();
        });
    ASSERT_TRUE(ran);
    EXPECT_EQ(countText(), "1000000");
    // Only the count, the first address and the change mark are compared; the smaller tests
    // compare whole collections after a stop.
    EXPECT_EQ(grid().cell(kWebColumn, 1), firstWeb);
    EXPECT_FALSE(form->Modified);
}

} // namespace
