#pragma once

#include <QMetaObject>
#include <QWidget>

#include <functional>

namespace havenlist::test {

// Answers the real modal windows a command opens, for tests that drive Qt's own dialogs. The
// answer runs once the next modal window opens (one already open when the answer was given, the
// one an enclosing answer is working in, does not count). A window of another kind fails the
// test at once and is closed, so the test goes on instead of waiting in that window;
// expectEveryModalAnswered() fails the test for every answer whose window never opened.
void answerNextModalOf(const QMetaObject& kind, std::function<void(QWidget*)> answer);

template <typename T> void answerNextModal(std::function<void(T*)> answer)
{
    answerNextModalOf(T::staticMetaObject, [answer = std::move(answer)](QWidget* window) {
        answer(static_cast<T*>(window));
    });
}

// Fails the test for each answer still waiting, and drops them; for the fixture's TearDown.
void expectEveryModalAnswered();

} // namespace havenlist::test
