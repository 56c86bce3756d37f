#pragma once

#include "widgets/Dialogs.h"

#include <QString>

#include <cstdio>

namespace havenlist {

// Answers the boxes a timed command may raise: the file dialogs return the file set here,
// the unsaved-changes prompt answers No, and any message or error is printed so that a
// benchmark that went wrong shows why. Installed for the lifetime of the object.
class BenchDialogs final : public Dialogs {
public:
    BenchDialogs() { Dialogs::install(this); }
    ~BenchDialogs() override { Dialogs::install(nullptr); }

    QString file;
    int messages = 0;
    QString lastMessage;

    void message(QWidget*, const QString& text) override { report("message", text); }
    Confirmation confirm(QWidget*, const QString&) override { return Confirmation::No; }
    std::optional<QString> input(QWidget*, const QString&, const QString&, const QString&,
                                 int) override
    {
        return std::nullopt;
    }
    bool openFile(QWidget*, FileDialogSettings& settings) override { return answer(settings); }
    bool saveFile(QWidget*, FileDialogSettings& settings) override { return answer(settings); }
    bool print(QWidget*, QPrinter&) override { return false; }
    void showModal(QDialog&) override {}

protected:
    void errorBox(QWidget*, const QString& text) override { report("error", text); }

private:
    bool answer(FileDialogSettings& settings)
    {
        settings.fileName = file;
        return true;
    }
    void report(const char* kind, const QString& text)
    {
        ++messages;
        lastMessage = text;
        std::fprintf(stderr, "%s: %s\n", kind, qPrintable(text));
    }
};

} // namespace havenlist
