#include "platform/VolumeLocation.h"

#include "platform/FileDescriptor.h"
#include "platform/MountTable.h"

#include <algorithm>
#include <fcntl.h>
#include <linux/types.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace {

// The file system's UUID, which Linux tells from 6.5 on; the system headers may be older.
struct FileSystemUuid
{
    __u8 length;
    __u8 bytes[16];
};
constexpr unsigned long getFileSystemUuid = _IOR(0x15, 0, FileSystemUuid);

QByteArray identifierOf(int fd)
{
    FileSystemUuid uuid {};
    if (::ioctl(fd, getFileSystemUuid, &uuid) == 0 && uuid.length > 0 && uuid.length <= sizeof uuid.bytes) {
        const QByteArray bytes(reinterpret_cast<const char *>(uuid.bytes), uuid.length);
        if (bytes.count('\0') != bytes.size())
            return bytes.toHex();
    }
    // Derived from the UUID by the file systems that have one, from the device by the others.
    struct statfs volume {};
    if (::fstatfs(fd, &volume) != 0 || (volume.f_fsid.__val[0] == 0 && volume.f_fsid.__val[1] == 0))
        return {};
    return QByteArray(reinterpret_cast<const char *>(&volume.f_fsid), sizeof volume.f_fsid).toHex();
}

std::optional<MountTable::Mount> mountWithId(std::uint64_t id, const std::vector<MountTable::Mount> &mounts)
{
    const auto found = std::find_if(mounts.cbegin(), mounts.cend(), [id](const auto &mount) { return mount.id == id; });
    return found == mounts.cend() ? std::nullopt : std::optional(*found);
}

// "a" and "/b" make "a/b", and so do "a/" and "/b".
QByteArray joined(const QByteArray &start, const QByteArray &rest)
{
    QByteArray path = start.endsWith('/') ? start.chopped(1) : start;
    return path.append(rest);
}

// The path below the folder, from "/"; none when the path is not at or below it.
std::optional<QByteArray> pathBelow(const QByteArray &path, const QByteArray &folder)
{
    const QByteArray prefix = folder.endsWith('/') ? folder.chopped(1) : folder;
    if (path == prefix)
        return QByteArray("/");
    if (!path.startsWith(prefix) || path.at(prefix.size()) != '/')
        return std::nullopt;
    return path.sliced(prefix.size());
}

} // namespace

std::optional<VolumeLocation> VolumeLocation::of(int folderFd, const QByteArray &path,
                                                 const std::vector<MountTable::Mount> &mounts)
{
    struct statx status {};
    if (::statx(folderFd, "", AT_EMPTY_PATH, STATX_MNT_ID, &status) != 0 || !(status.stx_mask & STATX_MNT_ID))
        return std::nullopt;
    const std::optional<MountTable::Mount> mount = mountWithId(status.stx_mnt_id, mounts);
    const std::optional<QByteArray> below = mount ? pathBelow(path, mount->point) : std::nullopt;
    const QByteArray volume = mount ? volumeOf(folderFd, mount->type) : QByteArray();
    if (!below || volume.isEmpty())
        return std::nullopt;
    return VolumeLocation{volume, *below == "/" ? mount->root : joined(mount->root, *below)};
}

QByteArray VolumeLocation::volumeOf(int fd, const QByteArray &type)
{
    const QByteArray identifier = identifierOf(fd);
    return identifier.isEmpty() ? QByteArray() : QByteArray(type).append(':').append(identifier);
}

std::vector<QByteArray> VolumeLocation::pathsNow() const
{
    std::vector<QByteArray> paths;
    const QByteArray type = volume.first(std::max<qsizetype>(volume.indexOf(':'), 0));
    for (const MountTable::Mount &mount : MountTable::mounts()) {
        // Only mounts of the type are opened: a mount of another kind (a network one that does not
        // answer) is never waited for.
        const std::optional<QByteArray> below = mount.type == type ? pathBelow(pathInVolume, mount.root) : std::nullopt;
        if (!below)
            continue;
        const FileDescriptor point(::open(mount.point.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (point.get() >= 0 && volumeOf(point.get(), mount.type) == volume)
            paths.push_back(*below == "/" ? mount.point : joined(mount.point, *below));
    }
    return paths;
}
