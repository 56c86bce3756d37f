#pragma once

#include "widgets/Dialogs.h"

namespace havenlist {

// The real dialogs: Qt's message boxes, file dialogs and print dialog, and the input box.
class QtDialogs final : public Dialogs {
public:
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
};

} // namespace havenlist
