/*
 * Bind-mounts a source folder onto a target for as long as the object lives. The constructor
 * records whether mount succeeded, and the destructor detaches the target only in that case.
 */
#include "BindMount.h"

#include <QFile>

#include <sys/mount.h>

BindMount::BindMount(const QString &source, const QString &target)
    : m_target(QFile::encodeName(target)),
      m_mounted(::mount(QFile::encodeName(source).constData(), m_target.constData(), nullptr, MS_BIND, nullptr) == 0)
{
}

BindMount::~BindMount()
{
    if (m_mounted)
        ::umount2(m_target.constData(), MNT_DETACH);
}
