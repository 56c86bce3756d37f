// The window's commands and `hvl` on the same collection files give the same results.
#include "app/support/MainWindowFixture.h"
#include "support/PrivateCups.h"
#include "widgets/support/PdfText.h"

#include "collection/CollectionReader.h"
#include "widgets/Panel.h"
#include "widgets/StringGrid.h"

#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

using namespace havenlist;
using havenlist::test::Entries;
using havenlist::test::entriesOf;
using havenlist::test::MainWindowFixture;
using havenlist::test::PrivateCups;

namespace {

// The command-line tool's fixtures, shared by both.
const QString kFixtures =
    QDir::cleanPath(QStringLiteral(HAVENLIST_TEST_DATA "/../../cli/data")) + '/';

// The two streams are kept apart because a failed find is compared by its error text and a
// successful one by its output.
struct HvlRun {
    int status;
    QString out;
    QString err;
};

// Blocks until the tool ends, for at most 30 seconds. A timeout fails the test but does not stop
// it, so the caller still gets a result to compare.
HvlRun hvl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(HAVENLIST_BIN_DIR "/hvl"), arguments);
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The file is a name under kFixtures; the two texts are searched for in the address and remark
// columns, and either may be found or not, since only agreement is checked.
struct Case {
    const char* file;
    const char* findInWeb;
    const char* findInRemark;
};

// The lines a text shows, as they come back out of a PDF: blank lines and trailing blanks leave
// no text on a page (tests/widgets/test_printing.cpp checks where the lines go).
QStringList visibleLines(const QString& text)
{
    // For example "a \n\nb\n" splits into "a ", "", "b" and "", and gives the two lines "a" and
    // "b".
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    return lines;
}

class WindowAndHvl : public MainWindowFixture, public ::testing::WithParamInterface<Case> {
protected:
    // The window's Print needs a system with a default printer: a private CUPS server's queue,
    // set up before anything in this run reaches the print system.
    static void SetUpTestSuite()
    {
        // CUPS clients prefer a destination named in these variables to the server's default, so a
        // value from the user's environment would override the queue made below.
        qunsetenv("PRINTER");
        qunsetenv("LPDEST");
        cups_ = std::make_unique<PrivateCups>();
        // An empty string means success. A failure is kept in the static member so that SetUp can
        // fail each test with the reason.
        failure_ = cups_->start();
        if (!failure_.isEmpty())
            return;
        // Points the CUPS client library of this process at the private server's socket, which is
        // why the server is started first.
        qputenv("CUPS_SERVER", cups_->socket().toLocal8Bit());
        // A raw queue that discards its jobs is enough, as the tests print to PDF. The queue must
        // exist before the second command can make it the default.
        if (!cups_->run(QStringLiteral("lpadmin"),
                        {"-p", "HavenDefault", "-v", "file:///dev/null", "-m", "raw"}) ||
            !cups_->run(QStringLiteral("lpadmin"), {"-d", "HavenDefault"}))
            failure_ = QStringLiteral("no default queue: ") + cups_->lastFailure();
    }
    static void TearDownTestSuite() { cups_.reset(); }

    void SetUp() override
    {
        // Checked before the base SetUp, so that without a print server the test ends before the
        // fixture is set up.
        ASSERT_TRUE(failure_.isEmpty()) << "no private CUPS server: " << failure_.toStdString();
        MainWindowFixture::SetUp();
    }

    void open(const QString& file)
    {
        dialogs.openFiles.push_back(file);
        form->Open1Click();
        ASSERT_EQ(form->CurFileName(), file);
    }
    // The window's Find: the row found, or the message shown.
    QString findInWindow(int column, const QString& text)
    {
        // Both forms of the result end in a newline so that they compare equal to what hvl prints:
        // the row number on its output, or the not-found message on its error stream.
        dialogs.inputs.push_back(text);
        const int before = dialogs.shown.size();
        grid().setCurrentCell(0, grid().rowCount() - 1);
        column == kWebColumn ? form->Adress1Click() : form->Remark1Click();
        // The prompt itself adds one entry to dialogs.shown; a second one can only be the message,
        // whose "message: " prefix is the fixture's and not part of the text.
        if (dialogs.shown.size() > before + 1)
            return dialogs.shown.last().mid(QStringLiteral("message: ").size()) + "\n";
        return QString::number(grid().currentRow()) + "\n";
    }
    // The window's Print with the given copies, sent to a PDF file as the print dialog offers;
    // the lines on its one page.
    QStringList printFromWindow(int copies)
    {
        const QString pdf = dir_.filePath(QStringLiteral("printed.pdf"));
        // Removes the result of an earlier call in the same test, so that a print that wrote
        // nothing cannot pass on old pages.
        QFile::remove(pdf);
        // Plays the user in the print dialog and returns true to accept. It captures locals by
        // reference, so it has to run before this function returns, as it does within Print1Click.
        dialogs.prints.push_back([&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setCopyCount(copies);
            return true;
        });
        const int shownBefore = dialogs.shown.size();
        form->Print1Click();
        // Only the print dialog may appear; an error message would make the list longer.
        EXPECT_EQ(dialogs.shown.mid(shownBefore), QStringList{"print"});
        const auto pages = test::readPdf(pdf);
        EXPECT_EQ(pages.size(), 1u);
        return pages.empty() ? QStringList() : test::pageTexts(pages.front());
    }

    QTemporaryDir dir_;
    static inline std::unique_ptr<PrivateCups> cups_;
    static inline QString failure_;
};

TEST_P(WindowAndHvl, CheckListFindAndSortAgree)
{
    const QString file = kFixtures + GetParam().file;
    open(file);

    const HvlRun check = hvl({"check", file});
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out, countText() + "\n");

    const HvlRun list = hvl({"list", "--copies", "2", file});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(printFromWindow(2), visibleLines(list.out));

    const struct {
        int column;
        const char* in;
        const char* text;
    } finds[] = {{kWebColumn, "web", GetParam().findInWeb},
                 {kRemarkColumn, "remark", GetParam().findInRemark}};
    for (const auto& find : finds) {
        const QString text = QString::fromUtf8(find.text);
        const HvlRun run = hvl({"find", "--in", find.in, text, file});
        // The exit status chooses the stream: 0 means the row is on the output, anything else that
        // the message is on the error stream.
        EXPECT_EQ(run.status == 0 ? run.out : run.err, findInWindow(find.column, text))
            << find.in << " " << find.text;
    }

    QTemporaryDir dir;
    for (const char* by : {"web", "remark"}) {
        const QString sorted = dir.filePath(QStringLiteral("sorted-%1.hvl").arg(by));
        EXPECT_EQ(hvl({"sort", "--by", by, file, "-o", sorted}).status, 0);
        // Opened afresh for each key, so the window's second sort starts from the file's order as
        // hvl's does, not from the result of the first.
        open(file);
        QString(by) == "web" ? form->Web1Click() : form->Remark2Click();
        EXPECT_EQ(entriesOf(sorted), entries()) << by;
        // Clears the mark the sort left, so that the next round's open starts with no unsaved
        // changes.
        form->Modified = false;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WindowAndHvl,
                         ::testing::Values(Case{"sample.hvl", "example", "news"},
                                           Case{"unsorted.hvl", "aa", "Zeta"},
                                           Case{"lone_cr.hvl", ".com", "end"},
                                           Case{"negative_count.hvl", "x", "y"}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // extension is cut: "lone_cr.hvl" becomes "lone_cr".
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

} // namespace
