/*
 * Filters a widget's accessible children. Count, lookup and index each rebuild the same filtered
 * list, so an index names the same child in all three only while the widget's children and their
 * hidden marks stay unchanged.
 */
#include "widgets/PrunedAccessible.h"

#include "widgets/Accessibility.h"

#include <QDialog>

namespace havenlist {

PrunedAccessible::PrunedAccessible(QWidget* widget)
    : QAccessibleWidget(widget,
                        qobject_cast<QDialog*>(widget) ? QAccessible::Dialog : QAccessible::Client)
{
}

QList<QWidget*> PrunedAccessible::shownChildren() const
{
    QList<QWidget*> children;
    for (QObject* object : widget()->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // A dialog parented to this widget is a window of its own, so it is not counted here.
        if (child && !child->isWindow() && !isHiddenFromAccessibility(child))
            children.append(child);
    }
    return children;
}

int PrunedAccessible::childCount() const
{
    return static_cast<int>(shownChildren().size());
}

QAccessibleInterface* PrunedAccessible::child(int index) const
{
    const QList<QWidget*> children = shownChildren();
    if (index < 0 || index >= children.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(children.at(index));
}

int PrunedAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // The widget check makes the cast below valid; a child that was filtered out gives -1 from
    // indexOf.
    if (!child || !child->object() || !child->object()->isWidgetType())
        return -1;
    return static_cast<int>(shownChildren().indexOf(static_cast<QWidget*>(child->object())));
}

} // namespace havenlist
