// A few commands with the real dialogs, answered the way a person would.
#include "app/Havenlist02.h"
#include "app/support/MainWindowFixture.h"
#include "support/ModalAnswers.h"

#include "widgets/InputBox.h"
#include "widgets/StringGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace havenlist;
using havenlist::test::answerNextModal;
using havenlist::test::MainWindowFixture;

namespace {

// The buttons' captions from left to right.
QStringList buttonTexts(QMessageBox* box)
{
    // The order of buttons() need not be the order on screen, which the platform's style decides,
    // so the buttons are sorted by their global x position. The box must already be laid out when
    // this is called.
    QList<QAbstractButton*> buttons = box->buttons();
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    QStringList texts;
    for (QAbstractButton* button : buttons)
        texts << button->text();
    return texts;
}

// Runs commands against real modal boxes. A command does not return until its box is closed, so
// each test queues its answer with answerNextModal before it calls the command. The callback gets
// the open box, inspects it and closes it with a key; what the test needs later is copied into
// locals.
class RealDialogs : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Comes after the base set-up so that this choice of dialogs is the one in force during
        // the test.
        Dialogs::install(nullptr);
    }
    void TearDown() override
    {
        // Expectations inside a callback that never ran would pass unnoticed, so leftover answers
        // are checked here.
        havenlist::test::expectEveryModalAnswered();
        // The recording dialogs return before the base tear-down, so a question asked there cannot
        // open a real box that waits for an answer.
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
        // The command must make its own box and not reuse the global Form2.
        EXPECT_NE(box, Form2);
        // Escape must leave the box open; only the Return that follows ends the modal call.
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_TRUE(box->isVisible());
        QTest::keyClick(box, Qt::Key_Return);
    });
    form->About1Click();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(form->Modified);
}

TEST_F(RealDialogs, PromptIsTheConfirmBoxAndEscapeCancels)
{
    // The added entry marks the list as changed, which is what makes New ask.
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
    // Cancelling leaves everything as it was: still changed, with the first entry and the added
    // one.
    EXPECT_TRUE(form->Modified);
    EXPECT_EQ(form->WebCount, 2);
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
        // The message box opens as a result of the Return sent below, while this callback is still
        // running, so its answer has to be queued before that key.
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

// The text as the box's label shows it, and whether it is shown as plain text.
std::pair<QString, bool> shownText(QMessageBox* box)
{
    // This is the object name Qt gives to the text label of its message box. If the label is
    // missing, the result is an empty text and false, so the callers' expectations fail instead of
    // a null pointer being used.
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return {};
    return {label->text(),
            box->textFormat() == Qt::PlainText && label->textFormat() == Qt::PlainText};
}

TEST_F(RealDialogs, BoxesShowUserTextAsTypedNeverAsMarkup)
{
    // A label left to detect the format by itself would take this for rich text and hide the tags.
    const QString typed = QStringLiteral("<b>bold</b> & <i>it</i>");
    std::pair<QString, bool> notFound;
    answerNextModal<InputBox>([&](InputBox* box) {
        QTest::keyClicks(box->findChild<QLineEdit*>(), typed);
        answerNextModal<QMessageBox>([&](QMessageBox* shown) {
            notFound = shownText(shown);
            QTest::keyClick(shown, Qt::Key_Return);
        });
        QTest::keyClick(box->findChild<QLineEdit*>(), Qt::Key_Return);
    });
    form->Adress1Click();
    EXPECT_EQ(notFound.first, typed + " Not Found In \"Web\" Section.");
    EXPECT_TRUE(notFound.second);

    // The name is set directly, so no such file has to exist. The prompt shows only the last part
    // of the path, "<u>list.hvl".
    form->setCurFileName(QStringLiteral("/tmp/<u>list.hvl"));
    form->AddWeb1Click();
    std::pair<QString, bool> prompt;
    answerNextModal<QMessageBox>([&](QMessageBox* box) {
        prompt = shownText(box);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    form->New1Click();
    EXPECT_EQ(prompt.first, "Save Changes To <u>list.hvl");
    EXPECT_TRUE(prompt.second);
}

// What a box shows of its text: every line within half the screen's width, the label inside
// the box and the box on the screen. Only line breaks are new, each in place of a blank or
// inside a word too long for a line.
struct WrappedBox {
    QString text;
    // Both flags start as false, so a box whose label is not found fails the checks.
    bool linesFit = false;
    bool onScreen = false;
};

WrappedBox wrappedBox(QMessageBox* box)
{
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return {};
    const int half = box->screen()->geometry().width() / 2;
    WrappedBox shown{label->text(), true, true};
    // One line that is too wide turns the flag false, and it stays false for the lines after it.
    for (const QString& line : shown.text.split(QLatin1Char('\n')))
        shown.linesFit = shown.linesFit && label->fontMetrics().horizontalAdvance(line) <= half;
    // Label and box are both turned into screen coordinates, because their own positions are
    // relative to different parents.
    const QRect labelOnScreen(label->mapToGlobal(QPoint()), label->size());
    const QRect boxOnScreen(box->mapToGlobal(QPoint()), box->size());
    // Lying inside the box is not enough: the label must also be as wide as its text asks for, or
    // the text would be cut off.
    shown.onScreen = boxOnScreen.contains(labelOnScreen) &&
                     box->screen()->geometry().contains(boxOnScreen) &&
                     label->sizeHint().width() <= label->width();
    return shown;
}

TEST_F(RealDialogs, LongWordsWrapWithinHalfTheScreenAndShowWhole)
{
    // This is the longest text the input box accepts, and it has no blank at which a line could
    // break.
    const QString longWord = QString(255, QLatin1Char('w'));
    WrappedBox notFound;
    answerNextModal<InputBox>([&](InputBox* box) {
        QTest::keyClicks(box->findChild<QLineEdit*>(), longWord);
        answerNextModal<QMessageBox>([&](QMessageBox* shown) {
            notFound = wrappedBox(shown);
            QTest::keyClick(shown, Qt::Key_Return);
        });
        QTest::keyClick(box->findChild<QLineEdit*>(), Qt::Key_Return);
    });
    form->Adress1Click();
    EXPECT_TRUE(notFound.linesFit) << notFound.text.toStdString();
    EXPECT_TRUE(notFound.onScreen);
    EXPECT_GT(notFound.text.count(QLatin1Char('\n')), 0);
    // Taking out the breaks must give the exact message back, so here no break may have replaced a
    // blank.
    EXPECT_EQ(QString(notFound.text).remove(QLatin1Char('\n')),
              longWord + " Not Found In \"Web\" Section.");

    form->setCurFileName(QStringLiteral("/tmp/") + QString(200, QLatin1Char('n')) + ".hvl");
    form->AddWeb1Click();
    WrappedBox prompt;
    answerNextModal<QMessageBox>([&](QMessageBox* box) {
        prompt = wrappedBox(box);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    form->New1Click();
    EXPECT_TRUE(prompt.linesFit) << prompt.text.toStdString();
    EXPECT_TRUE(prompt.onScreen);
    // The break after "To" may stand in place of the blank, so it is turned back first. With the
    // order reversed, "To\nnnn" would become "Tonnn" and the blank would be lost.
    EXPECT_EQ(QString(prompt.text)
                  .replace(QLatin1String("To\n"), QLatin1String("To "))
                  .remove(QLatin1Char('\n')),
              "Save Changes To " + QString(200, QLatin1Char('n')) + ".hvl");
}

// How many lines the label's text takes at the label's width, wrapped wherever a line would
// run over: more than the text's own lines when the label wraps again or cuts lines off.
int laidOutLines(const QLabel* label)
{
    QTextDocument document;
    document.setDefaultFont(label->font());
    // The default margin would narrow the lines and could make the count too high.
    document.setDocumentMargin(0);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    // Each line break in the text starts a new block, so "a\nb" gives two blocks, and the sum over
    // the blocks is 2 when neither has to wrap.
    document.setPlainText(label->text());
    document.setTextWidth(label->contentsRect().width());
    document.size(); // lays the text out
    int lines = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        lines += block.layout()->lineCount();
    return lines;
}

TEST_F(RealDialogs, BoxesShowTheProgramsLinesOnceAndTheirWholeCaption)
{
    // The blank at the end keeps the copies apart when the text is repeated.
    const QString words = QStringLiteral("a few words of middling length make a sentence ");
    struct Case {
        const char* name;
        std::function<void()> show;
    };
    // The calls are stored and not made here, because each one blocks until its box is closed; the
    // loop queues the answer first.
    const Case cases[] = {
        {"short error", [this] { Dialogs::current().error(form.get(), "File not found"); }},
        {"short message", [this] { Dialogs::current().message(form.get(), "x"); }},
        {"changed on disk",
         [this] {
             Dialogs::current().confirm(
                 form.get(), "family-bookmarks-2026.hvl was changed by another program since it "
                             "was opened. Replace it?");
         }},
        {"long name changed on disk",
         [this] {
             Dialogs::current().confirm(form.get(),
                                        QString(60, QLatin1Char('n')) +
                                            ".hvl was changed by another program since it was "
                                            "opened. Replace it?");
         }},
        {"many words", [&] { Dialogs::current().message(form.get(), words.repeated(12)); }},
        {"lines of the program's own",
         [&] { Dialogs::current().message(form.get(), words.repeated(6) + "\n" + words); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString text;
        int lines = 0;
        int width = 0;
        QString caption;
        answerNextModal<QMessageBox>([&](QMessageBox* box) {
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(label, nullptr);
            text = label->text();
            lines = laidOutLines(label);
            width = box->frameGeometry().width();
            caption = box->windowTitle();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        c.show();
        // An empty text means the callback never read the label, and there would be nothing to
        // measure below.
        ASSERT_FALSE(text.isEmpty());
        const QStringList textLines = text.split(QLatin1Char('\n'));
        // If the text has three lines but takes four at the label's width, the label has wrapped
        // one of them again.
        EXPECT_EQ(lines, textLines.size()) << text.toStdString();
        // No word is left alone on a paragraph's last line.
        if (textLines.size() > 1) {
            // Trimming matters because the sample text ends in a blank: a lone "sentence " would
            // otherwise pass as two words.
            EXPECT_TRUE(textLines.constLast().trimmed().contains(QLatin1Char(' ')))
                << text.toStdString();
        }
        // The caption as a window manager's title bar draws it, with a close, a minimise and a
        // maximise button and the window's icon of the bar's height.
        QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
        titleFont.setBold(true);
        const QFontMetrics title(titleFont);
        // The four heights stand for three buttons and the icon, each taken to be as wide as the
        // title is high. A caption 60 wide in a font 20 high would need 60 + 80 = 140.
        EXPECT_GE(width, title.horizontalAdvance(caption) + 4 * title.height()) << width;
    }
}

TEST_F(RealDialogs, HelpShowsItsTwoSentencesOnConsecutiveLines)
{
    std::pair<QString, bool> help;
    answerNextModal<QMessageBox>([&](QMessageBox* box) {
        help = shownText(box);
        QTest::keyClick(box, Qt::Key_Return);
    });
    form->Help2Click();
    // The box must show a single line break between the sentences, with no carriage return left in
    // the text.
    EXPECT_EQ(help.first, "You Don`t Need Help !\nUse Your Brain M@n !");
    EXPECT_TRUE(help.second);
}

TEST_F(RealDialogs, SaveAsUsesThePlatformDialogWhereThereIsOneAndKeepsItsRules)
{
    QTemporaryDir dir;
    form->SaveDialog1.initialDir = dir.path();
    bool shown = false;
    answerNextModal<QFileDialog>([&](QFileDialog* dialog) {
        shown = true;
        // Native unless the application turns native dialogs off, as the tests do.
        EXPECT_FALSE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(dialog->nameFilters(), (QStringList{"Haven Lists (*.hvl)", "All Files (*)"}));
        EXPECT_EQ(dialog->selectedNameFilter(), "Haven Lists (*.hvl)");
        EXPECT_EQ(dialog->directory().path(), dir.path());
        EXPECT_EQ(dialog->defaultSuffix(), "hvl");
        // This is the name of the file name field in Qt's own dialog. A native dialog has no such
        // child, so the test relies on native dialogs being turned off for the application.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        // The name is typed without a suffix; the default suffix turns "list" into "list.hvl".
        QTest::keyClicks(name, "list");
        QTest::keyClick(name, Qt::Key_Return);
    });
    form->SaveAs1Click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(form->CurFileName(), dir.filePath("list.hvl"));
    EXPECT_TRUE(QFile::exists(dir.filePath("list.hvl")));
    // The dialog settings keep the chosen path too, in addition to the window's current file name.
    EXPECT_EQ(form->SaveDialog1.fileName, dir.filePath("list.hvl"));
}

// A search text can be no longer than 255 characters: the input box takes no more.
TEST_F(RealDialogs, TheInputBoxTakesAtMost255Characters)
{
    load({{std::string(255, 'q'), ""}});
    // The search starts from the remark column, so a hit shows as the current column moving from 1
    // to 0.
    grid().setCurrentCell(1, 1);
    QString typed;
    bool notFound = false;
    QTimer closer; // answers a not-found message, should one come
    // A queued answer would be left over when no message comes, so a timer looks for one instead.
    // It does nothing while the active modal widget is not a message box.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            notFound = true;
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    answerNextModal<InputBox>([&](InputBox* box) {
        auto* edit = box->findChild<QLineEdit*>();
        // Of the 300 keys only the first 255 are kept, which is exactly the content of the loaded
        // cell.
        QTest::keyClicks(edit, QString(300, QLatin1Char('q')));
        typed = edit->text();
        // Started before Return, because a message box would hold up this callback; the timer
        // still fires inside that box's own event loop.
        closer.start(10);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    form->Adress1Click();
    EXPECT_EQ(typed.size(), 255);
    // 256 characters or more would not be found in a cell of 255.
    EXPECT_FALSE(notFound);
    EXPECT_EQ(grid().currentCol(), 0);
}

TEST_F(RealDialogs, ErrorBoxAddsTheFullStopAndHasTheErrorIcon)
{
    QString text;
    answerNextModal<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        QTest::keyClick(box, Qt::Key_Return);
    });
    // The error goes straight to the installed dialogs, with no command involved. The call returns
    // only after the callback has filled in the text and closed the box.
    Dialogs::current().error(form.get(), QStringLiteral("File not found"));
    EXPECT_EQ(text, "File not found.");
}

} // namespace
