#pragma once

class QPrinter;

namespace havenlist {

// What the print command asks of the system's printers. The program uses this one; a test puts
// a stand-in in its place to play a system without printers or a printer without settings.
class PrintSystem {
public:
    virtual ~PrintSystem() = default;

    // A printer is installed and one of them is the system's default.
    virtual bool hasDefaultPrinter() const;
    // The chosen printer offers printer settings: it is Qt's own PDF output, or a printer the
    // system knows that lists at least one page size (a raw queue without a driver lists none).
    // A printer the system no longer knows is left to the job's start, which finds it not valid.
    virtual bool offersSettings(const QPrinter& printer) const;
};

} // namespace havenlist
