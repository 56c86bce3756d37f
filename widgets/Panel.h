#pragma once

#include <QAccessible>
#include <QColor>
#include <QFrame>

namespace havenlist {

// A flat panel with an outer and an inner bevel and a centred caption. It never takes the
// keyboard focus. Mouse presses and releases are reported as signals, so a panel can act as a
// push button: a left press captures the mouse, so its release is reported wherever the pointer
// is; the release of any other button is reported only over the panel.
class Panel : public QFrame {
    Q_OBJECT
public:
    enum class Bevel { None, Raised, Lowered };

    explicit Panel(QWidget* parent = nullptr);

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    Bevel bevelOuter() const { return outer_; }
    Bevel bevelInner() const { return inner_; }
    void setBevelOuter(Bevel bevel);
    void setBevelInner(Bevel bevel);
    // The bevels a panel button shows while pressed.
    bool isLowered() const { return outer_ == Bevel::Lowered && inner_ == Bevel::Lowered; }

    // What assistive technology takes the panel for: a plain pane (the default), a push button
    // whose Press action does what a left click does, or a status bar. The accessible name is the
    // caption unless an accessible name is set.
    QAccessible::Role accessibleRole() const { return role_; }
    void setAccessibleRole(QAccessible::Role role);
    // A left click without the mouse: the press, then the release over the panel. A disabled
    // panel takes none.
    void click();

signals:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QString caption_;
    QColor color_;
    Bevel outer_ = Bevel::Raised;
    Bevel inner_ = Bevel::None;
    QAccessible::Role role_ = QAccessible::Pane;
};

} // namespace havenlist
