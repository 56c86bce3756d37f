/*
 * Prints small listings to PDF files in a temporary folder, then reads the text and line positions
 * back and compares them with worked-out values. The listing tests go through ListingPrinter: a
 * fake print system answers the printer questions, and callbacks queued in ScriptedDialogs play
 * the user in the print dialog, so they have to be queued before print is called. The job tests
 * also use zero-delay timers to run code in the middle of a print. The page layout and long line
 * tests leave out the dialog and write straight to PrinterTextDevice in the order open, write,
 * endLine, close, reading the PDF only after close.
 */
#include "collection/Errors.h"
#include "collection/MemoryGrid.h"
#include "support/ScriptedDialogs.h"
#include "widgets/ListingPrinter.h"
#include "widgets/PrintSystem.h"
#include "widgets/PrinterTextDevice.h"
#include "widgets/support/PdfText.h"
#include "widgets/support/ThrownText.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

using namespace havenlist;
using havenlist::test::PdfPage;
using havenlist::test::readPdf;
using havenlist::test::ScriptedDialogs;

using havenlist::test::thrownText;

namespace {

// The printer works in 1200 dots per inch and PDF positions are in points, 72 to the inch. One
// point is about 16.67 dots, so 200 dots make 12 points.
constexpr double kDotsPerPoint = 1200.0 / 72.0;

// A print system with a default printer whose chosen printer offers settings, unless told
// otherwise.
class FakePrintSystem final : public PrintSystem {
public:
    FakePrintSystem(bool hasDefault, bool offersSettings)
        : hasDefault_(hasDefault), offersSettings_(offersSettings)
    {
    }
    bool hasDefaultPrinter() const override { return hasDefault_; }
    // The printer argument is ignored, so the answer is the same whichever printer the dialog
    // callback sets up.
    bool offersSettings(const QPrinter&) const override { return offersSettings_; }

private:
    bool hasDefault_;
    bool offersSettings_;
};

// What the print dialog does when the user picks Qt's PDF output on a page of the given size
// with the given margins (inches).
void choosePdf(QPrinter& printer, const QString& path, QSizeF page = {8.5, 11},
               QMarginsF margins = {})
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // The page size goes in before the margins, because a page layout accepts margins only when
    // they fit the page it has at that moment.
    printer.setPageSize(QPageSize(page, QPageSize::Inch));
    printer.setPageMargins(margins, QPageLayout::Inch);
}

// Builds the answer of a user who confirms the dialog. Path and copies are captured by value
// because the callback runs later, inside print. Returning true confirms; a callback that returns
// false cancels.
std::function<bool(QPrinter&)> confirmPdf(const QString& path, int copies)
{
    return [path, copies](QPrinter& printer) {
        choosePdf(printer, path);
        printer.setCopyCount(copies);
        return true;
    };
}

// Row 0 is the title row and stays unset here, so entry i of the vector lands in row i + 1 and two
// entries need three rows.
MemoryGrid gridOf(const std::vector<std::pair<const char*, const char*>>& entries)
{
    MemoryGrid grid;
    grid.setRowCount(static_cast<int>(entries.size()) + 1);
    for (int row = 1; row <= static_cast<int>(entries.size()); ++row) {
        grid.setCell(kWebColumn, row, entries[row - 1].first);
        grid.setCell(kRemarkColumn, row, entries[row - 1].second);
    }
    return grid;
}

// The height of one printed line in points, for a device at 1200 dots per inch.
double lineHeightPoints()
{
    // A line takes the font's ascent and descent plus 2 dots. With an ascent of 150 and a descent
    // of 48 that is 200 dots, or 12 points.
    const QFontMetrics metrics(PrinterTextDevice::printFont(1200));
    return (metrics.ascent() + metrics.descent() + 2) / kDotsPerPoint;
}

// Each test gets a new fixture object, so dialog answers and output files do not carry over from
// one test to the next. The folder and its PDFs go away with dir_.
class Printing : public ::testing::Test {
protected:
    // This only builds a name and creates nothing, so a file found there later must have come from
    // a print job.
    QString path(const char* name) const { return dir_.filePath(QLatin1String(name)); }

    QTemporaryDir dir_;
    ScriptedDialogs dialogs_;
};

struct ListingCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> entries; // empty: a new collection
    int copies;
    // The text lines of the single page from top to bottom, without the blank ones.
    QStringList expected;
};

// GoogleTest finds this overload by argument type and uses it to show the case name in its
// messages.
void PrintTo(const ListingCase& c, std::ostream* out)
{
    *out << c.name;
}

class PrintedListing : public Printing, public ::testing::WithParamInterface<ListingCase> {};

TEST_P(PrintedListing, HoldsHeaderBlankLinesAndEntryLinesPerCopy)
{
    const ListingCase& c = GetParam();
    const MemoryGrid grid = c.entries.empty() ? MemoryGrid() : gridOf(c.entries);
    // A new collection still has one empty row below the title row, so the count is 1 and the
    // listing holds a bare "//" line.
    const int webCount = grid.rowCount() - 1;
    ListingPrinter printer(std::make_unique<FakePrintSystem>(true, true));
    dialogs_.prints.push_back(confirmPdf(path("job.pdf"), c.copies));

    printer.print(nullptr, grid, webCount);

    const std::vector<PdfPage> pages = readPdf(path("job.pdf"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(test::pageTexts(pages[0]), c.expected);
    // The two lines holding a blank push the first entry line three lines below the header.
    if (pages[0].lines.size() > 1) {
        // The tolerance of 0.1 point is about 1.7 dots: one dot of rounding passes, a missing or
        // extra blank line does not.
        EXPECT_NEAR(pages[0].lines[1].top - pages[0].lines[0].top, 3 * lineHeightPoints(), 0.1);
    }
    // The printing state has to end with the job, or the next print would be refused.
    EXPECT_FALSE(printer.isPrinting());
}

const QString kHeader = QStringLiteral("Haven List v.1.0");

// Copies repeat the entry lines inside one job under a single header: three copies of two entries
// give 1 + 3 * 2 = 7 lines. Zero or negative copies leave only the header. As read back, a line
// has no blanks at its start and none after a closing "//", which is why the expected texts lack
// them.
INSTANTIATE_TEST_SUITE_P(
    Copies, PrintedListing,
    ::testing::Values(
        ListingCase{"OneCopy",
                    {{"a.example", "first"}, {"b.example", "second"}},
                    1,
                    {kHeader, "a.example // first", "b.example // second"}},
        ListingCase{"ThreeCopiesInOneJob",
                    {{"a.example", "first"}, {"b.example", ""}},
                    3,
                    {kHeader, "a.example // first", "b.example //", "a.example // first",
                     "b.example //", "a.example // first", "b.example //"}},
        ListingCase{"NoCopies", {{"a.example", "first"}}, 0, {kHeader}},
        ListingCase{"NegativeCopies", {{"a.example", "first"}}, -2, {kHeader}},
        ListingCase{"NewCollection", {}, 1, {kHeader, "//"}},
        ListingCase{"LettersThatFontsJoin",
                    {{"first.example/office", "waffle flow ffi ffl ft"}},
                    1,
                    {kHeader, "first.example/office // waffle flow ffi ffl ft"}},
        ListingCase{"CellsUnchanged",
                    {{"  spaced.example", "caf\xc3\xa9 & <tag>"}},
                    1,
                    {kHeader, QStringLiteral("spaced.example // caf\u00e9 & <tag>")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Printing, DialogReopensOnTheSettingsLastConfirmedAndCancelPrintsNothing)
{
    const MemoryGrid grid = gridOf({{"a.example", "first"}});
    ListingPrinter printer(std::make_unique<FakePrintSystem>(true, true));
    dialogs_.prints.push_back(confirmPdf(path("first.pdf"), 3));
    printer.print(nullptr, grid, 1);

    // Stays empty unless the second dialog really opens, so the test can tell a dialog that never
    // came from one with wrong settings.
    std::optional<std::pair<QString, int>> reopened;
    // The settings are read before the callback changes anything. The new file name then gives a
    // job started in spite of the cancel a file of its own, which the last check would find.
    dialogs_.prints.push_back([&](QPrinter& p) {
        reopened = std::pair(p.outputFileName(), p.copyCount());
        p.setOutputFileName(path("second.pdf"));
        return false;
    });
    printer.print(nullptr, grid, 1);

    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->first, path("first.pdf"));
    EXPECT_EQ(reopened->second, 3);
    EXPECT_FALSE(QFile::exists(path("second.pdf")));
}

// One way for print to fail. The list of dialogs expected to be shown also decides whether the
// test queues an answer.
struct FailureCase {
    const char* name;
    bool hasDefault;
    bool offersSettings;
    const char* outputFolder; // where the dialog sends the PDF, under the test's folder
    QString expected;
    QStringList shown;
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

class PrintFailure : public Printing, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PrintFailure, ThrowsItsTextAndLeavesNoJob)
{
    const FailureCase& c = GetParam();
    const MemoryGrid grid = gridOf({{"a.example", "first"}});
    ListingPrinter printer(std::make_unique<FakePrintSystem>(c.hasDefault, c.offersSettings));
    // The folder "." is the test's own and exists. "missing-folder" is never created, so the PDF
    // in it cannot be opened for writing.
    const QString output = path(c.outputFolder) + QStringLiteral("/job.pdf");
    // Without a default printer the call has to fail before any dialog, so no answer is queued for
    // that case.
    if (!c.shown.isEmpty())
        dialogs_.prints.push_back(confirmPdf(output, 1));

    EXPECT_EQ(thrownText([&] { printer.print(nullptr, grid, 1); }), c.expected);

    EXPECT_EQ(dialogs_.shown, c.shown);
    EXPECT_FALSE(QFile::exists(output));
    // A failed print must also clear the printing state, otherwise one error would block later
    // jobs.
    EXPECT_FALSE(printer.isPrinting());
}

// The cases fail at different points: the first before the dialog, the other two after the user
// has confirmed it, as their expected dialog lists show.
INSTANTIATE_TEST_SUITE_P(
    Errors, PrintFailure,
    ::testing::Values(FailureCase{"NoDefaultPrinter",
                                  false,
                                  true,
                                  ".",
                                  "There is no default printer currently selected",
                                  {}},
                      FailureCase{"NoPrinterSettings",
                                  true,
                                  false,
                                  ".",
                                  "Operation not supported on selected printer",
                                  {"print"}},
                      FailureCase{"PrinterCannotBeOpened",
                                  true,
                                  true,
                                  "missing-folder",
                                  "Printer selected is not valid",
                                  {"print"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The tests run with CUPS pointed at a server that is not there (tests/CMakeLists.txt), so the
// machine's own printers never reach them; the system's print path then finds no printer.
TEST_F(Printing, WithoutAPrintServerThereIsNoDefaultPrinter)
{
    // An unset variable and an empty one both come back as an empty string, so the next check
    // covers both.
    const QString server = QString::fromLocal8Bit(qgetenv("CUPS_SERVER"));
    ASSERT_FALSE(server.isEmpty()) << "CUPS_SERVER is not set for this test";
    ASSERT_FALSE(QFile::exists(server)) << server.toStdString() << " exists";
    EXPECT_FALSE(PrintSystem().hasDefaultPrinter());

    // No fake is passed in here, so this print meets the same missing default printer as the
    // direct question above.
    ListingPrinter printer;
    const MemoryGrid grid = gridOf({{"a.example", "first"}});
    EXPECT_EQ(thrownText([&] { printer.print(nullptr, grid, 1); }),
              QStringLiteral("There is no default printer currently selected"));
    EXPECT_TRUE(dialogs_.shown.isEmpty());
    EXPECT_FALSE(printer.isPrinting());
}

TEST_F(Printing, SecondPrintDuringAJobMeetsPrintingInProgress)
{
    // Enough entries for several pages, so waiting events run between them.
    std::vector<std::pair<const char*, const char*>> entries(200, {"a.example", "first"});
    const MemoryGrid grid = gridOf(entries);
    ListingPrinter printer(std::make_unique<FakePrintSystem>(true, true));
    dialogs_.prints.push_back(confirmPdf(path("first.pdf"), 1));
    QString scratchOutput = QStringLiteral("untouched");
    // Answers are used in the order they were queued, so this one belongs to the print call made
    // from the timer.
    dialogs_.prints.push_back([&](QPrinter& p) {
        scratchOutput = p.outputFileName();
        p.setOutputFileName(path("second.pdf"));
        return true;
    });
    // Stays empty if the timer never fires, and the comparison with the expected text then fails
    // instead of passing unnoticed.
    std::optional<QString> nested;
    bool wasPrinting = false;
    // The timer cannot fire before events are processed, which first happens inside the outer
    // print. thrownText catches the exception within the callback, since exceptions must not
    // travel through Qt's event loop.
    QTimer::singleShot(0, [&] {
        wasPrinting = printer.isPrinting();
        nested = thrownText([&] { printer.print(nullptr, grid, 200); });
    });

    printer.print(nullptr, grid, 200);

    EXPECT_TRUE(wasPrinting);
    EXPECT_EQ(nested, QStringLiteral("Printing in progress"));
    // The nested dialog worked on a printer of its own and started nothing.
    EXPECT_NE(scratchOutput, path("first.pdf"));
    EXPECT_FALSE(QFile::exists(path("second.pdf")));
    // The 200 entries spread over several pages, so the count is summed page by page. A full 200
    // shows that the refused call did not disturb the running job.
    int printedEntries = 0;
    for (const PdfPage& page : readPdf(path("first.pdf")))
        printedEntries += static_cast<int>(test::pageTexts(page).count("a.example // first"));
    EXPECT_EQ(printedEntries, 200);
}

TEST_F(Printing, EachCopyReadsTheCountAfresh)
{
    // Enough entries for several pages; between the first two, Add Web runs.
    std::vector<std::pair<const char*, const char*>> entries(200, {"a.example", "first"});
    MemoryGrid grid = gridOf(entries);
    int webCount = 200;
    ListingPrinter printer(std::make_unique<FakePrintSystem>(true, true));
    dialogs_.prints.push_back(confirmPdf(path("live.pdf"), 2));
    // Runs once, while the first copy is being printed, and makes the count 201 and the rows 202
    // including the title row. The remark stays unset, so the new line reads "added.example //".
    QTimer::singleShot(0, [&] {
        ++webCount;
        grid.setRowCount(webCount + 1);
        grid.setCell(kWebColumn, webCount, "added.example");
    });

    // The count is passed as a callable so that print can ask for it again. A plain number would
    // stay at 200 for both copies.
    printer.print(nullptr, grid, [&] { return webCount; });

    QStringList printed;
    for (const PdfPage& page : readPdf(path("live.pdf")))
        printed << test::pageTexts(page);
    ASSERT_FALSE(printed.isEmpty());
    EXPECT_EQ(printed.count("a.example // first"), 400);
    // The first copy had begun with 200 entries; the second reads 201.
    EXPECT_EQ(printed.count("added.example //"), 1);
    // Index 0 is the header, 1 to 200 are the first copy and 201 to 400 the old entries of the
    // second, so the added one sits at 401 and ends a list of 402 lines.
    EXPECT_EQ(printed.indexOf("added.example //"), 1 + 200 + 200);
    EXPECT_EQ(printed.size(), 1 + 200 + 201);
}

// Page layout, straight on the text device.

struct PageCase {
    const char* name;
    QSizeF page;       // inches
    QMarginsF margins; // inches
    int fullPages;     // the job: this many full pages,
    int extraLines;    // and these lines after them
};

void PrintTo(const PageCase& c, std::ostream* out)
{
    *out << c.name;
}

class PageLayout : public ::testing::TestWithParam<PageCase> {};

TEST_P(PageLayout, BreaksPagesWhenTheNextLineWouldPassTheLimit)
{
    const PageCase& c = GetParam();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("layout.pdf"));
    // High resolution gives PDF output 1200 dots per inch, the figure that kDotsPerPoint relies
    // on.
    QPrinter printer(QPrinter::HighResolution);
    choosePdf(printer, file, c.page, c.margins);
    // The height of the printable area in dots, so it must be read after the page size and margins
    // are set. A 2 inch page without margins gives 2400.
    const int height = printer.height();

    PrinterTextDevice device(printer);
    ASSERT_TRUE(device.open());
    const int lineHeight = device.lineHeight();
    // Lines sit at 0, h, 2h, ... while the top stays within H - 2h: floor(H/h) - 1 per page,
    // but never fewer than one.
    const int perPage = std::max(1, height / lineHeight - 1);
    const int lines = c.fullPages * perPage + c.extraLines;
    for (int i = 1; i <= lines; ++i) {
        device.write(QStringLiteral("line%1").arg(i));
        device.endLine();
    }
    device.close();

    // Division rounded up: 27 lines at 11 per page give 37 / 11 = 3 pages, while 22 lines give
    // exactly 2.
    const int pageCount = (lines + perPage - 1) / perPage;
    const std::vector<PdfPage> pages = readPdf(file);
    ASSERT_EQ(static_cast<int>(pages.size()), pageCount);
    int next = 1;
    for (const PdfPage& page : pages) {
        // Full pages hold perPage lines and the last one holds what is left. The variable next is
        // the number of the first line on the current page.
        const int expected = std::min(perPage, lines - next + 1);
        ASSERT_EQ(static_cast<int>(page.lines.size()), expected);
        for (int k = 0; k < expected; ++k) {
            const test::PdfLine& line = page.lines[k];
            EXPECT_EQ(line.text, QStringLiteral("line%1").arg(next + k));
            EXPECT_NEAR(line.left, c.margins.left() * 72, 1.0);
            // Measured from the first line of the same page, so the top margin and the position of
            // the text within its line cancel out.
            EXPECT_NEAR(line.top - page.lines[0].top, k * lineHeight / kDotsPerPoint, 0.1);
        }
        EXPECT_NEAR(page.lines[0].top, c.margins.top() * 72, 1.0);
        next += expected;
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, PageLayout,
                         ::testing::Values(
                             // Exactly full pages: no blank page follows.
                             PageCase{"FullPages", {4, 2}, {}, 2, 0},
                             PageCase{
                                 "MarginsAndAPartPage", {4, 3.5}, {0.5, 0.25, 0.5, 0.25}, 2, 5},
                             PageCase{"LowerThanThreeLines", {4, 0.3}, {}, 3, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LongLine, BreaksAfterTheLastCharacterThatFits)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("long.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    // The margins leave 1.5 - 2 * 0.25 = 1 inch, or 1200 dots, for text.
    choosePdf(printer, file, {1.5, 4}, {0.25, 0.25, 0.25, 0.25});
    QString text;
    // Builds runs such as 0, 11, 222, 3333, 4, 55. There is no space to break at, and the uneven
    // runs make a lost or doubled character visible when the pieces are joined.
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("%1").arg(i % 10).repeated(1 + i % 4);
    text += QStringLiteral("wWiI.");

    PrinterTextDevice device(printer);
    ASSERT_TRUE(device.open());
    device.write(text);
    device.endLine();
    device.write(QStringLiteral("after"));
    device.endLine();
    device.close();

    const std::vector<PdfPage> pages = readPdf(file);
    ASSERT_EQ(pages.size(), 1u);
    const auto& lines = pages[0].lines;
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.back().text, QStringLiteral("after"));
    // Metrics taken for the printer measure in its dots, so the widths can be compared with
    // printer.width().
    const QFontMetricsF metrics(PrinterTextDevice::printFont(1200), &printer);
    QString joined;
    // The last line is "after", so the loop stops before it and visits only the pieces of the long
    // text.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const QString piece = lines[i].text;
        EXPECT_NEAR(lines[i].left, 0.25 * 72, 1.0) << i;
        EXPECT_LE(metrics.horizontalAdvance(piece), printer.width()) << i;
        joined += piece;
        if (i + 2 < lines.size()) {
            // The joined length is the index of the first character not yet printed. Adding that
            // character must overflow the width, or the line was broken too early. The final piece
            // has no such character and is left out.
            const QChar nextChar = text.at(joined.size());
            EXPECT_GT(metrics.horizontalAdvance(piece + nextChar), printer.width()) << i;
        }
    }
    EXPECT_EQ(joined, text);
}

} // namespace
