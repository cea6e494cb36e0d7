#pragma once

#include <QString>
#include <QStringList>

#include <mutex>

// The items a scan could not read (folders it could not list, entries and files it could not
// open or read), so that the user is told how many were left out and which. Noted from the walk
// and from the threads that read the files at once; only the first few paths are kept.
class RQUnreadableItems final
{
public:
    static constexpr qsizetype keptPaths = 20;

    // How many, and the first paths noted, in the order noted.
    struct Summary
    {
        qint64 count = 0;
        QStringList firstPaths;
    };

    RQUnreadableItems() = default;
    RQUnreadableItems(const RQUnreadableItems &) = delete;
    RQUnreadableItems &operator=(const RQUnreadableItems &) = delete;

    void note(const QString &path);
    Summary summary() const;

private:
    mutable std::mutex m_mutex;
    Summary m_summary;
};
