#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

// The mounts this process sees, as /proc/self/mountinfo lists them. Read anew at each call;
// thread-safe.
class MountTable final
{
public:
    struct Mount
    {
        // The mount's identifier, as statx tells it for a file on the mount.
        std::uint64_t id = 0;
        // The folder of its file system that the mount shows, and where it shows it.
        QByteArray root;
        QByteArray point;
        // The file system's type ("ext4", "fuse.sshfs").
        QByteArray type;
    };

    MountTable() = delete;

    static std::vector<Mount> mounts();
    // One line of the table; none when it does not read as one.
    static std::optional<Mount> mountOfLine(const QByteArray &line);
};
