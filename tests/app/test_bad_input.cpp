// Hostile input through the window: a huge paste, control characters, bytes that are not
// UTF-8, and the longest search text. None may crash or hang the window, or change bytes that
// the user did not edit.
#include "app/support/MainWindowFixture.h"

#include "app/FileNames.h"
#include "widgets/StringGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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
    EXPECT_TRUE(form->Modified);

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

// A pipe in the test's folder whose other end is opened after a while (opened with `flags`):
// a command that wrongly waits on the pipe is let go then, with a result the test tells from a
// refusal, instead of holding the test up to its time limit.
class PipeOpenedLate {
public:
    PipeOpenedLate(const QString& path, int flags) : path_(QFile::encodeName(path))
    {
        created_ = ::mkfifo(path_.constData(), 0600) == 0;
        other_ = std::thread([this, flags] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!done_ && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const int fd = ::open(path_.constData(), flags | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
    }
    ~PipeOpenedLate()
    {
        done_ = true;
        other_.join();
    }
    bool created() const { return created_; }

private:
    QByteArray path_;
    bool created_ = false;
    std::atomic<bool> done_{false};
    std::thread other_;
};

// A pipe that no program writes, a device and a folder, as the file to open from the Open
// dialog and as the argument or a drop hands it over: the error box at once, nothing changed.
TEST_F(BadInput, AnythingButARegularFileIsRefusedAtOnce)
{
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath("pipe.hvl");
    // Should the window wait on the pipe, a writer comes after a while and ends the wait with
    // an empty file.
    const PipeOpenedLate pipe(fifo, O_WRONLY);
    ASSERT_TRUE(pipe.created());
    load({{"https://kept.example/", "kept"}});
    for (const QString& path : {fifo, QStringLiteral("/dev/zero"), dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        dialogs.shown.clear();
        dialogs.openFiles.push_back(path);
        form->Open1Click();
        form->openFile(path);
        EXPECT_EQ(dialogs.shown, QStringList({"open", "error: File access denied.",
                                              "error: File access denied."}));
        EXPECT_EQ(entries(), Entries({{"https://kept.example/", "kept"}}));
        EXPECT_EQ(form->windowTitle(), "Havenlist - Untitled");
    }
}

// Save As onto a pipe that no program reads: the error box at once, the window still the
// collection's, unsaved. Should the save wait on the pipe, a reader comes after a while and
// takes the file.
TEST_F(BadInput, SavingAsAPipeNobodyReadsIsRefusedAtOnce)
{
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath("pipe.hvl");
    const PipeOpenedLate pipe(fifo, O_RDONLY);
    ASSERT_TRUE(pipe.created());
    load({{"https://kept.example/", "kept"}});
    form->AddWeb1Click();
    dialogs.shown.clear();
    dialogs.saveFiles.push_back(fifo);
    form->SaveAs1Click();
    EXPECT_EQ(dialogs.shown, QStringList({"save", "error: File access denied."}));
    EXPECT_EQ(form->windowTitle(), "Havenlist - Untitled");
    EXPECT_EQ(entries().size(), 2u);
}

// Bytes of a file name that are not UTF-8 come back exactly from the path the window keeps,
// which shows them as Qt shows such a name (U+FFFD), with no escape left in what is shown.
TEST(FileNames, KeepEveryByteOfANameAndShowItReadably)
{
    const std::string cases[] = {
        "/tmp/caf\xC3\xA9.hvl",
        "/tmp/caf\xE9.hvl",
        "\xFF\xFE",
        "cut \xE2\x82",
        "overlong \xC0\xAF",
        "surrogate \xED\xA0\x80",
        "past the last \xF4\x90\x80\x80",
        "four \xF0\x9F\x98\x80 bytes",
        "\xE9\xC3\xA9\xE9",
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes);
        const QString kept = pathFromNative(bytes);
        EXPECT_EQ(nativePath(kept), bytes);
        const QString shown = shownPath(kept);
        EXPECT_EQ(shown, QFile::decodeName(QByteArray::fromStdString(bytes)));
        EXPECT_TRUE(QByteArray::fromStdString(shown.toStdString()).isValidUtf8());
    }
    EXPECT_EQ(shownPath(pathFromNative("/tmp/caf\xE9.hvl")), QStringLiteral("/tmp/caf\uFFFD.hvl"));
}

// A file whose name is not UTF-8, opened as the argument and a drop hand it over, and from the
// Open dialog, which gives the name as it shows it: the caption shows the name, and Save and
// Save As write that same file.
TEST_F(BadInput, AFileNameThatIsNotUtf8OpensAndSaves)
{
    ASSERT_TRUE(dir.isValid());
    const std::string native = QFile::encodeName(dir.path()).toStdString() + "/caf\xE9.hvl";
    const QString asListed = dir.filePath(QStringLiteral("caf\uFFFD.hvl"));
    const auto writeOne = [&](const char* web) {
        std::FILE* out = std::fopen(native.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fprintf(out, "Havenlist v.1.0\r\n1\r\n%s\r\nremark\r\n", web);
        std::fclose(out);
    };
    const auto savedCount = [&] {
        std::ifstream in(native, std::ios::binary);
        std::string signature, count;
        std::getline(in, signature);
        std::getline(in, count);
        return count;
    };

    writeOne("https://argument.example/");
    form->openFile(pathFromNative(native));
    EXPECT_EQ(entries(), Entries({{"https://argument.example/", "remark"}}));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Havenlist - caf\uFFFD.hvl"));
    form->AddWeb1Click();
    form->Save1Click();
    EXPECT_EQ(savedCount(), "2\r");

    writeOne("https://dialog.example/");
    dialogs.openFiles.push_back(asListed);
    form->Open1Click();
    // The dialog was offered the file opened last as it lists it.
    EXPECT_EQ(dialogs.fileDialogs.back().fileName, asListed);
    EXPECT_EQ(entries(), Entries({{"https://dialog.example/", "remark"}}));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Havenlist - caf\uFFFD.hvl"));
    form->AddWeb1Click();
    dialogs.saveFiles.push_back(asListed);
    form->SaveAs1Click();
    EXPECT_EQ(savedCount(), "2\r");
    // No file was made under the name as shown.
    const auto files =
        std::distance(std::filesystem::directory_iterator(native.substr(0, native.rfind('/'))),
                      std::filesystem::directory_iterator());
    EXPECT_EQ(files, 1);
    EXPECT_EQ(dialogs.shown.filter("error").join("\n").toStdString(), "");
}

} // namespace
