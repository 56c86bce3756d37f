#pragma once

struct stat;

namespace havenlist {

// Gives `replacement`, a file the saving user has just created with mode 0600 to take the place
// of `original`, what protects and describes the original, in an order that never lets anyone
// in whom the original keeps out: the owner and group (as far as the saving user may set them),
// the POSIX access ACL, the permission bits with the set-id and sticky bits, and the extended
// attributes of the user.* namespace; those of the security.* namespace where the saving user
// may set them. Meant to run before any data is written, so that whoever opens the new file
// early meets the old file's rules. Throws IoError, with the file left to the caller to remove,
// when the ACL, the permission bits or a user.* attribute cannot be carried over.
void carryProtection(int original, const struct stat& originalStatus, int replacement);

} // namespace havenlist
