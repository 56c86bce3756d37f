#include "app/SortProgress.h"

#include "collection/Sort.h"
#include "widgets/BusyCursor.h"
#include "widgets/CommandLock.h"

#include <QFutureWatcher>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace havenlist {
namespace {

constexpr int kSteps = 1000;

Q_GLOBAL_STATIC(QThreadPool, workers)

using Order = std::vector<int>;

// Runs in the worker thread: the texts are views into the grid's cells, which nothing changes
// while the command lock is held.
void computeOrder(QPromise<Order>& promise, const std::vector<std::string_view>& texts)
{
    promise.setProgressRange(0, kSteps);
    try {
        std::optional<Order> order = exchangeSortOrder(texts, [&promise](std::int64_t done,
                                                                         std::int64_t total) {
            promise.setProgressValue(total > 0 ? static_cast<int>(done * kSteps / total) : kSteps);
            return !promise.isCanceled();
        });
        if (order)
            promise.addResult(std::move(*order));
    } catch (...) {
        // Handed to the UI thread as it was thrown (an allocation failure stays one), not
        // wrapped as Qt would wrap it.
        promise.setException(std::current_exception());
    }
}

// Once this returns, the worker no longer reads the grid. Its order, and any error it met, are
// dropped.
void stopWorker(QFutureWatcher<Order>& worker) noexcept
{
    worker.cancel();
    try {
        worker.waitForFinished();
    } catch (...) {
    }
}

} // namespace

QThreadPool& sortWorkers()
{
    QThreadPool& pool = *workers();
    pool.setMaxThreadCount(1);
    return pool;
}

bool sortWithProgress(QWidget* parent, Grid& grid, int column, CommandLock& lock)
{
    if (grid.rowCount() - 1 < sortProgressEntries) {
        BusyCursor busy;
        return sortRows(grid, column);
    }
    // The dialog is application-modal, as a long command's should be for the mouse and the
    // keyboard; the lock keeps out what modality lets through.
    QProgressDialog progress(QStringLiteral("Sorting..."), QStringLiteral("Cancel"), 0, kSteps,
                             parent);
    progress.setObjectName(QStringLiteral("SortProgress"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setAutoReset(false);
    // The dialog's own setValue() lets events through while a modal dialog is shown; the bar is
    // set directly, and the worker's progress reaches it as queued signals.
    auto* bar = new QProgressBar(&progress);
    progress.setBar(bar);
    bar->setRange(0, kSteps);
    bar->setValue(0);

    QFutureWatcher<Order> worker(&progress);
    worker.setObjectName(QStringLiteral("SortWorker"));
    QObject::connect(&worker, &QFutureWatcherBase::progressValueChanged, bar,
                     &QProgressBar::setValue);
    // Only the worker's end accepts the dialog; Cancel, Escape, its close button and stopWork()
    // reject it.
    QObject::connect(&worker, &QFutureWatcherBase::finished, &progress, &QDialog::accept);

    // Taken first: an open cell editor closes and stores its text before the texts are read.
    const CommandLock::Hold hold(lock, [&progress, &worker] {
        progress.cancel();
        stopWorker(worker);
    });
    worker.setFuture(
        QtConcurrent::run(&sortWorkers(), computeOrder, sortColumnTexts(grid, column)));
    const bool finished = progress.exec() == QDialog::Accepted;
    if (!finished) {
        stopWorker(worker);
        return false;
    }
    // Rethrows what the worker failed with.
    worker.waitForFinished();
    if (worker.future().resultCount() == 0)
        return false;
    applySortOrder(grid, worker.future().takeResult());
    return true;
}

} // namespace havenlist
