#include "widgets/ListingPrinter.h"

#include "collection/Errors.h"
#include "collection/Listing.h"
#include "widgets/Dialogs.h"
#include "widgets/PrintSystem.h"
#include "widgets/PrinterTextDevice.h"

#include <QCoreApplication>
#include <QPrinter>

namespace havenlist {

namespace {

// Cells print as the grid shows them.
QString printedText(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Marks the job as ours while it lasts, and gives the printer back the copies the user chose
// (the job itself asks the printer for one).
class JobScope {
public:
    JobScope(bool& printing, QPrinter& printer)
        : printing_(printing), printer_(printer), copies_(printer.copyCount())
    {
        printing_ = true;
    }
    ~JobScope()
    {
        printer_.setCopyCount(copies_);
        printing_ = false;
    }
    JobScope(const JobScope&) = delete;
    JobScope& operator=(const JobScope&) = delete;

private:
    bool& printing_;
    QPrinter& printer_;
    int copies_;
};

} // namespace

ListingPrinter::ListingPrinter() : ListingPrinter(std::make_unique<PrintSystem>()) {}

ListingPrinter::ListingPrinter(std::unique_ptr<PrintSystem> system) : system_(std::move(system)) {}

ListingPrinter::~ListingPrinter() = default;

void ListingPrinter::print(QWidget* parent, const Grid& grid, int webCount)
{
    print(parent, grid, [webCount] { return webCount; });
}

void ListingPrinter::print(QWidget* parent, const Grid& grid, const std::function<int()>& webCount)
{
    if (!system_->hasDefaultPrinter())
        throw Error(ErrorCode::NoDefaultPrinter);
    if (printing_) {
        // The running job keeps its printer untouched; this dialog works on a scratch one.
        QPrinter scratch(QPrinter::HighResolution);
        if (Dialogs::current().print(parent, scratch))
            throw Error(ErrorCode::PrintingInProgress);
        return;
    }
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!Dialogs::current().print(parent, *printer_))
        return;
    if (!system_->offersSettings(*printer_))
        throw Error(ErrorCode::PrinterOperationNotSupported);
    const int copies = printer_->copyCount();
    const JobScope job(printing_, *printer_);
    printer_->setCopyCount(1);
    if (!printer_->isValid())
        throw Error(ErrorCode::PrinterNotValid);
    // Waiting user actions are handled while pages go out; a second print command among them
    // meets the job in progress.
    const auto betweenPages = [] { QCoreApplication::processEvents(); };
    if (!printListing(*printer_, grid, webCount, copies, betweenPages))
        throw Error(ErrorCode::PrinterNotValid);
}

bool printListing(QPagedPaintDevice& device, const Grid& grid, const std::function<int()>& webCount,
                  int copies, const std::function<void()>& betweenPages)
{
    PrinterTextDevice text(device);
    text.setBetweenPages(betweenPages);
    if (!text.open())
        return false;
    writeListing(grid, webCount, copies, [&text](std::string_view line) {
        text.write(printedText(line));
        text.endLine();
    });
    text.close();
    return true;
}

} // namespace havenlist
