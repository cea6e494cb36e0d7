/*
 * Writes the removal record and keeps it readable whole. begin makes the journal folder
 * owner-only, writes the header and the item folder lines under the name plus partSuffix, locks
 * and syncs that file, then renames it into place and syncs the folder, so the record appears
 * under its own name only with those lines on disk. The object then appends one line per call at
 * the end, keeping in m_size the length of the whole lines so that a torn write can be cut back.
 * Only own-folder lines are synced; drop unlinks the record through the folder descriptor it
 * holds.
 */
#include "removal/AsideJournal.h"

#include "platform/SystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Loops until every byte is out: a write of 100 bytes taken as 60 and then 40 returns 0, a failed
// write interrupted by a signal (EINTR) retries at the same offset, and a write that takes nothing
// returns EIO so the loop cannot spin.
int writeAll(int fd, const QByteArray &bytes)
{
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t count = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0 && errno != EINTR)
            return errno;
        if (count == 0)
            return EIO;
        if (count > 0)
            written += count;
    }
    return 0;
}

// The journal's folder, made owner-only when missing; -1 with errno set.
int openJournalFolder()
{
    const QString journal = AsideJournal::folderPath();
    // mkpath makes the missing parents with default modes; only the last folder gets the
    // owner-only mode, and one that already exists keeps its mode.
    QDir().mkpath(QFileInfo(journal).path());
    if (::mkdir(QFile::encodeName(journal).constData(), S_IRWXU) != 0 && errno != EEXIST)
        return -1;
    return ::open(QFile::encodeName(journal).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

QString AsideJournal::folderPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/removing"_L1;
}

std::unique_ptr<AsideJournal> AsideJournal::begin(const QByteArray &name, const std::vector<AsideRecord::Folder> &folders)
{
    const int journalFd = openJournalFolder();
    if (journalFd < 0)
        return nullptr;
    // Written under a name of its own first, locked, so that a recovery never reads half a record.
    const QByteArray partName = name + partSuffix;
    // O_EXCL refuses a part file left under the same name instead of reusing it, O_NOFOLLOW
    // refuses a link there, and O_APPEND puts every later write at the end.
    const int fd = ::openat(journalFd, partName.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            S_IRUSR | S_IWUSR);
    QByteArray text = AsideRecord::header();
    for (const AsideRecord::Folder &folder : folders)
        text += AsideRecord::itemFolderLine(folder);
    // The size of the header and item folder lines becomes m_size, the point a torn append is cut
    // back to.
    std::unique_ptr<AsideJournal> record(new AsideJournal(fd, journalFd, name, text.size()));
    if (fd < 0)
        return nullptr;
    // The lock belongs to the open file, so it stays held across the rename: the record is locked
    // from the moment its final name appears.
    int error = ::flock(fd, LOCK_EX) != 0 ? errno : writeAll(fd, text);
    if (!error && ::fdatasync(fd) != 0)
        error = errno;
    if (!error && ::renameat(journalFd, partName.constData(), journalFd, name.constData()) != 0)
        error = errno;
    // Syncing the folder makes the rename itself last; the data was synced before it, so the final
    // name never points at unsynced lines.
    if (!error && ::fsync(journalFd) != 0)
        error = errno;
    if (error) {
        ::unlinkat(journalFd, partName.constData(), 0);
        // Set again because unlinkat may have changed errno.
        errno = error;
        return nullptr;
    }
    return record;
}

int AsideJournal::addOwnFolder(const AsideRecord::OwnFolder &own)
{
    // Synced because an item moves into the folder right after; a folder missing from the record
    // would not be found again.
    return append(AsideRecord::ownFolderLine(own), true);
}

int AsideJournal::addLink(const AsideRecord::Link &link)
{
    return append(AsideRecord::linkLine(link), false);
}

void AsideJournal::addTrash(const QByteArray &trashPath)
{
    append(AsideRecord::trashLine(trashPath), false);
}

void AsideJournal::addTrashInfo(const AsideRecord::TrashInfo &info)
{
    append(AsideRecord::trashInfoLine(info), false);
}

int AsideJournal::append(const QByteArray &line, bool synced)
{
    // One write of one whole line, at the end (O_APPEND). A line cut short (a full disk, a quota)
    // is cut off again, so that the record reads whole.
    if (const int error = writeAll(m_record.get(), line)) {
        // With m_size at 300 and a 40-byte line of which 25 were written before a full disk, the
        // file is 325 bytes and is cut back to 300; m_size moves only after a whole line.
        if (::ftruncate(m_record.get(), m_size) != 0)
            SystemLog::write(u"Could not cut the torn last line off the removal record %1/%2: %3"_s.arg(
                folderPath(), QFile::decodeName(m_name), QString::fromLocal8Bit(::strerror(errno))));
        return error;
    }
    m_size += line.size();
    // A failed sync keeps the line and m_size as written and returns its errno.
    return synced && ::fdatasync(m_record.get()) != 0 ? errno : 0;
}

void AsideJournal::drop()
{
    ::unlinkat(m_folder.get(), m_name.constData(), 0);
}
