#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QAction;
class QWidget;

namespace havenlist {

// Makes the commands that change the collection unavailable while long work reads it beside
// the UI thread. A modal dialog keeps the mouse and the keyboard away, but not a screen reader's
// actions, a drop or the session manager; so the commands' menu items (with their shortcuts),
// buttons and panels (with their Press actions) are disabled in this one place, and the window's
// other ways in ask isHeld() or wait with whenFree().
class CommandLock final : public QObject {
    Q_OBJECT

public:
    explicit CommandLock(QObject* parent = nullptr);
    ~CommandLock() override;

    // Disabled while the lock is held, and enabled again when it is released.
    void add(QAction* action);
    void add(QWidget* widget);

    bool isHeld() const { return held_; }
    // Runs the step now, or once the lock is released (queued, after the work's own command
    // has returned).
    void whenFree(std::function<void()> step);
    // Ends the work that holds the lock as its Cancel would, and returns once the work no longer
    // reads the collection. Nothing happens while the lock is free.
    void stopWork();

    // Holds the lock while it lives; one work at a time. `stop` ends the work early.
    class Hold {
    public:
        Hold(CommandLock& lock, std::function<void()> stop);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        CommandLock& lock_;
    };

signals:
    // True once the lock is taken, false once it is released.
    void heldChanged(bool held);

private:
    void take(std::function<void()> stop);
    void release();

    std::vector<QPointer<QAction>> actions_;
    std::vector<QPointer<QWidget>> widgets_;
    // What the lock disabled, so that only that is enabled again.
    std::vector<QPointer<QObject>> disabled_;
    bool held_ = false;
    std::function<void()> stop_;
    std::vector<std::function<void()>> waiting_;
};

} // namespace havenlist
