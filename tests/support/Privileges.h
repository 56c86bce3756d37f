#pragma once

#include <functional>
#include <string>
#include <vector>

namespace havenlist::test {

// How a test gets what only root may do, the same way as root and as a user with sudo. A test
// that cannot get it fails; it never skips.

// Runs `body` in a child process with a mount namespace of its own, where it may mount tmpfs and
// bind mounts that no other process sees and that end with the child, so no mount outlives the
// test. Root gets the namespace directly. Another user gets it inside a user namespace in which
// it is root and the files it makes are still the user's (the kernel's unprivileged user
// namespaces, which Debian enables); where the kernel refuses those, the whole test runs again
// as root through sudo. Keep the test's checks inside `body`: its failures are the test's.
void inPrivateMounts(const std::function<void()>& body);

} // namespace havenlist::test
