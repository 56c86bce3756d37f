/*
 * Stacks a prompt, a OneLineEdit and two buttons in a dialog of fixed size, with the buttons wired
 * to accept() and reject().
 */
#include "widgets/InputBox.h"

#include "widgets/OneLineEdit.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace havenlist {

InputBox::InputBox(QWidget* parent, const QString& caption, const QString& prompt,
                   const QString& text, int maxLength)
    : QDialog(parent), edit_(new OneLineEdit(text, this))
{
    setObjectName(QStringLiteral("InputBox"));
    setWindowTitle(caption);
    // A starting text longer than maxLength is cut to it here.
    edit_->setMaxLength(maxLength);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(prompt, this);
    label->setBuddy(edit_);
    layout->addWidget(label);
    layout->addWidget(edit_);
    layout->addWidget(buttons);
    // Measured once the layout is filled: a hint 250 wide becomes 320, one of 400 stays, and the
    // height is the hint's own.
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
}

QString InputBox::text() const
{
    return edit_->text();
}

} // namespace havenlist
