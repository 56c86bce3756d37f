// Hostile input through the window: a huge paste, control characters, bytes that are not
// UTF-8, and the longest search text. None may crash or hang the window, or change bytes that
// the user did not edit.
#include "app/support/MainWindowFixture.h"

#include "widgets/StringGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace havenlist;
using havenlist::test::Entries;
using havenlist::test::MainWindowFixture;

namespace {

class BadInput : public MainWindowFixture {
protected:
    // Pastes `text` into the current cell's editor and closes it with Enter.
    void pasteIntoCurrentCell(const QString& text)
    {
        QGuiApplication::clipboard()->setText(text);
        form->WebGrid1->setFocus();
        QTest::keyClick(form->WebGrid1, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_FALSE(form->WebGrid1->isEditing());
    }

    QString write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QTemporaryDir dir;
};

TEST_F(BadInput, TenMegabytePasteFillsTheCell)
{
    QString text(10 * 1024 * 1024, QChar('x'));
    text.replace(0, 8, "https://");
    pasteIntoCurrentCell(text);
    EXPECT_EQ(grid().cell(0, 1), text.toStdString());
    EXPECT_TRUE(Modified);

    // The window goes on working with it: a search through it, a save and a reopening.
    dialogs.inputs.push_back(QString("xxxx"));
    form->Adress1Click();
    EXPECT_EQ(grid().currentRow(), 1);
    dialogs.saveFiles.push_back(dir.filePath("big.hvl"));
    form->SaveAs1Click();
    dialogs.openFiles.push_back(dir.filePath("big.hvl"));
    form->Open1Click();
    EXPECT_EQ(grid().cell(0, 1).size(), text.size());
}

TEST_F(BadInput, PastedControlCharactersKeepAllButSubAndWhatFollowsALineBreak)
{
    for (const char* lineEnd : {"\r", "\n", "\r\n", "\n\r"}) {
        SCOPED_TRACE(testing::PrintToString(lineEnd));
        QString pasted;
        std::string kept;
        for (char c = 0; c < 32; ++c) {
            if (c == '\r' || c == '\n')
                continue;
            pasted += QChar(c);
            if (c != 26)
                kept += c;
        }
        pasted += QChar(127);
        kept += '\x7f';
        pasted += QLatin1String(lineEnd) + "after the line end";
        pasteIntoCurrentCell(pasted);
        EXPECT_EQ(grid().cell(0, 1), kept);
    }
}

TEST_F(BadInput, BytesThatAreNotUtf8StayAsTheFileHadThem)
{
    const QByteArray bytes = "Havenlist v.1.0\r\n3\r\n"
                             "\xff\xfe\r\n\xc3(\r\n"
                             "http://ex\xe4mple.de/\r\ncaf\xe9\r\n"
                             "ok\x80\r\n\xed\xa0\x80 half a surrogate\r\n";
    dialogs.openFiles.push_back(write("latin.hvl", bytes));
    form->Open1Click();
    ASSERT_EQ(entries(), (Entries{{"\xff\xfe", "\xc3("},
                                  {"http://ex\xe4mple.de/", "caf\xe9"},
                                  {"ok\x80", "\xed\xa0\x80 half a surrogate"}}));

    // Opening and closing the editors without typing changes no byte.
    for (int row = 1; row <= 3; ++row) {
        for (int col = 0; col < 2; ++col) {
            grid().setCurrentCell(col, row);
            form->WebGrid1->setFocus();
            QTest::keyClick(form->WebGrid1, Qt::Key_F2);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
    }
    dialogs.inputs.push_back(QString("ok"));
    form->Adress1Click();
    EXPECT_EQ(grid().currentRow(), 3);

    dialogs.saveFiles.push_back(dir.filePath("again.hvl"));
    form->SaveAs1Click();
    QFile saved(dir.filePath("again.hvl"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), bytes);
}

TEST_F(BadInput, SearchTextOfTheLongestLengthIsSearchedWhole)
{
    const QString longest(255, QChar(0xe9));
    const std::string cell = "prefix " + longest.toStdString() + " suffix";
    load({{"a", "b"}, {cell, "c"}});
    struct {
        QString text;
        int row; // 0: not found
    } cases[] = {
        {longest, 2},
        {QString(254, QChar(0xe9)) + "x", 0},
        {QString(255, QChar('\x01')), 0},
    };
    for (const auto& c : cases) {
        grid().setCurrentCell(0, 1);
        dialogs.shown.clear();
        dialogs.inputs.push_back(c.text);
        form->Adress1Click();
        EXPECT_EQ(grid().currentRow(), c.row ? c.row : 1);
        EXPECT_EQ(dialogs.shown.size(), c.row ? 1 : 2) << dialogs.shown.join("\n").toStdString();
        if (!c.row) {
            EXPECT_TRUE(dialogs.shown.last().endsWith(" Not Found In \"Web\" Section."));
        }
    }
}

} // namespace
