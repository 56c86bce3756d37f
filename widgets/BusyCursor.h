#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace havenlist {

// Shows the busy cursor over the whole program while a command that may take a while runs,
// and puts the previous cursor back however the command ends, an error included.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace havenlist
