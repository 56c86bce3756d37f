#include "widgets/QtDialogs.h"

#include "widgets/BoxTextWrap.h"
#include "widgets/CentredOnScreen.h"
#include "widgets/InputBox.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace havenlist {

namespace {

// A box whose parent is the window that asked: the window system keeps it above that window and
// gives it the keys (X11's transient-for, Wayland's parent toplevel). Qt would centre it over
// the parent; the program's boxes stand at the centre of the screen.
class ParentedMessageBox final : public QMessageBox {
public:
    ParentedMessageBox(QWidget* parent, Icon icon, const QString& caption,
                       StandardButtons buttons = NoButton)
        : QMessageBox(icon, caption, QString(), buttons, parent)
    {
        setWindowModality(Qt::ApplicationModal);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event); // gives the box its size
        centreOnScreen(*this);
    }
};

// "Description|*.hvl|All Files|*.*" as Qt's name filters. "*.*" means every file.
QStringList nameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
        filters << QStringLiteral("%1 (%2)").arg(parts[i], pattern);
    }
    return filters;
}

bool runFileDialog(QWidget* parent, FileDialogSettings& settings, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(mode == QFileDialog::AcceptOpen ? QStringLiteral("OpenDialog1")
                                                         : QStringLiteral("SaveDialog1"));
    // The desktop's own dialog where it has one (Qt falls back to its own elsewhere, and tests
    // turn native dialogs off for the whole application).
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = nameFilters(settings.filter);
    dialog.setNameFilters(filters);
    if (settings.filterIndex >= 1 && settings.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[settings.filterIndex - 1]);
    QString suffix = settings.defaultExt;
    if (suffix.startsWith(QLatin1String("*.")))
        suffix.remove(0, 2);
    dialog.setDefaultSuffix(suffix);
    if (!settings.initialDir.isEmpty())
        dialog.setDirectory(settings.initialDir);
    if (!settings.fileName.isEmpty())
        dialog.selectFile(settings.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    settings.fileName = dialog.selectedFiles().constFirst();
    settings.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return true;
}

// The width a box leaves for its caption: the caption in a bold title font, as window managers
// draw it, and room beside it for the frame's icon and buttons. Narrower, the window manager
// would shorten the caption.
int captionRoom(const QString& caption)
{
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    return metrics.horizontalAdvance(caption) + 6 * metrics.height();
}

// How wide the program's lines may be for the label to show each of them on one line. Qt's box
// turns on its label's own wrapping, at a narrower width, once the box would grow wider than half
// the screen or 500 pixels; the lines stay within that less what stands beside the label (the
// margins, the icon and the gap), measured with a line wider than any box.
int labelLineLimit(QMessageBox& box, QLabel& label, const QScreen& screen)
{
    const int softLimit = std::min(screen.availableGeometry().width() / 2, 500);
    label.setWordWrap(false);
    box.setText(QString(400, QLatin1Char('M')));
    const int besideLabel =
        box.layout()->totalMinimumSize().width() - label.minimumSizeHint().width();
    return std::max(softLimit - besideLabel - 1, label.fontMetrics().averageCharWidth());
}

// The boxes show user text (a search text, a file name) as typed: never read as markup. A line
// break is CR LF, LF CR, a lone CR or a lone LF. The text is wrapped once, by the program, so
// that the label shows its lines as they are, inside a word too when one is longer than a line,
// so that all of it shows. The box is at least as wide as its caption.
void showPlainText(QMessageBox& box, const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setTextFormat(Qt::PlainText);
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    if (label && screen)
        shown = wrappedToWidth(shown, label->fontMetrics(), labelLineLimit(box, *label, *screen));
    box.setText(shown);
    if (auto* buttons = box.findChild<QDialogButtonBox*>(QStringLiteral("qt_msgbox_buttonbox"))) {
        const QMargins margins = box.layout()->contentsMargins();
        buttons->setMinimumWidth(captionRoom(box.windowTitle()) - margins.left() - margins.right());
    }
}

} // namespace

void QtDialogs::message(QWidget* parent, const QString& text)
{
    ParentedMessageBox box(parent, QMessageBox::NoIcon, applicationTitle(), QMessageBox::Ok);
    showPlainText(box, text);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

void QtDialogs::errorBox(QWidget* parent, const QString& text)
{
    ParentedMessageBox box(parent, QMessageBox::Critical, applicationTitle(), QMessageBox::Ok);
    showPlainText(box, text);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

Confirmation QtDialogs::confirm(QWidget* parent, const QString& text)
{
    ParentedMessageBox box(parent, QMessageBox::Question, QStringLiteral("Confirm"));
    showPlainText(box, text);
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == yes)
        return Confirmation::Yes;
    if (box.clickedButton() == no)
        return Confirmation::No;
    return Confirmation::Cancel;
}

std::optional<QString> QtDialogs::input(QWidget* parent, const QString& caption,
                                        const QString& prompt, const QString& text, int maxLength)
{
    InputBox box(parent, caption, prompt, text, maxLength);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.text();
}

bool QtDialogs::openFile(QWidget* parent, FileDialogSettings& settings)
{
    return runFileDialog(parent, settings, QFileDialog::AcceptOpen);
}

bool QtDialogs::saveFile(QWidget* parent, FileDialogSettings& settings)
{
    return runFileDialog(parent, settings, QFileDialog::AcceptSave);
}

bool QtDialogs::print(QWidget* parent, QPrinter& printer)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintDialog1"));
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return dialog.exec() == QDialog::Accepted;
}

void QtDialogs::showModal(QDialog& dialog)
{
    dialog.exec();
}

} // namespace havenlist
