#pragma once

#include <string>

namespace havenlist {

// The files a save writes beside its target before they take the target's place: named
// ".<target's name>.havenlist-save.<12 random lower-case letters or digits>" in the target's
// folder, and held under an exclusive lock by the save writing them for as long as they have
// that name.

std::string temporaryNameFor(const std::string& target);

// Removes the temporaries of `target` that no save holds any more: those of a save that was
// killed, or of one that could not remove its own (a folder that became read-only). A file whose
// name is not exactly of the form above is never touched, whatever it looks like. Whatever
// cannot be removed stays for a later save; this never fails.
void removeStaleTemporaries(const std::string& target) noexcept;

// For a program that an interrupt may end in the middle of a save (hvl on Ctrl+C, SIGTERM or
// SIGHUP): the temporary being written is removed before the program ends, as a failed save
// removes its own, and the program then ends as the signal would have ended it. Installs the
// handlers once; a program that does not call it keeps its own handling.
void removeTemporaryOnInterrupt();

// What a save tells the handler above: the temporary it writes now (null: none any more). One
// at a time is known, the newest.
void noteTemporaryBeingWritten(const char* path) noexcept;

} // namespace havenlist
