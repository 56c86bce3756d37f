// A few commands with the real dialogs, answered the way a person would.
#include "app/Havenlist02.h"
#include "app/support/MainWindowFixture.h"

#include "widgets/InputBox.h"
#include "widgets/StringGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace havenlist;
using havenlist::test::MainWindowFixture;

namespace {

// Waits for the next modal window of type T and hands it to `answer`.
template <typename T>
void answerNextModal(std::function<void(T*)> answer)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (T* box = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(box);
        }
    });
    timer->start();
}

// The buttons' captions from left to right.
QStringList buttonTexts(QMessageBox* box)
{
    QList<QAbstractButton*> buttons = box->buttons();
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    QStringList texts;
    for (QAbstractButton* button : buttons)
        texts << button->text();
    return texts;
}

class RealDialogs : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Dialogs::install(nullptr);
    }
    void TearDown() override
    {
        Dialogs::install(&dialogs);
        MainWindowFixture::TearDown();
    }
};

TEST_F(RealDialogs, AboutShowsAFreshBoxThatEnterCloses)
{
    bool shown = false;
    answerNextModal<TForm2>([&](TForm2* box) {
        shown = true;
        EXPECT_EQ(box->windowTitle(), "AbouT");
        EXPECT_NE(box, Form2);
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_TRUE(box->isVisible());
        QTest::keyClick(box, Qt::Key_Return);
    });
    form->About1Click();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(Modified);
}

TEST_F(RealDialogs, PromptIsTheConfirmBoxAndEscapeCancels)
{
    form->AddWeb1Click();
    QString text;
    QStringList buttons;
    answerNextModal<QMessageBox>([&](QMessageBox* box) {
        text = box->windowTitle() + "|" + box->text();
        buttons = buttonTexts(box);
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        EXPECT_EQ(box->defaultButton()->text(), "&Yes");
        QTest::keyClick(box, Qt::Key_Escape);
    });
    form->New1Click();
    EXPECT_EQ(text, "Confirm|Save Changes To Untitled");
    EXPECT_EQ(buttons, (QStringList{"&Yes", "&No", "Cancel"}));
    EXPECT_TRUE(Modified);
    EXPECT_EQ(WebCount, 2);
}

TEST_F(RealDialogs, FindAsksInTheInputBoxAndReportsInAPlainMessageBox)
{
    QString caption;
    QString message;
    answerNextModal<InputBox>([&](InputBox* box) {
        caption = box->windowTitle();
        auto* edit = box->findChild<QLineEdit*>();
        EXPECT_EQ(edit->maxLength(), 255);
        QTest::keyClicks(edit, "xyz");
        answerNextModal<QMessageBox>([&](QMessageBox* shown) {
            message = shown->text();
            EXPECT_EQ(shown->icon(), QMessageBox::NoIcon);
            EXPECT_EQ(buttonTexts(shown).size(), 1);
            QTest::keyClick(shown, Qt::Key_Escape);
        });
        QTest::keyClick(edit, Qt::Key_Return);
    });
    form->Adress1Click();
    EXPECT_EQ(caption, "Searching Web");
    EXPECT_EQ(message, "xyz Not Found In \"Web\" Section.");
}

TEST_F(RealDialogs, ErrorBoxAddsTheFullStopAndHasTheErrorIcon)
{
    QString text;
    answerNextModal<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        QTest::keyClick(box, Qt::Key_Return);
    });
    Dialogs::current().error(form.get(), QStringLiteral("File not found"));
    EXPECT_EQ(text, "File not found.");
}

} // namespace
