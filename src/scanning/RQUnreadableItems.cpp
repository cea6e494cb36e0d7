/*
 * Counts every noted path under one mutex and keeps only the first keptPaths of them, in noting
 * order.
 */
#include "scanning/RQUnreadableItems.h"

void RQUnreadableItems::note(const QString &path)
{
    const std::lock_guard lock(m_mutex);
    ++m_summary.count;
    if (m_summary.firstPaths.size() < keptPaths)
        m_summary.firstPaths.append(path);
}

RQUnreadableItems::Summary RQUnreadableItems::summary() const
{
    const std::lock_guard lock(m_mutex);
    return m_summary;
}
