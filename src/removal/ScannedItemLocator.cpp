/*
 * Finds each scanned item on disk again and checks that it is still what the scan saw. locate
 * opens the item's parent folder below its scan root without following links, reads the entry's
 * identity and compares it with the scanned one; locateWhole also compares a folder's contents by
 * digest. Root descriptors and parent-folder descriptors are cached per scanned folder, with at
 * most openFoldersKept parents kept and the oldest dropped first. noteChangedByRemoval records
 * objects whose change time the removal itself altered, so later comparisons ignore that time.
 * differenceAt checks an entry that has already been moved, given its folder descriptor and its
 * name.
 */
#include "removal/ScannedItemLocator.h"

#include "removal/EntryIdentity.h"
#include "removal/FolderContentDigest.h"
#include "removal/FolderDescent.h"
#include "removal/RemovalError.h"
#include "removal/RemovalList.h"
#include "scanning/RQDirectory.h"

#include <QFile>
#include <QFileInfo>
#include <QUtf8StringView>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Opens the folder at relative below the root folder, following no link on the way: one call where
// the kernel has openat2, else one no-follow open per folder. -1 with errno set: ELOOP for a link,
// ENOTDIR for a file on the way.
int openBelow(int rootFd, const QByteArray &relative)
{
    // The flag is static and shared by every caller. Once openat2 fails with ENOSYS or EPERM,
    // every later call goes straight to the walk of one open per folder.
    static std::atomic<bool> kernelResolves = true;
    if (kernelResolves.load()) {
        struct open_how how {};
        how.flags = folderFlags;
        // RESOLVE_BENEATH refuses a path that leaves rootFd, and RESOLVE_NO_SYMLINKS makes any
        // link on the way fail with ELOOP.
        how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_BENEATH;
        const long fd = ::syscall(SYS_openat2, rootFd, relative.constData(), &how, sizeof how);
        // Any other result, such as ENOENT or ELOOP, is the answer itself; only the two errors
        // that mean openat2 cannot be used lead to the fallback.
        if (fd >= 0 || (errno != ENOSYS && errno != EPERM))
            return static_cast<int>(fd);
        kernelResolves.store(false);
    }
    // The walk starts from a fresh descriptor of the root, so closing each step's descriptor never
    // closes rootFd. After a failed step, fd stays -1 and the remaining names are skipped, with
    // errno still holding the failing openat's error.
    int fd = ::openat(rootFd, ".", folderFlags);
    for (const QByteArray &name : relative.split('/')) {
        if (fd < 0 || name.isEmpty() || name == ".")
            continue;
        const int next = ::openat(fd, name.constData(), folderFlags | O_NOFOLLOW);
        // errno is saved here because the close that follows may overwrite it.
        const int error = errno;
        ::close(fd);
        fd = next;
        errno = error;
    }
    return fd;
}

// The device and inode of an opened folder; false with errno set.
bool readFolderObject(int fd, ScannedItemLocator::FolderObject &object)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return false;
    object = {status.st_dev, status.st_ino};
    return true;
}

// A root whose scan folder is no longer there, or is another folder now, reaches nothing: what
// lies below it now is not what the scan saw.
std::optional<RQError> folderError(int errnoValue, const QString &path)
{
    // These four errors mean the folder changed and are reported as ChangedAfterScan rather than
    // as file-system errors; ESTALE is the error rootDescriptor sets for a root that is now
    // another folder.
    if (errnoValue == ELOOP || errnoValue == ENOTDIR || errnoValue == EXDEV || errnoValue == ESTALE)
        return RemovalError::error(RemovalError::ChangedAfterScan);
    return RQError::fileSystemError(errnoValue, path);
}

// Whether anything below the folder entry has a name that is not valid UTF-8, which no scan reads.
bool holdsNameNotRead(int folderFd, const QByteArray &name, const RQFileIdentity &identity)
{
    // The walk is pinned to the entry's scanned device and inode. If it cannot start, the answer
    // is false, and the caller reports ChangedAfterScan.
    FolderDescent walk(folderFd, name, dev_t(identity.device), ino_t(identity.inode), false);
    if (walk.start() != 0)
        return false;
    for (;;) {
        switch (walk.next()) {
        case FolderDescent::Step::Entry:
            // The first name that is not valid UTF-8 ends the walk. A folder whose status could
            // not be read is not entered.
            if (!QUtf8StringView(walk.name()).isValidUtf8())
                return true;
            if (!walk.statusError() && S_ISDIR(walk.status().st_mode))
                walk.enter();
            break;
        case FolderDescent::Step::Leave:
            break;
        case FolderDescent::Step::End:
        case FolderDescent::Step::Failed:
            return false;
        }
    }
}

} // namespace

int ScannedItemLocator::Location::readIdentity()
{
    return EntryIdentity::read(folder(), m_name.constData(), m_identity);
}

std::optional<RQError> ScannedItemLocator::Location::differenceFrom(const RQFile &file, bool ownChangeTime) const
{
    const RQFileIdentity seen = file.identity();
    if (seen.isKnown()) {
        // With ownChangeTime set, the scanned change time is copied in, so a change time the
        // removal itself caused is not a difference; every other field must still match.
        RQFileIdentity now = m_identity;
        if (ownChangeTime)
            now.changeTimeNs = seen.changeTimeNs;
        if (now == seen)
            return std::nullopt;
        return RemovalError::error(RemovalError::ChangedAfterScan);
    }
    // Without a known identity, only the kind is checked: a folder where a file was scanned gives
    // ENOTDIR, and the reverse gives EISDIR.
    const bool isFolder = m_identity.kind == RQFileIdentity::Kind::Directory;
    if (file.isDirectory() && !isFolder)
        return RQError::fileSystemError(ENOTDIR, m_path);
    if (!file.isDirectory() && isFolder)
        return RQError::fileSystemError(EISDIR, m_path);
    return std::nullopt;
}

std::optional<RQError> ScannedItemLocator::Location::insideDifferenceFrom(const RQFile &file) const
{
    // Only a scanned folder with a known identity is compared inside; anything else passes.
    const auto *scanned = dynamic_cast<const RQDirectory *>(&file);
    if (!scanned || !file.identity().isKnown())
        return std::nullopt;
    // A digest that could not be taken counts as a difference. On any difference the names are
    // walked, so that an unreadable name gives NamesNotRead rather than ChangedAfterScan.
    const std::optional<std::uint64_t> now = FolderContentDigest::ofEntry(folder(), m_name, m_identity);
    if (now && *now == FolderContentDigest::ofScannedFolder(*scanned))
        return std::nullopt;
    if (holdsNameNotRead(folder(), m_name, m_identity))
        return RemovalError::namesNotRead(m_path);
    return RemovalError::error(RemovalError::ChangedAfterScan);
}

bool ScannedItemLocator::Location::isSameEntryAs(const Location &other) const
{
    // A folder has one entry per object, so the same object is enough. Other kinds can have
    // several hard links, so the name and the parent folder's device and inode must match as well.
    if (!m_identity.isSameObject(other.m_identity))
        return false;
    if (m_identity.kind == RQFileIdentity::Kind::Directory)
        return true;
    struct stat mine {};
    struct stat theirs {};
    return m_name == other.m_name && ::fstat(folder(), &mine) == 0 && ::fstat(other.folder(), &theirs) == 0
        && mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

int ScannedItemLocator::rootDescriptor(const RQDirectory &root)
{
    const auto known = m_roots.find(&root);
    if (known != m_roots.end())
        return known->second.get();
    // The scan took a root given as a link as the folder it leads to; so is it taken here.
    const auto opened = m_roots.try_emplace(&root, ::open(QFile::encodeName(root.path()).constData(), folderFlags)).first;
    const int fd = opened->second.get();
    const RQFileIdentity seen = root.identity();
    struct stat values {};
    // The error comes from open or fstat. With a known identity, a root that is now another object
    // is given ESTALE.
    int error = fd < 0 ? errno : ::fstat(fd, &values) != 0 ? errno : 0;
    if (!error && seen.isKnown() && (values.st_dev != seen.device || values.st_ino != seen.inode))
        error = ESTALE;
    if (!error)
        return fd;
    m_roots.erase(opened);
    errno = error;
    return -1;
}

const ScannedItemLocator::OpenFolder *ScannedItemLocator::openedFolder(const RQDirectory &folder,
                                                                      const RQDirectory &root)
{
    const auto known = m_folders.find(&folder);
    if (known != m_folders.end())
        return &known->second;
    const int rootFd = rootDescriptor(root);
    if (rootFd < 0)
        return nullptr;
    // The parent's disk path with the root's path cut off gives the path below the root; the root
    // itself gives ".".
    const QString below = RemovalList::diskPath(folder).mid(root.path().size());
    FileDescriptor fd(openBelow(rootFd, below.isEmpty() ? QByteArrayLiteral(".") : QFile::encodeName(below)));
    FolderObject object;
    if (fd.get() < 0 || !readFolderObject(fd.get(), object))
        return nullptr;
    // When the cache is full, the oldest opened folder is erased before the new one is added.
    if (m_folderOrder.size() == openFoldersKept) {
        m_folders.erase(m_folderOrder.front());
        m_folderOrder.pop_front();
    }
    m_folderOrder.push_back(&folder);
    return &m_folders.try_emplace(&folder, fd.release(), object).first->second;
}

std::optional<RQError> ScannedItemLocator::openFolder(const RQFile &file, Location &location)
{
    location.m_path = RemovalList::diskPath(file);
    const QFileInfo info(location.m_path);
    location.m_name = QFile::encodeName(info.fileName());

    const std::shared_ptr<RQDirectory> folder = file.parent();
    std::shared_ptr<RQDirectory> root = folder;
    // The walk up ends at the scan root. An item without a root, or outside the root's path, has
    // its parent opened directly by path, following links, and held in m_ownFolder.
    while (root && root->parent())
        root = root->parent();
    if (root && location.m_path.startsWith(root->path())) {
        const OpenFolder *opened = openedFolder(*folder, *root);
        if (!opened)
            return folderError(errno, location.m_path);
        location.m_folder = opened->descriptor.get();
        location.m_folderObject = opened->object;
        return std::nullopt;
    }
    location.m_ownFolder.emplace(::open(QFile::encodeName(info.path()).constData(), folderFlags));
    location.m_folder = location.m_ownFolder->get();
    if (location.m_folder < 0 || !readFolderObject(location.m_folder, location.m_folderObject))
        return folderError(errno, location.m_path);
    return std::nullopt;
}

std::optional<RQError> ScannedItemLocator::locate(const RQFile &file, Location &location)
{
    if (auto error = openFolder(file, location))
        return error;
    if (const int error = location.readIdentity())
        return RQError::fileSystemError(error, location.m_path);
    const RQFileIdentity &now = location.identity();
    // The entry's current device and inode decide whether its change time is ignored.
    return location.differenceFrom(file, m_changedByRemoval.contains({now.device, now.inode}));
}

void ScannedItemLocator::noteChangedByRemoval(const RQFileIdentity &identity)
{
    m_changedByRemoval.insert({identity.device, identity.inode});
}

std::optional<RQError> ScannedItemLocator::locateWhole(const RQFile &file, Location &location)
{
    if (auto error = locate(file, location))
        return error;
    return location.insideDifferenceFrom(file);
}

std::optional<RQError> ScannedItemLocator::differenceAt(int folderFd, const QByteArray &name, const RQFile &file,
                                                        struct stat *status)
{
    Location location;
    location.m_folder = folderFd;
    location.m_name = name;
    location.m_path = RemovalList::diskPath(file);
    // Any failure to read the moved entry counts as ChangedAfterScan, not as a file-system error.
    if (EntryIdentity::read(folderFd, name.constData(), location.m_identity, status) != 0)
        return RemovalError::error(RemovalError::ChangedAfterScan);
    // The move set the entry's own status change time; locate compared it where the item lay.
    if (auto error = location.differenceFrom(file, true))
        return error;
    return location.insideDifferenceFrom(file);
}
