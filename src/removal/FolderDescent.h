#pragma once

#include "platform/FileDescriptor.h"
#include "scanning/RQFileIdentity.h"

#include <QByteArray>

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

// A walk over everything below a folder, by descriptors and following no link, without recursion
// however deep the folder: the folders on the way down form a stack, each with the names it has
// yet to give, read whole when it is entered (so that removing entries never disturbs a listing).
// It holds few descriptors: those of the deepest folders on the way; a folder above them is
// opened again, on the way up, through the ".." of its subfolder, and must then still be the
// folder it was. Blocking; one thread.
class FolderDescent final
{
public:
    enum class Step {
        // An entry of the folder the walk is in: name(), and identity() and status() as just read,
        // or statusError() when they could not be read.
        Entry,
        // The folder the walk was in has given all its entries: the walk is back in its parent
        // (folderFd()), and name() is the folder's name there.
        Leave,
        // Nothing is left; the top folder was left last.
        End,
        // A folder above could not be opened again as itself: the walk cannot go on (error()).
        Failed,
    };

    // The walk below the folder entry name of the opened folder parentFd, which must be the
    // folder of that device and inode. Staying on the mount, it never enters a folder on another
    // mount than its parent's (a mount point, a bind mount), the top folder included.
    FolderDescent(int parentFd, QByteArray name, dev_t device, ino_t inode, bool stayingOnTheMount);
    FolderDescent(const FolderDescent &) = delete;
    FolderDescent &operator=(const FolderDescent &) = delete;

    // Opens the top folder and reads its names: 0, or the errno of the failure (ESTALE when it is
    // not the folder given, EXDEV when it is on another mount than its parent and may not be).
    int start();
    Step next();
    // Enters the folder entry that next() just gave: its entries come next, then its Leave. 0, or
    // the errno of the failure, and the walk stays where it was.
    int enter();

    // The folder that holds the entry given (its parent, for a Leave).
    int folderFd() const;
    const char *name() const { return m_name.c_str(); }
    const RQFileIdentity &identity() const { return m_identity; }
    const struct stat &status() const { return m_status; }
    int statusError() const { return m_statusError; }
    int error() const { return m_error; }

private:
    struct Level
    {
        std::string name;
        dev_t device = 0;
        ino_t inode = 0;
        std::optional<quint64> mount;
        // Closed for the levels above the deepest few.
        std::optional<FileDescriptor> descriptor;
        std::vector<std::string> names;
        std::size_t nextName = 0;
    };

    // Descriptors held at most, the deepest folders' on the way.
    static constexpr std::size_t heldLevels = 8;

    int push(int fd, std::string name, dev_t device, ino_t inode, std::optional<quint64> mount);
    Step leave();
    // Gives the level above the deepest its descriptor again, when it was let go of; 0 or errno.
    int reopenParentOfDeepest();

    int m_parentFd;
    QByteArray m_topName;
    dev_t m_topDevice;
    ino_t m_topInode;
    bool m_stayingOnTheMount;
    std::deque<Level> m_levels;
    std::string m_name;
    RQFileIdentity m_identity;
    struct stat m_status {};
    int m_statusError = 0;
    int m_error = 0;
};
