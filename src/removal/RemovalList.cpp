/*
 * Builds the list in two passes. The first gathers every listed folder's path with a trailing
 * slash; the second keeps each item that is neither a duplicate nor inside one of those folders.
 * Because of this, the order of the input never decides nesting, and removesKeptCopyOf can answer
 * from path prefixes alone.
 */
#include "removal/RemovalList.h"

RemovalList::RemovalList(const FileList &files)
{
    for (const auto &file : files) {
        if (file && file->isDirectory())
            m_folders.insert(diskPath(*file) + u'/');
    }
    for (const auto &file : files) {
        if (!file)
            continue;
        const QString path = diskPath(*file);
        // With "/a" and "/a/b" both listed, m_folders holds "/a/", so "/a/b" is dropped whichever
        // comes first; a second "/a" is dropped by m_paths.
        if (liesInside(path, m_folders) || m_paths.contains(path))
            continue;
        m_paths.insert(path);
        m_items.push_back(file);
        // Only a folder holds anything.
        if (const auto keptCopy = file->aliasDestinationFile(); keptCopy && keptCopy->isDirectory())
            m_keptCopies.insert(diskPath(*keptCopy) + u'/');
    }
}

QString RemovalList::diskPath(const RQFile &file)
{
    QString path = file.path();
    // The size test keeps a lone "/" as it is; "/x//" becomes "/x".
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

bool RemovalList::removesKeptCopyOf(const RQFile &file) const
{
    const auto keptCopy = file.aliasDestinationFile();
    if (!keptCopy)
        return false;
    const QString path = diskPath(*keptCopy);
    return m_paths.contains(path) || liesInside(path, m_folders) || liesInside(diskPath(file), m_keptCopies);
}

bool RemovalList::liesInside(const QString &path, const QSet<QString> &folders)
{
    if (folders.isEmpty())
        return false;
    // The loop starts at index 1, past the root's slash, and tests each prefix that ends in a
    // slash: "/a/b/c" tests "/a/" and "/a/b/". The whole path has no trailing slash and is never
    // tested, which makes the match strict.
    for (qsizetype slash = path.indexOf(u'/', 1); slash > 0; slash = path.indexOf(u'/', slash + 1)) {
        if (folders.contains(path.left(slash + 1)))
            return true;
    }
    return false;
}
