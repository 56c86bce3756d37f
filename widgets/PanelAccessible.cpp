#include "widgets/PanelAccessible.h"

#include "widgets/Panel.h"

namespace havenlist {

PanelAccessible::PanelAccessible(Panel* panel) : QAccessibleWidget(panel, panel->accessibleRole())
{
}

Panel* PanelAccessible::panel() const
{
    return static_cast<Panel*>(widget());
}

QAccessible::Role PanelAccessible::role() const
{
    return panel()->accessibleRole();
}

QString PanelAccessible::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Name && panel()->accessibleName().isEmpty())
        return panel()->caption();
    return QAccessibleWidget::text(kind);
}

QAccessible::State PanelAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.focusable = false;
    if (role() == QAccessible::Button)
        state.pressed = panel()->isLowered();
    return state;
}

QStringList PanelAccessible::actionNames() const
{
    if (role() == QAccessible::Button && panel()->isEnabled())
        return {pressAction()};
    return {};
}

void PanelAccessible::doAction(const QString& actionName)
{
    // Queued, as Qt's own buttons do: a command that opens a box must not hold up the caller.
    if (actionName == pressAction() && actionNames().contains(actionName))
        QMetaObject::invokeMethod(panel(), &Panel::click, Qt::QueuedConnection);
}

QStringList PanelAccessible::keyBindingsForAction(const QString&) const
{
    // A panel has no key of its own; the menu item is the keyboard's way to its command.
    return {};
}

} // namespace havenlist
