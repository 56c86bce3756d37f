#pragma once

#include "collection/FileLock.h"

#include <ostream>
#include <string>

namespace havenlist::cli {

// hvl's commands. Each works on collection files exactly as the program's own commands do,
// writes its results to `out`, and throws Error (IoError for a file failure) when it cannot go on.
// A collection file that another program holds locked is waited for as long as `wait` allows; a
// command that reads, changes and saves a file holds it locked throughout (updateCollection).

// Prints the number of entries.
void checkCommand(const std::string& file, const LockWait& wait, std::ostream& out);
// Prints the printed listing's lines, each ended by a line feed. On a terminal each line is
// shown as escapedField() shows a cell, so no cell can drive the terminal or seem to be more
// lines than it is; elsewhere (a pipe, a file) the lines are the listing's bytes.
void listCommand(const std::string& file, const LockWait& wait, int copies, bool terminal,
                 std::ostream& out);
// Sorts by the column and saves to `output` (the file itself when empty).
void sortCommand(const std::string& file, const LockWait& wait, int column,
                 const std::string& output);
// Prints the number of the first entry whose cell in the column holds the text.
void findCommand(const std::string& file, const LockWait& wait, int column, const std::string& text,
                 std::ostream& out);
// Opens and saves under another name.
void copyCommand(const std::string& file, const LockWait& wait, const std::string& output);
// Appends an entry (or fills the one empty entry of a new collection) and saves; a missing file
// starts as a new collection. CR and SUB in the texts become blanks.
void addCommand(const std::string& file, const LockWait& wait, const std::string& web,
                const std::string& remark);
// Prints each web address held by more than one entry, a tab, and the numbers of those entries.
void duplicatesCommand(const std::string& file, const LockWait& wait, std::ostream& out);

} // namespace havenlist::cli
