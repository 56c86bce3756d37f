/*
 * Disables the registered actions and widgets while one piece of work runs and enables them again
 * afterwards. A Hold's constructor calls take() and its destructor calls release(), so the lock
 * also ends when the work throws. Between those two calls held_ makes whenFree() store its steps
 * instead of running them, and stop_ lets stopWork() reach the running work.
 */
#include "widgets/CommandLock.h"

#include <QAction>
#include <QWidget>

#include <stdexcept>
#include <utility>

namespace havenlist {

CommandLock::CommandLock(QObject* parent) : QObject(parent) {}

CommandLock::~CommandLock() = default;

void CommandLock::add(QAction* action)
{
    actions_.emplace_back(action);
}

void CommandLock::add(QWidget* widget)
{
    widgets_.emplace_back(widget);
}

void CommandLock::whenFree(std::function<void()> step)
{
    if (held_)
        waiting_.push_back(std::move(step));
    else
        step();
}

void CommandLock::stopWork()
{
    if (held_ && stop_)
        stop_();
}

void CommandLock::take(std::function<void()> stop)
{
    // Thrown before any state changes, so the running work keeps its lock; the Hold that failed
    // was never constructed, so its destructor cannot release it.
    if (held_)
        throw std::logic_error("the collection is already busy");
    held_ = true;
    stop_ = std::move(stop);
    for (const QPointer<QAction>& action : actions_) {
        if (action && action->isEnabled()) {
            action->setEnabled(false);
            disabled_.emplace_back(action.data());
        }
    }
    for (const QPointer<QWidget>& widget : widgets_) {
        if (widget && widget->isEnabled()) {
            widget->setEnabled(false);
            disabled_.emplace_back(widget.data());
        }
    }
    emit heldChanged(true);
}

void CommandLock::release()
{
    held_ = false;
    stop_ = nullptr;
    // The list is emptied before the loop, so the next take() starts afresh; an object destroyed
    // meanwhile is null and fails both casts.
    for (const QPointer<QObject>& object : std::exchange(disabled_, {})) {
        if (auto* action = qobject_cast<QAction*>(object.data()))
            action->setEnabled(true);
        else if (auto* widget = qobject_cast<QWidget*>(object.data()))
            widget->setEnabled(true);
    }
    emit heldChanged(false);
    // Asked again when their turn comes: another work may have taken the lock meanwhile.
    for (std::function<void()>& step : std::exchange(waiting_, {}))
        QMetaObject::invokeMethod(
            this, [this, step = std::move(step)] { whenFree(step); }, Qt::QueuedConnection);
}

CommandLock::Hold::Hold(CommandLock& lock, std::function<void()> stop) : lock_(lock)
{
    lock_.take(std::move(stop));
}

CommandLock::Hold::~Hold()
{
    lock_.release();
}

} // namespace havenlist
