#pragma once

#include <QAccessibleWidget>

namespace havenlist {

class Panel;

// A panel as assistive technology sees it: the role the panel was given, its caption (or its
// accessible name) as the name, and for a panel button the Press action, which runs the same
// handlers as a left click. A panel never offers to take the focus.
class PanelAccessible : public QAccessibleWidget {
public:
    explicit PanelAccessible(Panel* panel);

    QAccessible::Role role() const override;
    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    Panel* panel() const;
};

} // namespace havenlist
