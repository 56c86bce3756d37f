#include "widgets/Panel.h"

#include "widgets/Accessibility.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>

namespace havenlist {

namespace {

void drawBevel(QPainter& painter, QRect rect, Panel::Bevel bevel, const QPalette& palette)
{
    if (bevel == Panel::Bevel::None)
        return;
    const QColor light = palette.color(QPalette::Light);
    const QColor dark = palette.color(QPalette::Dark);
    const QColor topLeft = bevel == Panel::Bevel::Raised ? light : dark;
    const QColor bottomRight = bevel == Panel::Bevel::Raised ? dark : light;
    painter.setPen(topLeft);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
}

} // namespace

Panel::Panel(QWidget* parent) : QFrame(parent), color_(palette().color(QPalette::Window))
{
    installAccessibility();
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
}

void Panel::setCaption(const QString& caption)
{
    if (caption_ == caption)
        return;
    caption_ = caption;
    update();
    // With an accessible name of its own, a new caption changes nothing that is read out.
    if (accessibleName().isEmpty()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void Panel::setAccessibleRole(QAccessible::Role role)
{
    role_ = role;
}

void Panel::click()
{
    // A press queued before the panel was disabled does nothing, as with a disabled button.
    if (!isEnabled())
        return;
    const QPoint centre = rect().center();
    emit mouseDown(Qt::LeftButton, Qt::NoModifier, centre);
    emit mouseUp(Qt::LeftButton, Qt::NoModifier, centre);
}

void Panel::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void Panel::setBevelOuter(Bevel bevel)
{
    outer_ = bevel;
    update();
}

void Panel::setBevelInner(Bevel bevel)
{
    inner_ = bevel;
    update();
}

void Panel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), color_);
    QRect edge = rect().adjusted(0, 0, -1, -1);
    drawBevel(painter, edge, outer_, palette());
    if (outer_ != Bevel::None)
        edge.adjust(1, 1, -1, -1);
    drawBevel(painter, edge, inner_, palette());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter, caption_);
}

void Panel::mousePressEvent(QMouseEvent* event)
{
    emit mouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void Panel::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt delivers every release to the pressed widget; only the left button captures the mouse.
    if (event->button() != Qt::LeftButton && !rect().contains(event->position().toPoint()))
        return;
    emit mouseUp(event->button(), event->modifiers(), event->position().toPoint());
}

void Panel::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second click of a double-click is a press like the first.
    mousePressEvent(event);
}

} // namespace havenlist
