#pragma once

namespace havenlist::cli {

// hvl's exit statuses.
inline constexpr int kSuccess = 0;
inline constexpr int kRefused = 1;
inline constexpr int kIoFailure = 2;

// Parses the command line, runs the command, and reports on standard error: the program's own
// message texts, and an I/O error's text as the program's error box shows it.
int runHvl(int argc, char** argv);

} // namespace havenlist::cli
