// The window's Save keeps what protects and describes the collection file (its ACL, its user
// attributes, its mode), and saves a file its user may write in a folder that takes no new file
// in place, as hvl does: both go through the one save of the core.
#include "app/support/MainWindowFixture.h"
#include "support/SystemSteps.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace havenlist;
using havenlist::test::aclCapableBase;
using havenlist::test::ImmutableFolder;
using havenlist::test::MainWindowFixture;
using havenlist::test::mustRun;
using havenlist::test::protectionOf;

namespace {

const QByteArray kTwoEntries = "Havenlist v.1.0\r\n2\r\nhttp://a\r\none\r\nhttp://b\r\n\r\n";
// The same after Add Web: a third, empty entry.
const std::string kThreeEntries =
    "Havenlist v.1.0\r\n3\r\nhttp://a\r\none\r\nhttp://b\r\n\r\n\r\n\r\n";

class WindowSave : public MainWindowFixture {
protected:
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static std::string read(const QString& path)
    {
        QFile f(path);
        return (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>")).toStdString();
    }
    std::string shown() const { return dialogs.shown.join(QStringLiteral(" | ")).toStdString(); }
    // Opens the file, adds an entry and saves, as a user does.
    void openChangeAndSave(const QString& file)
    {
        dialogs.openFiles.push_back(file);
        form->Open1Click();
        ASSERT_EQ(form->CurFileName(), file);
        form->AddWeb1Click();
        ASSERT_TRUE(form->Modified);
        form->Save1Click();
    }
};

TEST_F(WindowSave, KeepsTheAclTheAttributesAndTheMode)
{
    QTemporaryDir dir(QString::fromStdString(aclCapableBase()) +
                      QStringLiteral("/havenlist-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("list.hvl"));
    const std::string name = QFile::encodeName(file).toStdString();
    write(file, kTwoEntries);
    ::chmod(name.c_str(), 0600);
    // The folder would let nobody write its new files; the collection lets nobody only read.
    mustRun({"setfacl", "-d", "-m", "u:65534:rw", QFile::encodeName(dir.path()).toStdString()});
    mustRun({"setfacl", "-m", "u:65534:r", name});
    mustRun(
        {"setfattr", "-n", "user.xdg.origin.url", "-v", "https://example.org/lists/reading", name});
    const std::string protection = protectionOf(name);
    struct stat before {};
    struct stat after {};
    ASSERT_EQ(::stat(name.c_str(), &before), 0);

    openChangeAndSave(file);

    EXPECT_EQ(shown(), "open");
    EXPECT_FALSE(form->Modified);
    EXPECT_EQ(read(file), kThreeEntries);
    EXPECT_EQ(protectionOf(name), protection);
    ASSERT_EQ(::stat(name.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
}

TEST_F(WindowSave, SavesInPlaceInAFolderThatTakesNoNewFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("shared")));
    const QString folder = dir.filePath(QStringLiteral("shared"));
    const QString file = folder + QStringLiteral("/list.hvl");
    const QString otherName = dir.filePath(QStringLiteral("same-list.hvl"));
    write(file, kTwoEntries);
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(otherName).constData()),
              0);

    {
        ImmutableFolder frozen(QFile::encodeName(folder).toStdString());
        openChangeAndSave(file);
        // Save As to a new name there is still refused.
        dialogs.saveFiles.push_back(folder + QStringLiteral("/other.hvl"));
        form->SaveAs1Click();
    }

    EXPECT_EQ(shown(), "open | save | error: File access denied.");
    EXPECT_EQ(read(file), kThreeEntries);
    EXPECT_EQ(read(otherName), kThreeEntries);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"list.hvl"});
}

} // namespace
