#include "collection/FileProtection.h"

#include "collection/Errors.h"

#include <attr/error_context.h>
#include <attr/libattr.h>
#include <cerrno>
#include <cstring>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace havenlist {
namespace {

// The old file's owner and group go to the new one when the saving user may set them (root may,
// and an owner may give a file to a group of theirs); otherwise the save keeps the saving user's,
// as any new file does. The new file is still 0600, so neither step lets a group in.
void keepOwner(int fd, const struct stat& old)
{
    if (old.st_uid == ::geteuid() && old.st_gid == ::getegid())
        return;
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
}

// The access ACL sets the owner, group-class and other permission bits in one step, so it comes
// before the mode: the mode's group bits are the ACL's mask, and set first they would open the
// file to the owning group for a moment even when the ACL gives that group nothing. Setting the
// old file's ACL also replaces whatever the folder's default ACL gave the new file. A file
// system without ACLs has the permission bits alone.
void keepAccessAcl(int from, int to)
{
    acl_t acl = ::acl_get_fd(from);
    if (!acl) {
        if (errno == ENOTSUP || errno == ENOSYS)
            return;
        throw IoError::fromErrno(errno);
    }
    const int rc = ::acl_set_fd(to, acl);
    const int err = errno;
    ::acl_free(acl);
    if (rc != 0)
        throw IoError::fromErrno(err);
}

// libattr names the cause of a failure only to this callback; the first one is kept.
struct FirstFailure : error_context {
    int err = 0;
};

void noteFailure(error_context* context, const char*, ...)
{
    auto* failure = static_cast<FirstFailure*>(context);
    if (failure->err == 0)
        failure->err = errno;
}

int isUserAttribute(const char* name, error_context*)
{
    return std::strncmp(name, "user.", 5) == 0;
}

int isSecurityAttribute(const char* name, error_context*)
{
    return std::strncmp(name, "security.", 9) == 0;
}

// The attributes `which` picks; the system's code of the first failure, 0 when all were copied.
int copyAttributes(int from, int to, int (*which)(const char*, error_context*))
{
    FirstFailure failure{{noteFailure, nullptr, nullptr}};
    if (::attr_copy_fd("", from, "", to, which, &failure) == 0)
        return 0;
    return failure.err != 0 ? failure.err : EIO;
}

} // namespace

void carryProtection(int original, const struct stat& originalStatus, int replacement)
{
    keepOwner(replacement, originalStatus);
    keepAccessAcl(original, replacement);
    // The same permission bits again, with the set-id bits that the change of owner cleared.
    if (::fchmod(replacement, originalStatus.st_mode & 07777) != 0)
        throw IoError::fromErrno(errno);
    // What users and their programs note on a file (its origin, tags, checksums) is theirs: a
    // save that cannot keep it fails rather than drop it unseen.
    if (const int err = copyAttributes(original, replacement, isUserAttribute))
        throw IoError::fromErrno(err);
    // A security label or capability needs a privilege the saving user may not have; the new
    // file then keeps what the system gave it.
    (void)copyAttributes(original, replacement, isSecurityAttribute);
}

} // namespace havenlist
