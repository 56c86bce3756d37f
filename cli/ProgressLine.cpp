/*
 * Draws a progress count over itself on one terminal line, with drawn_ telling whether there is a
 * line to erase.
 */
#include "cli/ProgressLine.h"

#include "cli/NumberText.h"

#include <string>

namespace havenlist::cli {

ProgressLine::ProgressLine(std::ostream& terminal, bool shown)
    : terminal_(terminal), shown_(shown), started_(std::chrono::steady_clock::now())
{
}

ProgressLine::~ProgressLine()
{
    clear();
}

void ProgressLine::update(std::size_t done, std::size_t total)
{
    if (!shown_)
        return;
    const auto now = std::chrono::steady_clock::now();
    // The first call and the one that reaches the total are drawn whatever the time, so the last
    // count is not lost to the limit.
    if (drawn_ && done < total && now - lastDrawn_ < std::chrono::milliseconds(100))
        return;
    lastDrawn_ = now;
    drawn_ = true;
    const double seconds = std::chrono::duration<double>(now - started_).count();
    // An average since construction: 300 done after 2 seconds gives 150.
    const auto rate = static_cast<std::size_t>(seconds > 0 ? done / seconds : 0);
    // Carriage return, the line, then erase whatever a longer earlier line left behind.
    terminal_ << "\rChecked " << withThousands(done) << " / " << withThousands(total) << " ("
              << withThousands(rate) << "/s)\x1b[K" << std::flush;
}

void ProgressLine::clear()
{
    // After a clear by hand, the destructor's own call writes nothing.
    if (!drawn_)
        return;
    terminal_ << "\r\x1b[K" << std::flush;
    drawn_ = false;
}

} // namespace havenlist::cli
