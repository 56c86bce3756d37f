#pragma once

#include <QAccessible>
#include <QString>

#include <vector>

namespace havenlist::test {

// One event as assistive technology would have received it, with the name its source had then.
struct AccessibleNote {
    QAccessible::Event type;
    QObject* object;
    int child;
    QString nameThen;
};

// Records every accessibility event while it lives, in place of the screen reader's bridge, with
// accessibility switched on as a listening screen reader would.
class AccessibleEvents {
public:
    AccessibleEvents();
    ~AccessibleEvents();
    AccessibleEvents(const AccessibleEvents&) = delete;
    AccessibleEvents& operator=(const AccessibleEvents&) = delete;

    // The recorded events of one type from one object.
    std::vector<AccessibleNote> of(QAccessible::Event type, const QObject* object) const;

    std::vector<AccessibleNote> notes;

private:
    bool wasActive_ = false;
};

// The interface a screen reader's bridge gets for an object.
QAccessibleInterface* accessible(QObject* object);

} // namespace havenlist::test
