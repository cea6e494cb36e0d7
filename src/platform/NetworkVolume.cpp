/*
 * Tells whether a path lies on a network file system. statfs gives the file system's magic number,
 * which is matched against a list of known network ones. A FUSE file system is looked up in the
 * mount table instead, and counts as network when the subtype after "fuse." is in a fixed list. A
 * path that statfs cannot reach counts as local.
 */
#include "platform/NetworkVolume.h"

#include "platform/MountTable.h"

#include <QFile>
#include <QStringList>

#include <array>
#include <sys/statfs.h>

using namespace Qt::StringLiterals;

namespace {

// Super-block magic numbers of the network file systems (linux/magic.h).
constexpr std::array<unsigned long, 8> networkMagics = {
    0x6969,     // NFS
    0x517B,     // SMB
    0xFF534D42, // CIFS
    0xFE534D42, // SMB2
    0x5346414F, // AFS
    0x6B414653, // kAFS
    0x01021997, // 9p
    0x73757245, // Coda
};
constexpr unsigned long fuseMagic = 0x65735546;

// The type of the innermost mount that holds the path, from the mount table.
QString mountTypeOfPath(const QString &path)
{
    QString bestPoint;
    QString bestType;
    for (const MountTable::Mount &mount : MountTable::mounts()) {
        const QString point = QFile::decodeName(mount.point);
        // Matching on the point with a trailing slash keeps "/mnt/sh" from holding "/mnt/share/x".
        const QString prefix = point.endsWith(u'/') ? point : point + u'/';
        const bool holds = path == point || path.startsWith(prefix);
        // The longest point that holds the path wins: for "/mnt/share/x", "/mnt/share" beats "/".
        // Through ">=", of two mounts on one point the one listed later wins.
        if (holds && point.size() >= bestPoint.size()) {
            bestPoint = point;
            bestType = QString::fromUtf8(mount.type);
        }
    }
    return bestType;
}

} // namespace

bool NetworkVolume::fuseSubtypeIsNetwork(const QString &subtype)
{
    static const QStringList networkSubtypes = {
        u"sshfs"_s, u"s3fs"_s, u"rclone"_s, u"gcsfuse"_s, u"curlftpfs"_s, u"davfs"_s,
        u"glusterfs"_s, u"cephfs"_s, u"ceph-fuse"_s, u"smbnetfs"_s, u"afpfs"_s, u"goofys"_s,
    };
    return networkSubtypes.contains(subtype);
}

bool NetworkVolume::pathIsOnNetworkVolume(const QString &path)
{
    struct statfs volume {};
    if (::statfs(QFile::encodeName(path).constData(), &volume) != 0)
        return false;
    // The width and sign of f_type vary, so only its low 32 bits are compared.
    const auto magic = static_cast<unsigned long>(volume.f_type) & 0xFFFFFFFFUL;
    for (const unsigned long networkMagic : networkMagics) {
        if (magic == networkMagic)
            return true;
    }
    if (magic != fuseMagic)
        return false;
    const QString type = mountTypeOfPath(path);
    // "fuse.sshfs" gives "sshfs", which is in the list; a type without the "fuse." prefix, or an
    // empty one when no mount matched, gives false.
    return type.startsWith("fuse."_L1) && fuseSubtypeIsNetwork(type.mid(5));
}
