#pragma once

#include "platform/MountTable.h"

#include <QByteArray>

#include <optional>
#include <vector>

// Where a folder lies within its file system, told so that it survives the volume's unmount and
// a mount at another place: the file system's type and identifier (its UUID, else the identifier
// the kernel reports for it) and the folder's path from the file system's top. Blocking; any
// thread.
struct VolumeLocation
{
    // "<type>:<identifier in hexadecimal>".
    QByteArray volume;
    // From the file system's top, starting with "/".
    QByteArray pathInVolume;

    // The location of the opened folder, whose absolute path is given, by the mount table read
    // before; none where its file system tells no identifier or its mount is not in the table.
    static std::optional<VolumeLocation> of(int folderFd, const QByteArray &path,
                                            const std::vector<MountTable::Mount> &mounts);
    // The volume of the opened file on a file system of the type; empty where it tells none.
    static QByteArray volumeOf(int fd, const QByteArray &type);
    // The absolute paths at which the location shows now, one for each mount of its volume that
    // holds it; none while the volume is not mounted.
    std::vector<QByteArray> pathsNow() const;
};
