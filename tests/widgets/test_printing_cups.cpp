// Printing through a real CUPS queue of a private cupsd (support/PrivateCups.h), whose queues
// stay disabled, so every job waits in the spool as the PDF the program sent.
#include "collection/Errors.h"
#include "collection/MemoryGrid.h"
#include "support/PrivateCups.h"
#include "support/ScriptedDialogs.h"
#include "widgets/ListingPrinter.h"
#include "widgets/PrintSystem.h"
#include "widgets/support/PdfText.h"
#include "widgets/support/ThrownText.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QPrinter>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace havenlist;
using havenlist::test::PrivateCups;
using havenlist::test::ScriptedDialogs;

using havenlist::test::thrownText;

namespace {

const QString kQueue = QStringLiteral("HavenTest");
const QString kRawQueue = QStringLiteral("HavenRaw");
const QString kPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd");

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
        if (!QFile::exists(kPpd)) {
            failure_ = QStringLiteral("the cups-pdf driver is not installed");
            return;
        }
        failure_ = server_->start();
        if (!failure_.isEmpty())
            return;
        qputenv("CUPS_SERVER", server_->socket().toLocal8Bit());
        const QString device = QStringLiteral("file:///dev/null");
        if (!server_->run(QStringLiteral("lpadmin"), {"-p", kQueue, "-v", device, "-P", kPpd}) ||
            !server_->run(QStringLiteral("lpadmin"),
                          {"-p", kRawQueue, "-v", device, "-m", "raw"}) ||
            !server_->run(QStringLiteral("cupsaccept"), {kQueue, kRawQueue}))
            failure_ =
                QStringLiteral("the test queues could not be set up: ") + server_->lastFailure();
    }
    static void TearDownTestSuite() { server_.reset(); }

    // Without its server a test here proves nothing: it fails.
    void SetUp() override
    {
        ASSERT_TRUE(failure_.isEmpty()) << "no private CUPS server: " << failure_.toStdString();
    }

    static bool makeDefault(const QString& queue)
    {
        return server_->run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), queue});
    }

    static inline std::unique_ptr<PrivateCups> server_;
    static inline QString failure_;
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
