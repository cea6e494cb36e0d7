/*
 * Reads the status of one entry of an opened folder, without following a link, into the identity
 * the scan compares against, with times in nanoseconds; the answer is 0 or the errno of the
 * failure.
 */
#include "removal/EntryIdentity.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

RQFileIdentity::Kind kindOfMode(unsigned int mode)
{
    if (S_ISDIR(mode))
        return RQFileIdentity::Kind::Directory;
    if (S_ISREG(mode))
        return RQFileIdentity::Kind::RegularFile;
    if (S_ISLNK(mode))
        return RQFileIdentity::Kind::SymbolicLink;
    return RQFileIdentity::Kind::Other;
}

} // namespace

int EntryIdentity::read(int folderFd, const char *name, RQFileIdentity &identity, struct stat *status)
{
    struct stat values {};
    // A link is read itself, and an automount point is not mounted by the read.
    if (::fstatat(folderFd, name, &values, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0)
        return errno;
    // Seconds and nanoseconds join into one count: 3 s and 250 ns give 3000000250.
    identity = {values.st_dev, values.st_ino, static_cast<std::int64_t>(values.st_size),
                static_cast<std::int64_t>(values.st_mtim.tv_sec) * 1000000000 + values.st_mtim.tv_nsec,
                kindOfMode(values.st_mode),
                static_cast<std::int64_t>(values.st_ctim.tv_sec) * 1000000000 + values.st_ctim.tv_nsec};
    if (status)
        *status = values;
    return 0;
}
