#pragma once

#include <QList>
#include <QObject>

class QAction;
class QMenuBar;

namespace havenlist {

// Access keys of a menu bar whose menus share a letter ("&File" and "&Find"). Alt and the
// letter, or the letter alone while the bar is highlighted, opens the first of them every time;
// the letter pressed while one of the bar's menus is open moves to the next menu with that
// letter (after the last, back to the first). Qt alone alternates between them on each Alt press.
class MenuBarAccessKeys final : public QObject {
    Q_OBJECT

public:
    // Watches the bar for as long as it lives.
    explicit MenuBarAccessKeys(QMenuBar* bar);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The bar's menus whose access key is `letter`, in the bar's order.
    QList<QAction*> menusWithKey(QChar letter) const;
    // The bar's menu that is open now, or nullptr.
    QAction* openMenu() const;
    bool takeLetter(QChar letter);
    void open(QAction* menu);

    QMenuBar* bar_;
};

} // namespace havenlist
