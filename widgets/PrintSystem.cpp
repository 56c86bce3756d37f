/*
 * Answers from Qt's QPrinterInfo, with no state kept between calls.
 */
#include "widgets/PrintSystem.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace havenlist {

bool PrintSystem::hasDefaultPrinter() const
{
    return !QPrinterInfo::defaultPrinter().isNull();
}

bool PrintSystem::offersSettings(const QPrinter& printer) const
{
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return true;
    const QPrinterInfo info(printer);
    // Without the null test, an unknown printer, which lists no page sizes either, would give
    // false.
    return info.isNull() || !info.supportedPageSizes().isEmpty();
}

} // namespace havenlist
