#include "app/SortProgress.h"

#include "collection/Sort.h"
#include "widgets/BusyCursor.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace havenlist
{
namespace
{

constexpr int kSteps = 1000;

} // namespace

bool sortWithProgress(QWidget* parent, Grid& grid, int column)
{
    if (grid.rowCount() - 1 < sortProgressEntries) {
        BusyCursor busy;
        return sortRows(grid, column);
    }
    // The order is worked out apart from the grid and written to it once at the end, so that
    // Cancel has nothing to undo. The dialog is application-modal: nothing may change the grid
    // while its texts are being compared.
    QProgressDialog progress(QStringLiteral("Sorting..."), QStringLiteral("Cancel"), 0, kSteps,
                             parent);
    progress.setObjectName(QStringLiteral("SortProgress"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    // Known to be long: shown at once rather than after the dialog's own guess.
    progress.show();
    return sortRows(grid, column, [&progress](std::int64_t done, std::int64_t total) {
        progress.setValue(total > 0 ? static_cast<int>(done * kSteps / total) : kSteps);
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
}

} // namespace havenlist
