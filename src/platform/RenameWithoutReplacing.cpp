#include "platform/RenameWithoutReplacing.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<bool> renameFlagsRefused = false;

// 0, or the errno of renameat2 with the flags.
int renameWithFlags(int fromFd, const char *from, int toFd, const char *to, unsigned int flags)
{
    if (renameFlagsRefused.load(std::memory_order_relaxed))
        return EINVAL;
    return ::renameat2(fromFd, from, toFd, to, flags) == 0 ? 0 : errno;
}

bool flagsRefused(int error)
{
    return error == EINVAL || error == ENOSYS;
}

// The file system cannot make the link: no move is safe there.
int linkError(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS ? ENOTSUP : error;
}

// The entry's status, read without following a link; false with errno set.
bool readStatus(int folderFd, const char *name, struct stat &status)
{
    return ::fstatat(folderFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
}

// The new link is made where the name is free, or not at all; the old name goes only while it
// still names the file linked, else the new link goes again and the answer is ESTALE.
int moveByLink(int fromFd, const char *from, int toFd, const char *to, const struct stat &linked)
{
    if (::linkat(fromFd, from, toFd, to, 0) != 0)
        return linkError(errno);
    struct stat now {};
    const bool same = readStatus(fromFd, from, now) && now.st_dev == linked.st_dev && now.st_ino == linked.st_ino;
    const int error = !same ? ESTALE : ::unlinkat(fromFd, from, 0) == 0 ? 0 : errno;
    if (error)
        ::unlinkat(toFd, to, 0);
    return error;
}

} // namespace

int renameWithoutReplacing(int fromFd, const char *from, int toFd, const char *to)
{
    const int error = renameWithFlags(fromFd, from, toFd, to, RENAME_NOREPLACE);
    if (!flagsRefused(error))
        return error;
    struct stat status {};
    if (!readStatus(fromFd, from, status))
        return errno;
    return S_ISDIR(status.st_mode) ? ENOTSUP : moveByLink(fromFd, from, toFd, to, status);
}

int renameIntoOwnFolder(int fromFd, const char *from, int toFd, const char *to)
{
    const int error = renameWithFlags(fromFd, from, toFd, to, RENAME_NOREPLACE);
    if (!flagsRefused(error))
        return error;
    struct stat status {};
    if (!readStatus(fromFd, from, status))
        return errno;
    if (S_ISDIR(status.st_mode))
        return ENOTSUP;
    return ::renameat(fromFd, from, toFd, to) == 0 ? 0 : errno;
}

int exchangeNames(int fromFd, const char *from, int toFd, const char *to)
{
    return renameWithFlags(fromFd, from, toFd, to, RENAME_EXCHANGE);
}

void refuseRenameFlagsForTesting(bool refused)
{
    renameFlagsRefused.store(refused, std::memory_order_relaxed);
}
