/*
 * Walks a folder's tree by descriptors. start opens the top folder through its parent. push checks
 * every folder entered against the device and inode read for it, and against its parent's mount
 * when asked, then reads all its names at once. next gives those names one by one with their
 * status, enter pushes the one just given, and leave pops a level whose names are spent. A failure
 * in leave stays in m_error, so every later next answers Failed.
 */
#include "removal/FolderDescent.h"

#include "removal/EntryIdentity.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// With O_DIRECTORY, O_NOFOLLOW makes the open fail on a link or on anything but a folder, so a
// folder swapped for one meanwhile is never entered.
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The mount a folder belongs to; none where the kernel does not tell.
std::optional<quint64> mountId(int fd)
{
    struct statx status {};
    // A failed call and a kernel that leaves STATX_MNT_ID out of the mask both give none, and push
    // then compares no mounts.
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &status) != 0 || !(status.stx_mask & STATX_MNT_ID))
        return std::nullopt;
    return status.stx_mnt_id;
}

bool isObject(int fd, dev_t device, ino_t inode)
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 && status.st_dev == device && status.st_ino == inode;
}

// Every name of the opened folder but "." and "..", read through the descriptor itself; 0 or errno.
int readNames(int fd, std::vector<std::string> &names)
{
    alignas(dirent64) char buffer[32768];
    for (;;) {
        const ssize_t count = ::getdents64(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return count < 0 ? errno : 0;
        for (ssize_t offset = 0; offset < count;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(buffer + offset);
            // d_reclen is each record's length, so the offset steps from record to record within
            // the count read.
            offset += entry->d_reclen;
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        }
    }
}

} // namespace

FolderDescent::FolderDescent(int parentFd, QByteArray name, dev_t device, ino_t inode, bool stayingOnTheMount)
    : m_parentFd(parentFd)
    , m_topName(std::move(name))
    , m_topDevice(device)
    , m_topInode(inode)
    , m_stayingOnTheMount(stayingOnTheMount)
{
}

int FolderDescent::start()
{
    const int fd = ::openat(m_parentFd, m_topName.constData(), folderFlags);
    if (fd < 0)
        return errno;
    // The top folder is measured against its parent's mount, so a mount point given as the top is
    // refused with EXDEV.
    const std::optional<quint64> mount = m_stayingOnTheMount ? mountId(m_parentFd) : std::nullopt;
    return push(fd, m_topName.toStdString(), m_topDevice, m_topInode, mount);
}

// Takes over fd, the folder entered; it must be the object of device and inode, on the mount when
// one is given.
int FolderDescent::push(int fd, std::string name, dev_t device, ino_t inode, std::optional<quint64> mount)
{
    FileDescriptor opened(fd);
    if (!isObject(fd, device, inode))
        return ESTALE;
    const std::optional<quint64> ownMount = m_stayingOnTheMount ? mountId(fd) : std::nullopt;
    // Mounts are compared only when both are known; otherwise the folder is entered.
    if (ownMount && mount && *ownMount != *mount)
        return EXDEV;
    std::vector<std::string> names;
    if (const int error = readNames(fd, names))
        return error;
    Level &level = m_levels.emplace_back();
    level.name = std::move(name);
    level.device = device;
    level.inode = inode;
    level.mount = ownMount;
    level.descriptor.emplace(opened.release());
    level.names = std::move(names);
    // With heldLevels 8, pushing the ninth level closes the first level's descriptor, so at most 8
    // stay open.
    if (m_levels.size() > heldLevels)
        m_levels[m_levels.size() - heldLevels - 1].descriptor.reset();
    return 0;
}

int FolderDescent::folderFd() const
{
    // Before start, and after the top folder's Leave, the folder is the parent given; otherwise it
    // is the deepest level's.
    return m_levels.empty() ? m_parentFd : m_levels.back().descriptor->get();
}

FolderDescent::Step FolderDescent::next()
{
    if (m_error)
        return Step::Failed;
    if (m_levels.empty())
        return Step::End;
    Level &level = m_levels.back();
    if (level.nextName == level.names.size())
        return leave();
    m_name = std::move(level.names[level.nextName++]);
    m_statusError = EntryIdentity::read(level.descriptor->get(), m_name.c_str(), m_identity, &m_status);
    return Step::Entry;
}

int FolderDescent::enter()
{
    if (m_statusError || !S_ISDIR(m_status.st_mode))
        return ENOTDIR;
    const Level &level = m_levels.back();
    const int fd = ::openat(level.descriptor->get(), m_name.c_str(), folderFlags);
    if (fd < 0)
        return errno;
    // The child is given its parent's mount, so push refuses it with EXDEV when it lies on
    // another.
    return push(fd, m_name, m_status.st_dev, m_status.st_ino, level.mount);
}

FolderDescent::Step FolderDescent::leave()
{
    // The parent is reopened before the pop, because its ".." is reached through the deepest
    // folder's descriptor, which goes with that level.
    if (const int error = reopenParentOfDeepest()) {
        m_error = error;
        return Step::Failed;
    }
    m_name = std::move(m_levels.back().name);
    m_levels.pop_back();
    return Step::Leave;
}

int FolderDescent::reopenParentOfDeepest()
{
    // A single level has no parent level: its parent is m_parentFd, which the walk never lets go
    // of.
    if (m_levels.size() < 2)
        return 0;
    Level &parent = m_levels[m_levels.size() - 2];
    if (parent.descriptor)
        return 0;
    const int fd = ::openat(m_levels.back().descriptor->get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    FileDescriptor opened(fd);
    // Moved elsewhere meanwhile: its ".." is not the folder the walk came down through.
    if (!isObject(fd, parent.device, parent.inode))
        return ESTALE;
    parent.descriptor.emplace(opened.release());
    return 0;
}
