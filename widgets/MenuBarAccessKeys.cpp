#include "widgets/MenuBarAccessKeys.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShortcutEvent>

namespace havenlist {

namespace {

QKeySequence accessKey(QChar letter)
{
    return QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(letter.toUpper().unicode())));
}

// Letters reach the bar as Qt's own menu handling passes them on: alone, with Alt, or with
// Shift.
bool isLetterPress(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return key.text().size() == 1 && key.text().front().isPrint() &&
           (modifiers == Qt::NoModifier || modifiers == Qt::AltModifier ||
            modifiers == Qt::ShiftModifier);
}

} // namespace

MenuBarAccessKeys::MenuBarAccessKeys(QMenuBar* bar) : QObject(bar), bar_(bar)
{
    bar_->installEventFilter(this);
}

QList<QAction*> MenuBarAccessKeys::menusWithKey(QChar letter) const
{
    const QKeySequence key = accessKey(letter);
    QList<QAction*> menus;
    for (QAction* action : bar_->actions()) {
        if (action->menu() && action->isVisible() && action->isEnabled() &&
            QKeySequence::mnemonic(action->text()) == key)
            menus << action;
    }
    return menus;
}

QAction* MenuBarAccessKeys::openMenu() const
{
    QAction* active = bar_->activeAction();
    return active && active->menu() && active->menu()->isVisible() ? active : nullptr;
}

bool MenuBarAccessKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != bar_)
        return false;
    if (event->type() == QEvent::Shortcut) {
        // Qt hands an access key that several menus share to each of them in turn.
        const auto& shortcut = static_cast<const QShortcutEvent&>(*event);
        if (!shortcut.isAmbiguous() || shortcut.key().count() != 1)
            return false;
        const QChar letter(shortcut.key()[0].key());
        const QList<QAction*> menus = menusWithKey(letter);
        if (menus.isEmpty())
            return false;
        open(menus.constFirst());
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        // An open menu passes on the letters that none of its items has; the bar, highlighted
        // from the keyboard, gets them first hand.
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (!isLetterPress(key) || (!openMenu() && !bar_->hasFocus()))
            return false;
        return takeLetter(key.text().front());
    }
    return false;
}

bool MenuBarAccessKeys::takeLetter(QChar letter)
{
    const QList<QAction*> menus = menusWithKey(letter);
    if (menus.isEmpty())
        return false;
    QAction* next = menus.constFirst();
    if (QAction* current = openMenu()) {
        const QList<QAction*> all = bar_->actions();
        const qsizetype at = all.indexOf(current);
        for (QAction* menu : menus) {
            if (all.indexOf(menu) > at) {
                next = menu;
                break;
            }
        }
    }
    open(next);
    return true;
}

void MenuBarAccessKeys::open(QAction* menu)
{
    bar_->setActiveAction(menu);
    // As Qt opens a menu from the keyboard: on its first item.
    QMenu* popup = menu->menu();
    for (QAction* item : popup->actions()) {
        if (!item->isSeparator() && item->isVisible() && item->isEnabled()) {
            popup->setActiveAction(item);
            break;
        }
    }
}

} // namespace havenlist
