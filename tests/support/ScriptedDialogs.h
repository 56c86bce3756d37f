#pragma once

#include "widgets/Dialogs.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace havenlist::test {

// Answers every modal box from queues filled by the test, and records what was shown; installed
// for the lifetime of the object. A box with no answer of its kind waiting fails the test at
// once (saying which answers were waiting), and an answer no box took fails it at the end.
class ScriptedDialogs final : public Dialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Queued answers, taken in order.
    std::deque<Confirmation> confirmations;
    std::deque<std::optional<QString>> inputs;         // nullopt: Cancel
    std::deque<std::optional<QString>> openFiles;      // nullopt: Cancel
    std::deque<std::optional<QString>> saveFiles;      // nullopt: Cancel
    std::deque<std::function<bool(QPrinter&)>> prints; // sets up the printer, returns confirmed
    std::deque<std::function<void(QDialog&)>> modals;  // drives the dialog until it closes

    // What was shown, in order: "message: ...", "error: ...", "confirm: ...",
    // "input: caption|prompt", "open", "save", "print", "modal: objectName".
    QStringList shown;
    // The settings each file dialog was given.
    std::vector<FileDialogSettings> fileDialogs;

    void message(QWidget* parent, const QString& text) override;
    Confirmation confirm(QWidget* parent, const QString& text) override;
    std::optional<QString> input(QWidget* parent, const QString& caption, const QString& prompt,
                                 const QString& text, int maxLength) override;
    bool openFile(QWidget* parent, FileDialogSettings& settings) override;
    bool saveFile(QWidget* parent, FileDialogSettings& settings) override;
    bool print(QWidget* parent, QPrinter& printer) override;
    void showModal(QDialog& dialog) override;

protected:
    void errorBox(QWidget* parent, const QString& text) override;

private:
    // The answers still waiting, by kind: "1 confirmation, 2 input boxes"; "none" when none is.
    std::string waitingAnswers() const;
    bool fileDialog(const char* kind, std::deque<std::optional<QString>>& answers,
                    FileDialogSettings& settings);
};

} // namespace havenlist::test
