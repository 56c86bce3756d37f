#pragma once

#include <QDialog>
#include <QString>

#include <array>

class QLabel;
class QPushButton;

namespace havenlist {
class Panel;
} // namespace havenlist

// The About box: the product name and the maker's name, each shadowed by a second copy, the
// version, three credit lines and the "Oki Doki" panel that closes it. No control takes the
// focus; Enter closes the box, every other key is ignored.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;
    havenlist::Panel* Panel1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;

    void Panel1MouseDown();
    void Panel1MouseUp();
    // `key` is the character typed; only Enter (13) does anything.
    void FormKeyPress(QChar key);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The instance made at start-up.
extern TForm2* Form2;

// The text of the Help command's message box: two sentences split by a line feed and then a
// carriage return.
QString helpMessage();
