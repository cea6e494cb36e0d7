/*
 * Keeps an inotify watch on every folder below each root it is given and turns the kernel's events
 * into changes that carry full paths. m_paths maps each watch descriptor to its folder's path, and
 * m_watches maps the other way; watch, forget and dropTree keep the two maps in step. read drains
 * the non-blocking descriptor and hands each event to takeEvent. takeEvent watches a folder that
 * is made or moved in and reports what it already holds as creations, drops the watches of a
 * folder moved out, and rewatches every root after the queue overflows. Only a root's watch
 * follows a symbolic link.
 */
#include "platform/InotifyTree.h"

#include "platform/DecodedName.h"

#include <QFile>

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// IN_ONLYDIR makes a watch fail on anything but a folder, and IN_EXCL_UNLINK stops events for
// entries once they are unlinked from a watched folder.
constexpr quint32 watchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY
    | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

// Adds a slash only when the folder lacks one, so "/" and "a" give "/a" while "/home" and "a" give
// "/home/a". With an empty name it gives the folder's path ending in "/".
QString joined(const QString &folder, const QString &name)
{
    if (folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

struct DirectoryCloser
{
    void operator()(DIR *directory) const { closedir(directory); }
};

struct Entry
{
    QString path;
    bool isFolder = false;
};

// The entries of one folder, without "." and "..", hidden ones included; a symbolic link is
// an entry of its own, never a folder.
std::vector<Entry> entriesOf(const QString &folder)
{
    std::vector<Entry> entries;
    // The DIR is closed by DirectoryCloser on every return, and a folder that cannot be opened
    // gives no entries.
    const std::unique_ptr<DIR, DirectoryCloser> directory(opendir(QFile::encodeName(folder).constData()));
    if (!directory)
        return entries;
    while (const dirent *entry = readdir(directory.get())) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        const QString path = joined(folder, decodedName(entry->d_name));
        bool isFolder = entry->d_type == DT_DIR;
        // Some file systems leave d_type unknown; lstat then decides without following a link, and
        // a failed lstat counts as not a folder.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat status {};
            isFolder = lstat(QFile::encodeName(path).constData(), &status) == 0
                && S_ISDIR(status.st_mode);
        }
        entries.push_back({path, isFolder});
    }
    return entries;
}

} // namespace

// A failed init leaves m_descriptor negative, which the destructor skips.
InotifyTree::InotifyTree()
    : m_descriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
}

InotifyTree::~InotifyTree()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool InotifyTree::addRoot(const QString &path)
{
    if (!isValid() || path.isEmpty())
        return false;
    // A root added twice is listed once, but its tree is walked again, which rewatches folders
    // made since.
    if (!m_roots.contains(path))
        m_roots.append(path);
    addTree(path, true, nullptr);
    // addTree gives up silently, so success is judged by whether the root itself got a watch.
    return m_watches.contains(path);
}

int InotifyTree::watch(const QString &path, bool followLink)
{
    // IN_DONT_FOLLOW below a root, together with IN_ONLYDIR, makes a watch on a link fail instead
    // of watching its target.
    const quint32 mask = followLink ? watchMask : watchMask | IN_DONT_FOLLOW;
    const int watchDescriptor = inotify_add_watch(m_descriptor, QFile::encodeName(path).constData(), mask);
    if (watchDescriptor < 0)
        return -1;
    // Watching an inode twice answers the same descriptor; the newest path is the right one.
    const QString previous = m_paths.value(watchDescriptor);
    if (!previous.isEmpty() && previous != path)
        m_watches.remove(previous);
    m_paths.insert(watchDescriptor, path);
    m_watches.insert(path, watchDescriptor);
    return watchDescriptor;
}

// The folder is watched before its entries are listed, so nothing made in between is missed;
// what was made before the watch is found in the listing.
void InotifyTree::addTree(const QString &path, bool followLink, std::vector<Change> *contents)
{
    if (watch(path, followLink) < 0)
        return;
    for (const Entry &entry : entriesOf(path)) {
        if (contents)
            contents->push_back({entry.path, quint32(IN_CREATE | (entry.isFolder ? IN_ISDIR : 0)), false});
        if (entry.isFolder)
            addTree(entry.path, false, contents);
    }
}

void InotifyTree::dropTree(const QString &path)
{
    // Matches the folder and what lies below it: dropping "/a/b" drops "/a/b/c" but not "/a/bc".
    // Descriptors are collected first because forget removes entries from m_watches, which is
    // being iterated.
    const QString below = joined(path, QString());
    std::vector<int> dropped;
    for (auto watched = m_watches.cbegin(); watched != m_watches.cend(); ++watched) {
        if (watched.key() == path || watched.key().startsWith(below))
            dropped.push_back(watched.value());
    }
    for (const int watchDescriptor : dropped) {
        // The kernel answers with IN_IGNORED later, and forget then finds nothing to remove.
        inotify_rm_watch(m_descriptor, watchDescriptor);
        forget(watchDescriptor);
    }
}

void InotifyTree::forget(int watchDescriptor)
{
    const auto found = m_paths.constFind(watchDescriptor);
    if (found == m_paths.cend())
        return;
    m_watches.remove(*found);
    m_paths.erase(found);
}

std::vector<InotifyTree::Change> InotifyTree::read()
{
    std::vector<Change> changes;
    if (!isValid())
        return changes;
    // Reads until read fails with EAGAIN or returns 0, retrying on EINTR; each record is a header
    // followed by event.len bytes of name, and the header is copied out with memcpy.
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t length = ::read(m_descriptor, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset < length;) {
            inotify_event event {};
            std::memcpy(&event, buffer + offset, sizeof event);
            const char *name = buffer + offset + sizeof event;
            const QString entryName = event.len > 0 ? decodedName(name) : QString();
            takeEvent(event.wd, event.mask, entryName, changes);
            offset += ssize_t(sizeof event + event.len);
        }
    }
    return changes;
}

void InotifyTree::takeEvent(int watchDescriptor, quint32 mask, const QString &name,
                            std::vector<Change> &changes)
{
    if (mask & IN_Q_OVERFLOW) {
        // An overflow is reported as a change with an empty path, so a receiver knows events were
        // lost.
        changes.push_back({QString(), mask, false});
        // Folders made while events were lost may lack a watch.
        for (const QString &root : std::as_const(m_roots))
            addTree(root, true, nullptr);
        return;
    }
    if (mask & IN_IGNORED) {
        // IN_IGNORED comes once a watch is gone, whether removed here or because its folder went.
        forget(watchDescriptor);
        return;
    }
    const QString folder = m_paths.value(watchDescriptor);
    // Events still queued for a watch already forgotten are dropped.
    if (folder.isEmpty())
        return;
    if (!name.isEmpty()) {
        const QString path = joined(folder, name);
        changes.push_back({path, mask, false});
        if (!(mask & IN_ISDIR))
            return;
        // A folder made or moved in gets its contents reported as IN_CREATE changes after the
        // event itself; a folder moved out loses its watches, because their paths no longer hold.
        if (mask & (IN_CREATE | IN_MOVED_TO))
            addTree(path, false, &changes);
        else if (mask & IN_MOVED_FROM)
            dropTree(path);
        return;
    }
    const bool onRoot = m_roots.contains(folder);
    if (mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
        // Below a root, the parent folder has already told of the move or deletion.
        if (!onRoot)
            return;
        changes.push_back({folder, mask, true});
        // A moved root keeps its watches under paths that are no longer right.
        if (mask & IN_MOVE_SELF)
            dropTree(folder);
        return;
    }
    // Other events on a watched folder itself, such as IN_ATTRIB, report the folder's path, with
    // the last field true when it is a root.
    changes.push_back({folder, mask, onRoot});
}
