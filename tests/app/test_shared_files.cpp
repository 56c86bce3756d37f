// The window and other programs on one collection file: Save does not silently overwrite what
// another program saved since, Open and Save wait a moment for a file another program is saving,
// and the window's saves leave the user's files beside the collection alone.
#include "app/support/MainWindowFixture.h"
#include "support/TemporaryLookAlikes.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

using namespace havenlist;
using havenlist::test::Entries;
using havenlist::test::MainWindowFixture;

namespace {

const QByteArray kTwoEntries = "Havenlist v.1.0\r\n2\r\nhttp://a\r\none\r\nhttp://b\r\n\r\n";
const QString kChangedText = QStringLiteral(
    "confirm: list.hvl was changed by another program since it was opened. Replace it?");

// An exclusive lock on the file as another program's save holds it, given up after `hold`.
class OtherProgramsLock {
public:
    OtherProgramsLock(const QString& file, std::chrono::milliseconds hold)
        : fd_(::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC))
    {
        EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
        release_ = std::thread([this, hold] {
            std::this_thread::sleep_for(hold);
            ::close(fd_);
        });
    }
    ~OtherProgramsLock() { release_.join(); }

private:
    int fd_;
    std::thread release_;
};

class SharedFiles : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        file = dir.filePath(QStringLiteral("list.hvl"));
        write(file, kTwoEntries);
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void openFile()
    {
        dialogs.openFiles.push_back(file);
        form->Open1Click();
        ASSERT_EQ(form->CurFileName(), file);
    }
    // Adds an entry with hvl, as another program on the same file.
    void addWithHvl(const QString& web)
    {
        QProcess hvl;
        hvl.start(QStringLiteral(HAVENLIST_BIN_DIR "/hvl"), {QStringLiteral("add"), file, web});
        ASSERT_TRUE(hvl.waitForFinished(30000));
        ASSERT_EQ(hvl.exitCode(), 0) << hvl.readAllStandardError().toStdString();
    }

    QTemporaryDir dir;
    QString file;
};

TEST_F(SharedFiles, SaveAsksBeforeReplacingWhatAnotherProgramSaved)
{
    openFile();
    form->AddWeb1Click();
    addWithHvl(QStringLiteral("http://by-hvl"));
    const QByteArray hvlsFile = read(file);

    // No keeps the other program's file, and the window's changes unsaved.
    dialogs.confirmations.push_back(Confirmation::No);
    form->Save1Click();
    EXPECT_EQ(dialogs.shown.last(), kChangedText);
    EXPECT_EQ(read(file), hvlsFile);
    EXPECT_TRUE(form->Modified);

    // Yes replaces it with the window's collection.
    dialogs.confirmations.push_back(Confirmation::Yes);
    form->Save1Click();
    EXPECT_EQ(dialogs.shown.last(), kChangedText);
    EXPECT_EQ(read(file),
              QByteArray("Havenlist v.1.0\r\n3\r\nhttp://a\r\none\r\nhttp://b\r\n\r\n\r\n\r\n"));
    EXPECT_FALSE(form->Modified);

    // The window's own save is no change by another program: the next save asks nothing.
    const qsizetype shown = dialogs.shown.size();
    form->Save1Click();
    EXPECT_EQ(dialogs.shown.size(), shown);
}

TEST_F(SharedFiles, TheUnsavedChangesPromptStopsWhenReplacingIsDeclined)
{
    openFile();
    form->AddWeb1Click();
    addWithHvl(QStringLiteral("http://by-hvl"));
    dialogs.confirmations = {Confirmation::Yes, Confirmation::No};
    form->New1Click();
    EXPECT_EQ(dialogs.shown.last(), kChangedText);
    EXPECT_EQ(entries().size(), 3u) << "New went on after the save was declined";
    EXPECT_TRUE(form->Modified);
}

TEST_F(SharedFiles, OpenAndSaveWaitAMomentForAnotherProgramsSave)
{
    {
        OtherProgramsLock saving(file, std::chrono::milliseconds(400));
        openFile();
    }
    EXPECT_EQ(entries().size(), 2u);
    form->AddWeb1Click();
    {
        OtherProgramsLock saving(file, std::chrono::milliseconds(400));
        form->Save1Click();
    }
    EXPECT_FALSE(form->Modified);
    EXPECT_EQ(dialogs.shown, QStringList{"open"});

    // A file held for longer than the wait is reported as it always was.
    form->AddWeb1Click();
    {
        OtherProgramsLock saving(file, std::chrono::milliseconds(4000));
        form->Save1Click();
    }
    EXPECT_EQ(dialogs.shown.last(), "error: I/O error 11.");
    EXPECT_TRUE(form->Modified);
}

TEST_F(SharedFiles, TenSavesLeaveTheUsersFilesBesideTheCollection)
{
    for (const std::string& name : havenlist::test::kLookAlikesOfListHvl)
        write(dir.filePath(QString::fromStdString(name)), QByteArray::fromStdString("own " + name));
    const QString abandoned =
        dir.filePath(QString::fromStdString(havenlist::test::kAbandonedTemporaryOfListHvl));
    write(abandoned, "left by a killed save");

    openFile();
    for (int save = 0; save < 10; ++save) {
        form->AddWeb1Click();
        form->Save1Click();
        ASSERT_FALSE(form->Modified);
    }
    for (const std::string& name : havenlist::test::kLookAlikesOfListHvl)
        EXPECT_EQ(read(dir.filePath(QString::fromStdString(name))),
                  QByteArray::fromStdString("own " + name));
    EXPECT_EQ(read(abandoned), "<missing>");
    EXPECT_EQ(dialogs.shown, QStringList{"open"});
}

} // namespace
