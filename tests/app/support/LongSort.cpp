/*
 * Lets a test act while a long sort is under way. A gate occupies the one thread of the sort's
 * pool, so work queued there waits until the gate opens. Meanwhile an event filter on the whole
 * application watches for the progress dialog and queues the test's action for the event loop.
 */
#include "app/support/LongSort.h"

#include "app/SortProgress.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace havenlist::test {

WorkerGate::WorkerGate()
{
    QThreadPool& pool = sortWorkers();
    EXPECT_EQ(pool.maxThreadCount(), 1) << "the gate holds the only thread";
    pool.start([this] {
        started_.release();
        opened_.acquire();
    });
    // Waits until the blocker is running, so work started after construction has to queue behind
    // it.
    started_.acquire();
}

WorkerGate::~WorkerGate()
{
    // Must come before the wait: a blocker still in acquire() would never finish, and it uses this
    // object's semaphores.
    open();
    sortWorkers().waitForDone();
}

void WorkerGate::open()
{
    if (open_)
        return;
    open_ = true;
    opened_.release();
}

namespace {

class ProgressShown final : public QObject {
public:
    explicit ProgressShown(std::function<void(QProgressDialog&)> act) : act_(std::move(act)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QProgressDialog*>(watched);
        if (event->type() == QEvent::Show && dialog && !shown_ &&
            dialog->objectName() == QLatin1String("SortProgress")) {
            shown_ = true;
            // From the event loop the dialog runs, not from inside its showing.
            QMetaObject::invokeMethod(
                this,
                [this, guard = QPointer<QProgressDialog>(dialog)] {
                    // The dialog can be destroyed between its showing and this queued call; then
                    // the action is skipped and ran() stays false.
                    if (!guard)
                        return;
                    ran_ = true;
                    act_(*guard);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

    bool ran() const { return ran_; }

private:
    std::function<void(QProgressDialog&)> act_;
    bool shown_ = false;
    bool ran_ = false;
};

} // namespace

bool whileSortRuns(const std::function<void()>& command,
                   const std::function<void(QProgressDialog&)>& act)
{
    ProgressShown watch(act);
    QCoreApplication::instance()->installEventFilter(&watch);
    command();
    QCoreApplication::instance()->removeEventFilter(&watch);
    return watch.ran();
}

} // namespace havenlist::test
