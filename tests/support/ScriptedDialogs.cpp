/*
 * Answers the program's dialogs from queues that the test fills beforehand, one queue for each
 * kind of box. Each call first logs itself in `shown`, then takes the front answer of its queue;
 * messages and error boxes are only logged. A box with no answer waiting fails the test but
 * returns as if cancelled, so the program under test runs on instead of blocking. The destructor
 * reports answers left over.
 */
#include "support/ScriptedDialogs.h"

#include <QDialog>

#include <gtest/gtest.h>

namespace havenlist::test {

ScriptedDialogs::ScriptedDialogs()
{
    Dialogs::install(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    // Uninstalled first, so that no later dialog call reaches an object that is being destroyed.
    Dialogs::install(nullptr);
    // A scripted answer no box took means the box the test is about never appeared.
    if (!confirmations.empty() || !inputs.empty() || !openFiles.empty() || !saveFiles.empty() ||
        !prints.empty() || !modals.empty())
        ADD_FAILURE() << "scripted answers that no box took: " << waitingAnswers();
}

std::string ScriptedDialogs::waitingAnswers() const
{
    // Names the same six queues that the destructor checks; a new queue has to be added in both
    // places. Two confirmations and one save dialog give "2 confirmation, 1 save dialog".
    const std::pair<std::size_t, const char*> kinds[] = {
        {confirmations.size(), "confirmation"}, {inputs.size(), "input box"},
        {openFiles.size(), "open dialog"},      {saveFiles.size(), "save dialog"},
        {prints.size(), "print dialog"},        {modals.size(), "modal window"}};
    std::string text;
    for (const auto& [count, kind] : kinds) {
        if (count == 0)
            continue;
        if (!text.empty())
            text += ", ";
        text += std::to_string(count) + " " + kind;
    }
    return text.empty() ? "none" : text;
}

void ScriptedDialogs::message(QWidget*, const QString& text)
{
    shown << QStringLiteral("message: ") + text;
}

void ScriptedDialogs::errorBox(QWidget*, const QString& text)
{
    shown << QStringLiteral("error: ") + text;
}

Confirmation ScriptedDialogs::confirm(QWidget*, const QString& text)
{
    shown << QStringLiteral("confirm: ") + text;
    if (confirmations.empty()) {
        ADD_FAILURE() << "unexpected confirmation: " << text.toStdString()
                      << "; answers waiting: " << waitingAnswers();
        return Confirmation::Cancel;
    }
    const Confirmation answer = confirmations.front();
    confirmations.pop_front();
    return answer;
}

std::optional<QString> ScriptedDialogs::input(QWidget*, const QString& caption,
                                              const QString& prompt, const QString& text,
                                              int maxLength)
{
    shown << QStringLiteral("input: %1|%2").arg(caption, prompt);
    // Each input box is expected to open empty; a preset text fails the test, though the scripted
    // answer is still given.
    EXPECT_TRUE(text.isEmpty());
    if (inputs.empty()) {
        ADD_FAILURE() << "unexpected input box: " << caption.toStdString()
                      << "; answers waiting: " << waitingAnswers();
        return std::nullopt;
    }
    std::optional<QString> answer = inputs.front();
    inputs.pop_front();
    // An empty optional stands for a cancelled box and passes through unchanged. A text is cut to
    // the box's limit: with maxLength 3, "abcd" becomes "abc".
    if (answer)
        answer->truncate(maxLength);
    return answer;
}

// Shared by openFile() and saveFile(). The queue comes by reference, so taking an answer here
// shortens the caller's own queue.
bool ScriptedDialogs::fileDialog(const char* kind, std::deque<std::optional<QString>>& answers,
                                 FileDialogSettings& settings)
{
    shown << QString::fromLatin1(kind);
    // Copied before fileName is overwritten below, so the test sees the settings as the program
    // passed them.
    fileDialogs.push_back(settings);
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected " << kind << " dialog; answers waiting: " << waitingAnswers();
        return false;
    }
    const std::optional<QString> answer = answers.front();
    answers.pop_front();
    // A cancelled dialog leaves settings.fileName as it was.
    if (!answer)
        return false;
    settings.fileName = *answer;
    return true;
}

bool ScriptedDialogs::openFile(QWidget*, FileDialogSettings& settings)
{
    return fileDialog("open", openFiles, settings);
}

bool ScriptedDialogs::saveFile(QWidget*, FileDialogSettings& settings)
{
    return fileDialog("save", saveFiles, settings);
}

bool ScriptedDialogs::print(QWidget*, QPrinter& printer)
{
    shown << QStringLiteral("print");
    if (prints.empty()) {
        ADD_FAILURE() << "unexpected print dialog; answers waiting: " << waitingAnswers();
        return false;
    }
    // Taken off the queue before it is called, so the callback is already used up if it leads to
    // another dialog. Its return value becomes the result of the print dialog.
    auto answer = std::move(prints.front());
    prints.pop_front();
    return answer(printer);
}

void ScriptedDialogs::showModal(QDialog& dialog)
{
    shown << QStringLiteral("modal: ") + dialog.objectName();
    if (modals.empty()) {
        ADD_FAILURE() << "unexpected modal window: " << dialog.objectName().toStdString()
                      << "; answers waiting: " << waitingAnswers();
        // Without a script the dialog is never run; the caller carries on with it untouched.
        return;
    }
    // As with print(), removed before the call: a window opened from within drive() takes the next
    // script, not this one again.
    auto drive = std::move(modals.front());
    modals.pop_front();
    drive(dialog);
}

} // namespace havenlist::test
