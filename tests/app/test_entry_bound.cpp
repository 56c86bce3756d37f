// A collection file holds at most 10,000,000 entries, the most the program opens again. The
// window refuses to save more, as hvl does: the error box names the file, which stays as it was
// and still opens.
#include "app/support/MainWindowFixture.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using havenlist::test::MainWindowFixture;

namespace {

// Ten million entries, all empty: a count line without the lines reads as empty entries.
const QByteArray kFull = "Havenlist v.1.0\r\n10000000\r\n";

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

QString hvlCheck(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral(HAVENLIST_BIN_DIR "/hvl"), {"check", path});
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    return QString::fromUtf8(process.readAllStandardOutput());
}

class EntryBound : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        full = dir.filePath(QStringLiteral("full.hvl"));
        QFile file(full);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kFull);
        file.close();
        form->openFile(full);
        ASSERT_EQ(form->WebCount, 10'000'000);
        form->AddWeb1->trigger();
        ASSERT_EQ(form->WebCount, 10'000'001);
        ASSERT_TRUE(form->Modified);
    }

    static QString refusal(const QString& path)
    {
        return QStringLiteral("error: ") + path +
               QStringLiteral(" not saved: a collection file holds at most 10000000 entries.");
    }

    QTemporaryDir dir;
    QString full;
};

TEST_F(EntryBound, SaveIsRefusedAndTheFileStays)
{
    form->Save1->trigger();
    EXPECT_EQ(dialogs.shown, QStringList{refusal(full)});
    EXPECT_TRUE(form->Modified);
    EXPECT_EQ(contentsOf(full), kFull);
    EXPECT_EQ(hvlCheck(full), "10000000\n");
    EXPECT_TRUE(form->isVisible());
}

TEST_F(EntryBound, SaveAsWritesNoFileAndKeepsTheName)
{
    const QString other = dir.filePath(QStringLiteral("other.hvl"));
    dialogs.saveFiles.push_back(other);
    form->SaveAs1->trigger();
    EXPECT_EQ(dialogs.shown, (QStringList{"save", refusal(other)}));
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_EQ(form->CurFileName(), full);
    EXPECT_EQ(form->windowTitle(), "Havenlist - full.hvl");
    EXPECT_TRUE(form->Modified);
}

} // namespace
