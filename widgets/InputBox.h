#pragma once

#include <QDialog>

class QLineEdit;

namespace havenlist {

// A caption, a prompt line above a one-line edit field, "OK" (default, Enter) and "Cancel" (Esc).
class InputBox : public QDialog {
    Q_OBJECT
public:
    InputBox(QWidget* parent, const QString& caption, const QString& prompt, const QString& text,
             int maxLength);

    QString text() const;

private:
    QLineEdit* edit_;
};

} // namespace havenlist
