// Printing through a real CUPS queue: a private cupsd with its own configuration, spool and
// socket in a temporary folder. Its queues stay disabled, so every job waits in the spool as
// the PDF the program sent.
#include "collection/Errors.h"
#include "collection/MemoryGrid.h"
#include "support/ScriptedDialogs.h"
#include "widgets/support/ThrownText.h"
#include "widgets/ListingPrinter.h"
#include "widgets/PrintSystem.h"
#include "widgets/support/PdfText.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace havenlist;
using havenlist::test::ScriptedDialogs;

using havenlist::test::thrownText;

namespace {

const QString kQueue = QStringLiteral("HavenTest");
const QString kRawQueue = QStringLiteral("HavenRaw");
const QString kPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd");

class PrivateCups {
public:
    ~PrivateCups()
    {
        if (daemon_.state() == QProcess::NotRunning)
            return;
        daemon_.terminate();
        if (!daemon_.waitForFinished(10000)) {
            daemon_.kill();
            daemon_.waitForFinished(5000);
        }
    }

    // Empty when the server runs; otherwise why it does not.
    QString start()
    {
        const QStringList sbin{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};
        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), sbin);
        if (cupsd.isEmpty())
            return QStringLiteral("cupsd is not installed");
        if (!QFile::exists(kPpd))
            return QStringLiteral("the cups-pdf driver is not installed");
        if (!root_.isValid())
            return QStringLiteral("no temporary folder");
        // cupsd refuses a server root that others cannot read.
        QFile::setPermissions(root_.path(), QFile::ReadOwner | QFile::WriteOwner
                                                | QFile::ExeOwner | QFile::ReadOther
                                                | QFile::ExeOther | QFile::ReadGroup
                                                | QFile::ExeGroup);
        for (const char* sub : {"spool", "tmp", "cache", "state", "log"})
            QDir(root_.path()).mkdir(QLatin1String(sub));
        write("cupsd.conf", QStringLiteral("Listen %1\nLogLevel warn\nBrowsing No\n"
                                           "WebInterface No\nPreserveJobFiles Yes\nDirtyCleanInterval 0\n"
                                           "DefaultAuthType None\n"
                                           "<Policy default>\n<Limit All>\nOrder deny,allow\n"
                                           "</Limit>\n</Policy>\n"
                                           "<Location />\nOrder deny,allow\n</Location>\n")
                                .arg(socket()));
        write("cups-files.conf",
              QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/tmp\n"
                             "CacheDir %1/cache\nStateDir %1/state\nErrorLog %1/log/error_log\n"
                             "AccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                             "Printcap %1/printcap\nFileDevice Yes\n")
                  .arg(root_.path()));
        daemon_.setProcessChannelMode(QProcess::MergedChannels);
        daemon_.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), path("cupsd.conf"),
                              QStringLiteral("-s"), path("cups-files.conf")});
        if (!daemon_.waitForStarted(10000))
            return QStringLiteral("cupsd did not start");
        const QDeadlineTimer deadline(60000);
        while (!run(QStringLiteral("lpstat"), {QStringLiteral("-r")})) {
            if (daemon_.state() == QProcess::NotRunning || deadline.hasExpired())
                return QStringLiteral("cupsd did not come up: ")
                       + QString::fromLocal8Bit(daemon_.readAll());
            QThread::msleep(100);
        }
        return {};
    }

    QString socket() const { return path("cups.sock"); }
    QString path(const char* name) const { return root_.filePath(QLatin1String(name)); }

    // Runs one of the CUPS tools against this server; true when it succeeded in time.
    bool run(const QString& tool, const QStringList& arguments) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CUPS_SERVER"), socket());
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(tool, arguments);
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished(5000);
            lastFailure_ = tool + QStringLiteral(": no answer in time");
            return false;
        }
        if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            return true;
        lastFailure_ = tool + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll());
        return false;
    }

    // What the last failed run() said, for the reason a test gives.
    QString lastFailure() const { return lastFailure_; }

    QStringList jobFiles(const char* pattern) const
    {
        return QDir(path("spool")).entryList({QLatin1String(pattern)}, QDir::Files, QDir::Name);
    }

private:
    void write(const char* name, const QString& text) const
    {
        QFile file(path(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(text.toUtf8());
    }

    QTemporaryDir root_;
    QProcess daemon_;
    mutable QString lastFailure_;
};

// The "copies" attribute of a spooled job's control file: an IPP integer (tag 0x21, name,
// 4-byte value). nullopt when the job does not name it, which means one copy.
std::optional<int> copiesAsked(const QString& controlFile)
{
    // cupsd writes the control file a moment after it took the job.
    const QDeadlineTimer deadline(10000);
    while (!QFile::exists(controlFile) && !deadline.hasExpired())
        QThread::msleep(50);
    QFile file(controlFile);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = file.readAll();
    const QByteArray key = QByteArray("\x21\x00\x06", 3) + "copies" + QByteArray("\x00\x04", 2);
    const qsizetype at = data.indexOf(key);
    if (at < 0 || at + key.size() + 4 > data.size())
        return std::nullopt;
    const auto* value = reinterpret_cast<const unsigned char*>(data.constData() + at + key.size());
    return (value[0] << 24) | (value[1] << 16) | (value[2] << 8) | value[3];
}

class CupsPrinting : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The print system is reached for the first time after this, so Qt talks to our
        // server only.
        qputenv("CUPS_SERVER", QByteArray());
        qunsetenv("PRINTER");
        qunsetenv("LPDEST");
        server_ = std::make_unique<PrivateCups>();
        skipReason_ = server_->start();
        if (!skipReason_.isEmpty())
            return;
        qputenv("CUPS_SERVER", server_->socket().toLocal8Bit());
        const QString device = QStringLiteral("file:///dev/null");
        if (!server_->run(QStringLiteral("lpadmin"),
                          {"-p", kQueue, "-v", device, "-P", kPpd})
            || !server_->run(QStringLiteral("lpadmin"), {"-p", kRawQueue, "-v", device, "-m", "raw"})
            || !server_->run(QStringLiteral("cupsaccept"), {kQueue, kRawQueue}))
            skipReason_ = QStringLiteral("the test queues could not be set up: ")
                          + server_->lastFailure();
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override
    {
        if (!skipReason_.isEmpty())
            GTEST_SKIP() << "no private CUPS server: " << skipReason_.toStdString();
    }

    static bool makeDefault(const QString& queue)
    {
        return server_->run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), queue});
    }

    static inline std::unique_ptr<PrivateCups> server_;
    static inline QString skipReason_;
    ScriptedDialogs dialogs_;
};

TEST_F(CupsPrinting, DefaultPrinterComesFromTheSystem)
{
    const QString queue = QStringLiteral("HavenDefault");
    ASSERT_TRUE(server_->run(QStringLiteral("lpadmin"),
                             {"-p", queue, "-v", "file:///dev/null", "-P", kPpd}));
    // With the only default printer gone, none is left.
    ASSERT_TRUE(makeDefault(queue));
    ASSERT_TRUE(server_->run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue}));
    EXPECT_FALSE(PrintSystem().hasDefaultPrinter());
    ListingPrinter printer;
    MemoryGrid grid;
    EXPECT_EQ(thrownText([&] { printer.print(nullptr, grid, 1); }),
              QStringLiteral("There is no default printer currently selected"));
    EXPECT_TRUE(dialogs_.shown.isEmpty());

    ASSERT_TRUE(makeDefault(kQueue));
    EXPECT_TRUE(PrintSystem().hasDefaultPrinter());
}

TEST_F(CupsPrinting, QueueWithoutDriverOffersNoSettings)
{
    ASSERT_TRUE(makeDefault(kQueue));
    const qsizetype jobsBefore = server_->jobFiles("d*").size();
    ListingPrinter printer;
    MemoryGrid grid;
    dialogs_.prints.push_back([](QPrinter& p) {
        p.setPrinterName(kRawQueue);
        return true;
    });

    EXPECT_EQ(thrownText([&] { printer.print(nullptr, grid, 1); }),
              QStringLiteral("Operation not supported on selected printer"));
    EXPECT_EQ(server_->jobFiles("d*").size(), jobsBefore);
}

TEST_F(CupsPrinting, ListingReachesTheQueueAsOneJobOfOneCopy)
{
    ASSERT_TRUE(makeDefault(kQueue));
    const QStringList jobsBefore = server_->jobFiles("d*");
    MemoryGrid grid;
    grid.setRowCount(3);
    grid.setCell(kWebColumn, 1, "a.example");
    grid.setCell(kRemarkColumn, 1, "first");
    grid.setCell(kWebColumn, 2, "b.example");
    grid.setCell(kRemarkColumn, 2, "second");
    ListingPrinter printer;
    QString offered;
    dialogs_.prints.push_back([&](QPrinter& p) {
        offered = p.printerName();
        p.setCopyCount(2);
        return true;
    });

    printer.print(nullptr, grid, 2);

    EXPECT_EQ(offered, kQueue);
    QStringList jobs = server_->jobFiles("d*");
    for (const QString& before : jobsBefore)
        jobs.removeAll(before);
    ASSERT_EQ(jobs.size(), 1);
    const QString spooled = server_->path("spool") + QLatin1Char('/') + jobs.front();
    const auto pages = test::readPdf(spooled);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(test::pageTexts(pages[0]),
              QStringList({"Haven List v.1.0", "a.example // first", "b.example // second",
                           "a.example // first", "b.example // second"}));
    // Control file c00001 goes with data file d00001-001.
    const QString control = server_->path("spool") + QStringLiteral("/c") + jobs.front().mid(1, 5);
    EXPECT_EQ(copiesAsked(control).value_or(1), 1);
}

} // namespace
