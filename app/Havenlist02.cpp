#include "app/Havenlist02.h"

#include "widgets/Accessibility.h"
#include "widgets/CentredOnScreen.h"
#include "widgets/Panel.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

using havenlist::Panel;

TForm2* Form2 = nullptr;

namespace {

const QColor kBackground(128, 128, 255);
const QColor kRed(255, 0, 0);
const QColor kTeal(0, 128, 128);
const QColor kAqua(0, 255, 255);
const QColor kPurple(128, 0, 128);
const QColor kBlue(0, 0, 255);
const QColor kYellow(255, 255, 0);

struct LabelLook {
    QLabel* TForm2::*member;
    const char* name;
    const char* text;
    QPoint topLeft;
    const char* face;
    int pixelSize; // character height, without internal leading
    bool bold;
    bool italic;
    QColor color;
    bool transparent;
};

// Back to front: a label made later paints over the ones made before it.
const LabelLook kLabels[] = {
    {&TForm2::Label1, "Label1", "Havenlist", {65, 13}, "Arial", 29, true, false, kRed, true},
    {&TForm2::Label2, "Label2", "Havenlist", {68, 14}, "Arial", 28, true, false, kTeal, true},
    {&TForm2::Label3, "Label3", "v.1.0", {260, 27}, "MS Sans Serif", 13, false, false, kRed, false},
    {&TForm2::Label5,
     "Label5",
     "Quorvane",
     {77, 53},
     "Times New Roman",
     43,
     true,
     true,
     kAqua,
     true},
    {&TForm2::Label6, "Label6", "by", {151, 45}, "MS Sans Serif", 13, true, false, kAqua, false},
    {&TForm2::Label7,
     "Label7",
     "Copyright (c) Quorvane",
     {12, 112},
     "MS Sans Serif",
     16,
     true,
     false,
     kPurple,
     false},
    {&TForm2::Label4,
     "Label4",
     "Quorvane",
     {82, 55},
     "Times New Roman",
     41,
     true,
     true,
     kBlue,
     true},
    {&TForm2::Label8,
     "Label8",
     "Made by Quorvane",
     {83, 136},
     "Times New Roman",
     15,
     true,
     true,
     kYellow,
     false},
    {&TForm2::Label9,
     "Label9",
     "quorvane@example.org",
     {75, 154},
     "MS Sans Serif",
     13,
     false,
     false,
     kYellow,
     false},
};

// An opaque label: it fills its rectangle with the window's colour, then paints its characters.
// It fills in its own paint rather than through autoFillBackground: Qt treats an auto-filled
// child as an opaque region of its own, and under title bars Qt draws itself (Wayland without
// server-side decorations) those regions reached the screen unpainted, as holes through which
// the window below showed.
class FilledLabel final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
        painter.end();
        QLabel::paintEvent(event);
    }
};

QLabel* makeLabel(QWidget* parent, const LabelLook& look)
{
    const QString text = QString::fromLatin1(look.text);
    QLabel* label = look.transparent ? new QLabel(text, parent) : new FilledLabel(text, parent);
    label->setObjectName(QLatin1String(look.name));
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(0, 0, 0, 0);
    QFont font(QLatin1String(look.face));
    font.setPixelSize(look.pixelSize);
    font.setBold(look.bold);
    font.setItalic(look.italic);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, look.color);
    palette.setColor(QPalette::Window, kBackground);
    label->setPalette(palette);
    label->move(look.topLeft);
    label->adjustSize();
    return label;
}

QPushButton* makeCornerButton(QWidget* parent, const char* name, QPoint topLeft)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(QRect(topLeft, QSize(11, 11)));
    button->setFocusPolicy(Qt::NoFocus);
    button->setEnabled(false);
    return button;
}

} // namespace

TForm2::TForm2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("AbouT"));
    setFixedSize(318, 215);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    QPalette background = palette();
    background.setColor(QPalette::Window, kBackground);
    setPalette(background);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);

    for (const LabelLook& look : kLabels)
        this->*look.member = makeLabel(this, look);

    Panel1 = new Panel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setCaption(QStringLiteral("Oki Doki"));
    Panel1->setGeometry(82, 183, 155, 25);
    Panel1->setColor(kBackground);
    Panel1->setBevelOuter(Panel::Bevel::Raised);
    Panel1->setBevelInner(Panel::Bevel::Raised);
    Panel1->setAccessibleRole(QAccessible::Button);
    connect(Panel1, &Panel::mouseDown, this, &TForm2::Panel1MouseDown);
    connect(Panel1, &Panel::mouseUp, this, &TForm2::Panel1MouseUp);

    Button1 = makeCornerButton(this, "Button1", {9, 8});
    Button2 = makeCornerButton(this, "Button2", {298, 196});
    Button3 = makeCornerButton(this, "Button3", {298, 8});
    Button4 = makeCornerButton(this, "Button4", {9, 196});

    // A screen reader reads each name once and skips the corner buttons, which never react.
    for (QWidget* decoration : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label5),
                                static_cast<QWidget*>(Button1), static_cast<QWidget*>(Button2),
                                static_cast<QWidget*>(Button3), static_cast<QWidget*>(Button4)})
        havenlist::hideFromAccessibility(decoration);
    setAccessibleDescription(QStringLiteral("Press Enter or Oki Doki to close."));
}

void TForm2::Panel1MouseDown()
{
    Panel1->setBevelInner(Panel::Bevel::Lowered);
    Panel1->setBevelOuter(Panel::Bevel::Lowered);
}

void TForm2::Panel1MouseUp()
{
    Panel1->setBevelInner(Panel::Bevel::Raised);
    Panel1->setBevelOuter(Panel::Bevel::Raised);
    close();
}

void TForm2::FormKeyPress(QChar key)
{
    if (key == QChar(13))
        close();
}

void TForm2::showEvent(QShowEvent* event)
{
    havenlist::centreOnScreen(*this);
    QDialog::showEvent(event);
}

void TForm2::changeEvent(QEvent* event)
{
    // The frame offers neither minimise nor maximise, but some window managers minimise every
    // dialog on request (openbox, taking the main window along) and title bars Qt draws show
    // both buttons. The box is the one window that takes input while it is open, so it comes
    // straight back, at its fixed size, together with the window it belongs to.
    if (event->type() == QEvent::WindowStateChange &&
        (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        QTimer::singleShot(0, this, [this] {
            if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr)
                owner->setWindowState(owner->windowState() & ~Qt::WindowMinimized);
            setWindowState(Qt::WindowNoState);
            show();
            raise();
            activateWindow();
        });
    QDialog::changeEvent(event);
}

void TForm2::keyPressEvent(QKeyEvent* event)
{
    // Escape must not reach QDialog, which would close the box; Return and keypad Enter type
    // the Enter character.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QString text = event->text();
    if (enter)
        FormKeyPress(QChar(13));
    else if (!text.isEmpty())
        FormKeyPress(text.front());
    event->accept();
}

QString helpMessage()
{
    return QStringLiteral("You Don`t Need Help !") + QChar(10) + QChar(13) +
           QStringLiteral("Use Your Brain M@n !");
}
