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
    Dialogs::install(nullptr);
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
        ADD_FAILURE() << "unexpected confirmation: " << text.toStdString();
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
    EXPECT_TRUE(text.isEmpty());
    if (inputs.empty()) {
        ADD_FAILURE() << "unexpected input box: " << caption.toStdString();
        return std::nullopt;
    }
    std::optional<QString> answer = inputs.front();
    inputs.pop_front();
    if (answer)
        answer->truncate(maxLength);
    return answer;
}

bool ScriptedDialogs::fileDialog(const char* kind, std::deque<std::optional<QString>>& answers,
                                 FileDialogSettings& settings)
{
    shown << QString::fromLatin1(kind);
    fileDialogs.push_back(settings);
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected file dialog: " << kind;
        return false;
    }
    const std::optional<QString> answer = answers.front();
    answers.pop_front();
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
        ADD_FAILURE() << "unexpected print dialog";
        return false;
    }
    auto answer = std::move(prints.front());
    prints.pop_front();
    return answer(printer);
}

void ScriptedDialogs::showModal(QDialog& dialog)
{
    shown << QStringLiteral("modal: ") + dialog.objectName();
    if (modals.empty()) {
        ADD_FAILURE() << "unexpected modal dialog: " << dialog.objectName().toStdString();
        return;
    }
    auto drive = std::move(modals.front());
    modals.pop_front();
    drive(dialog);
}

} // namespace havenlist::test
