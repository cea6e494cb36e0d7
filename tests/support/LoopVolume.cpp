/*
 * Makes an ext4 image by running external tools and mounts it through a loop device. The
 * constructor sizes the image file and formats it. mount goes ahead only when that worked. unmount
 * runs umount only for a recorded mount point, then forgets it.
 */
#include "support/LoopVolume.h"

#include <QDir>
#include <QFile>
#include <QProcess>

using namespace Qt::StringLiterals;

LoopVolume::LoopVolume(const QString &image, int sizeMiB)
    : m_image(image)
{
    QFile file(image);
    // The size in MiB is shifted by 20 bits into bytes, so the default of 8 gives 8388608 bytes.
    m_made = file.open(QIODevice::WriteOnly) && file.resize(qint64(sizeMiB) << 20)
        && run(u"mkfs.ext4"_s, {u"-q"_s, image});
}

bool LoopVolume::mount(const QString &folder)
{
    QDir().mkpath(folder);
    if (!m_made || !run(u"mount"_s, {u"-o"_s, u"loop"_s, m_image, folder}))
        return false;
    m_mountPoint = folder;
    return true;
}

void LoopVolume::unmount()
{
    if (!m_mountPoint.isEmpty())
        run(u"umount"_s, {m_mountPoint});
    m_mountPoint.clear();
}

bool LoopVolume::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Success means the program finished within 60 seconds, exited normally and returned code 0. A
    // program that never starts counts as a failure.
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
