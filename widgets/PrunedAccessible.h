#pragma once

#include <QAccessibleWidget>

namespace havenlist {

// What assistive technology sees of a widget some of whose children only decorate: the widget as
// Qt presents it, without the children hidden by hideFromAccessibility().
class PrunedAccessible : public QAccessibleWidget {
public:
    explicit PrunedAccessible(QWidget* widget);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    QList<QWidget*> shownChildren() const;
};

} // namespace havenlist
