#pragma once

#include <QSemaphore>

#include <functional>

class QProgressDialog;

namespace havenlist::test {

// Keeps the long sort's worker from starting until open(): the sort's one thread is kept busy,
// so a test acts while the sort is known to be under way.
class WorkerGate {
public:
    WorkerGate();
    ~WorkerGate();
    WorkerGate(const WorkerGate&) = delete;
    WorkerGate& operator=(const WorkerGate&) = delete;

    void open();

private:
    QSemaphore started_;
    QSemaphore opened_;
    bool open_ = false;
};

// Runs `command` (a sort) and, from the event loop, `act` once the sort's progress dialog is on
// the screen. Returns whether `act` ran, that is, whether the dialog appeared and was still
// there when the event loop came to it.
bool whileSortRuns(const std::function<void()>& command,
                   const std::function<void(QProgressDialog&)>& act);

} // namespace havenlist::test
