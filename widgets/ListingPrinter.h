#pragma once

#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace havenlist {

class Grid;
class PrintSystem;

// The print command: the print dialog, then the listing of the collection as one job. It keeps
// its printer for the whole run, so the dialog opens on the printer and settings confirmed last
// (at first the system's default printer). Failures are thrown as havenlist::Error with the
// print system's texts; no job is left open.
class ListingPrinter {
public:
    // Works with the system's own printers.
    ListingPrinter();
    explicit ListingPrinter(std::unique_ptr<PrintSystem> system);
    ~ListingPrinter();
    ListingPrinter(const ListingPrinter&) = delete;
    ListingPrinter& operator=(const ListingPrinter&) = delete;

    // The count of entry rows is read at the start of each copy: while pages go out, other
    // commands run and may change it.
    void print(QWidget* parent, const Grid& grid, const std::function<int()>& webCount);
    void print(QWidget* parent, const Grid& grid, int webCount);
    // A job of ours has started and not yet ended.
    bool isPrinting() const { return printing_; }

private:
    std::unique_ptr<PrintSystem> system_;
    std::unique_ptr<QPrinter> printer_;
    bool printing_ = false;
};

// The job itself: the listing with `copies` rounds of entry lines, laid out by the printer text
// device on `device`. `betweenPages` runs between pages. False when the device cannot be
// opened for output; then no job was started.
bool printListing(QPagedPaintDevice& device, const Grid& grid, const std::function<int()>& webCount,
                  int copies, const std::function<void()>& betweenPages = {});

} // namespace havenlist
