#pragma once

#include <QString>
#include <QStringList>

// An ext4 file system in an image file, mounted through a loop device where the test asks and
// unmounted when it goes. Needs root and the e2fsprogs tools: mount answers false otherwise.
class LoopVolume final
{
public:
    // image: the file to make, in the test's folder; sizeMiB: its size.
    explicit LoopVolume(const QString &image, int sizeMiB = 8);
    ~LoopVolume() { unmount(); }
    LoopVolume(const LoopVolume &) = delete;
    LoopVolume &operator=(const LoopVolume &) = delete;

    // Mounts it on the folder, made when missing; false when this process may not.
    bool mount(const QString &folder);
    void unmount();

private:
    static bool run(const QString &program, const QStringList &arguments);

    QString m_image;
    QString m_mountPoint;
    bool m_made = false;
};
