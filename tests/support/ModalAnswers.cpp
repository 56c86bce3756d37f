#include "support/ModalAnswers.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <list>
#include <memory>

namespace havenlist::test {

namespace {

struct Waiting {
    const QMetaObject* kind;
    std::function<void(QWidget*)> answer;
    QPointer<QWidget> alreadyOpen;
    std::unique_ptr<QTimer> timer;
};

std::list<std::shared_ptr<Waiting>> waiting;

// What a window says of itself in a failure message.
std::string described(QWidget* window)
{
    QString text = window->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(window))
        text += QStringLiteral(": ") + box->text();
    return std::string(window->metaObject()->className()) + " \"" + text.toStdString() + "\"";
}

void closeWindow(QWidget* window)
{
    // A message box without an Escape button ignores close(); done() ends any dialog.
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->done(QDialog::Rejected);
    else
        window->close();
}

} // namespace

void answerNextModalOf(const QMetaObject& kind, std::function<void(QWidget*)> answer)
{
    auto entry = std::make_shared<Waiting>();
    entry->kind = &kind;
    entry->answer = std::move(answer);
    entry->alreadyOpen = QApplication::activeModalWidget();
    entry->timer = std::make_unique<QTimer>();
    waiting.push_back(entry);
    // The window opens inside the command's own event loop, which runs this timer.
    QObject::connect(entry->timer.get(), &QTimer::timeout, [weak = std::weak_ptr(entry)] {
        const std::shared_ptr<Waiting> self = weak.lock();
        QWidget* window = QApplication::activeModalWidget();
        if (!self || !window || window == self->alreadyOpen)
            return;
        self->timer->stop();
        // This runs inside the timer's own signal: it goes once the signal has returned.
        self->timer.release()->deleteLater();
        waiting.remove(self);
        if (!window->metaObject()->inherits(self->kind)) {
            ADD_FAILURE() << "waiting for a " << self->kind->className() << ", but a "
                          << described(window) << " opened; it is closed";
            closeWindow(window);
            return;
        }
        self->answer(window);
    });
    entry->timer->start(10);
}

void expectEveryModalAnswered()
{
    for (const std::shared_ptr<Waiting>& entry : waiting)
        ADD_FAILURE() << "no " << entry->kind->className() << " opened for the answer given";
    waiting.clear();
}

} // namespace havenlist::test
