#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>

namespace havenlist::cli {

// One line on a terminal that a long command rewrites in place: how many of how many are done,
// and how many a second. Redrawn at most ten times a second; cleared when the command ends.
class ProgressLine {
public:
    // Draws nothing unless `shown` (standard error is a terminal).
    ProgressLine(std::ostream& terminal, bool shown);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void update(std::size_t done, std::size_t total);
    void clear();

private:
    std::ostream& terminal_;
    bool shown_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point lastDrawn_;
};

} // namespace havenlist::cli
