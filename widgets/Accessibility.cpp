#include "widgets/Accessibility.h"

#include "widgets/Panel.h"
#include "widgets/PanelAccessible.h"
#include "widgets/PrunedAccessible.h"
#include "widgets/StringGrid.h"
#include "widgets/StringGridAccessible.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QVariant>
#include <QWidget>

namespace havenlist {

namespace {

const char kHiddenProperty[] = "havenlistHiddenFromAccessibility";

bool hasHiddenChild(const QWidget* widget)
{
    for (const QObject* child : widget->children())
        if (child->isWidgetType() && isHiddenFromAccessibility(static_cast<const QWidget*>(child)))
            return true;
    return false;
}

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    // Answer only for the most derived class: every other widget keeps Qt's own interface.
    if (className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (auto* panel = qobject_cast<Panel*>(object))
        return new PanelAccessible(panel);
    if (auto* grid = qobject_cast<StringGrid*>(object))
        return new StringGridAccessible(grid);
    auto* widget = static_cast<QWidget*>(object);
    if (hasHiddenChild(widget))
        return new PrunedAccessible(widget);
    return nullptr;
}

} // namespace

void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

void hideFromAccessibility(QWidget* widget)
{
    widget->setProperty(kHiddenProperty, true);
    QWidget* parent = widget->parentWidget();
    if (!parent)
        return;
    // An interface made for the parent before any child was hidden lists every child; the next
    // query makes one that leaves the hidden ones out.
    QAccessibleInterface* cached = QAccessible::queryAccessibleInterface(parent);
    if (cached && !dynamic_cast<PrunedAccessible*>(cached))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
}

bool isHiddenFromAccessibility(const QWidget* widget)
{
    return widget->property(kHiddenProperty).toBool();
}

} // namespace havenlist

namespace {

// Installed before any window exists, so no widget is first given Qt's default interface.
void installAtStartup()
{
    havenlist::installAccessibility();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installAtStartup)
