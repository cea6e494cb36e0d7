#include "platform/RenameWithoutReplacing.h"

#include "platform/CheckedInstant.h"

#include <QByteArray>
#include <QRandomGenerator>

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

// A name of this program's own form, drawn afresh: no other program writes it.
QByteArray drawnName()
{
    QByteArray name = QByteArrayLiteral(".marrowick-moving-");
    name += QByteArray::number(QRandomGenerator::system()->generate64(), 36);
    return name;
}

// Gives a captured entry that is not the one moved its name back, never over anything: where the
// name is taken again, it stays under the name drawn, beside it.
void putBack(int folderFd, const char *captured, const char *name)
{
    struct stat status {};
    if (!readStatus(folderFd, captured, status))
        return;
    // A folder cannot be linked; renamed, it can replace at most an empty folder.
    if (S_ISDIR(status.st_mode)) {
        ::renameat(folderFd, captured, folderFd, name);
        return;
    }
    if (::linkat(folderFd, captured, folderFd, name, 0) == 0)
        ::unlinkat(folderFd, captured, 0);
}

// The new link is made where the name is free, or not at all. The old name is then taken from
// whatever holds it by a rename to a name drawn in its folder, so that a file saved at the old name
// from then on is another program's, and stays; only a capture that is the file linked is unlinked,
// anything else goes back.
int moveByLink(int fromFd, const char *from, int toFd, const char *to)
{
    if (::linkat(fromFd, from, toFd, to, 0) != 0)
        return linkError(errno);
    const QByteArray captured = drawnName();
    if (::renameat(fromFd, from, fromFd, captured.constData()) != 0) {
        const int error = errno;
        // The old name went meanwhile: the file lives on only at its new name.
        if (error != ENOENT)
            ::unlinkat(toFd, to, 0);
        return error == ENOENT ? 0 : error;
    }
    struct stat linked {};
    struct stat now {};
    const bool same = readStatus(toFd, to, linked) && readStatus(fromFd, captured.constData(), now)
        && now.st_dev == linked.st_dev && now.st_ino == linked.st_ino;
    CheckedInstant::reached();
    if (same)
        ::unlinkat(fromFd, captured.constData(), 0);
    else
        putBack(fromFd, captured.constData(), from);
    return 0;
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
    return S_ISDIR(status.st_mode) ? ENOTSUP : moveByLink(fromFd, from, toFd, to);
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
