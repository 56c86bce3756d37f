/*
 * Puts a handler of its own in place of Qt's delivery of accessibility events and appends each
 * event to the notes of the living AccessibleEvents object, where of() picks them out by type and
 * object. Handler and `recorder` are shared by the whole process, so objects must not overlap: a
 * second would take over the events, and its end would stop the first from recording.
 */
#include "support/AccessibleEvents.h"

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <gtest/gtest.h>

namespace havenlist::test {

namespace {

// Qt takes a plain function as handler, which cannot carry an object; this pointer leads record()
// to it.
AccessibleEvents* recorder = nullptr;

void record(QAccessibleEvent* event)
{
    if (!recorder)
        return;
    // The name is read now because the source may be renamed or destroyed before the test looks;
    // without an interface it stays a null string.
    QAccessibleInterface* source = event->accessibleInterface();
    recorder->notes.push_back({event->type(), event->object(), event->child(),
                               source ? source->text(QAccessible::Name) : QString()});
}

} // namespace

static QPlatformAccessibility* platformAccessibility()
{
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    return integration ? integration->accessibility() : nullptr;
}

AccessibleEvents::AccessibleEvents()
{
    // Qt sends events only while a screen reader's bridge has switched accessibility on.
    QPlatformAccessibility* platform = platformAccessibility();
    if (!platform) {
        ADD_FAILURE() << "the platform has no accessibility to switch on";
        return;
    }
    // Kept so that the destructor restores the earlier state instead of simply switching
    // accessibility off.
    wasActive_ = platform->isActive();
    platform->setActive(true);
    recorder = this;
    QAccessible::installUpdateHandler(record);
}

AccessibleEvents::~AccessibleEvents()
{
    // With no handler Qt delivers events to the platform again.
    QAccessible::installUpdateHandler(nullptr);
    recorder = nullptr;
    if (QPlatformAccessibility* platform = platformAccessibility())
        platform->setActive(wasActive_);
}

std::vector<AccessibleNote> AccessibleEvents::of(QAccessible::Event type,
                                                 const QObject* object) const
{
    std::vector<AccessibleNote> found;
    for (const AccessibleNote& note : notes)
        if (note.type == type && note.object == object)
            found.push_back(note);
    return found;
}

QAccessibleInterface* accessible(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

} // namespace havenlist::test
