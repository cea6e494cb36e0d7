#include "removal/LeftOverRecovery.h"

#include "platform/FileDescriptor.h"
#include "platform/RenameWithoutReplacing.h"
#include "platform/SystemLog.h"
#include "platform/Trash.h"
#include "removal/AsideJournal.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A record that could not be used gets this after its name once its log line is written.
constexpr QByteArrayView keptSuffix = ".kept";
// A record whose disk was not connected, or whose folder was moved, gets this after its name once
// the user was told.
constexpr QByteArrayView waitingSuffix = ".waiting";

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

const QString leftBy = u"left aside by a removal that did not finish"_s;

QString errnoText(int error)
{
    return QString::fromLocal8Bit(::strerror(error));
}

std::vector<std::string> entryNames(int folderFd)
{
    std::vector<std::string> names;
    const int listFd = ::dup(folderFd);
    DIR *folder = listFd < 0 ? nullptr : ::fdopendir(listFd);
    if (!folder) {
        if (listFd >= 0)
            ::close(listFd);
        return names;
    }
    while (const dirent *entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(folder);
    return names;
}

QByteArray readAll(int fd)
{
    QByteArray bytes;
    char buffer[65536];
    for (ssize_t count; (count = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (count < 0 && errno != EINTR)
            break;
        if (count > 0)
            bytes.append(buffer, count);
    }
    return bytes;
}

// A record (or a record being written) that no running removal holds, opened and locked; -1
// otherwise.
int takeAbandoned(int journalFd, const char *name)
{
    const int fd = ::openat(journalFd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat status {};
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &status) != 0 || status.st_nlink == 0
        || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The opened folder is this user's own and owner-only, as the remover makes them.
bool isMadeAsOwnFolder(int fd)
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::getuid()
        && (status.st_mode & 07777) == S_IRWXU;
}

std::optional<std::size_t> folderIndex(const char *name, std::size_t folderCount)
{
    bool ok = false;
    const qulonglong index = QByteArray(name).toULongLong(&ok);
    if (!ok || QByteArray::number(index) != name || index >= folderCount)
        return std::nullopt;
    return std::size_t(index);
}

// Where a recorded folder was looked for.
enum class Search {
    Found,
    // Nothing at its path, nor where its volume is mounted now.
    Gone,
    // Something else is where it was.
    Other,
    // Its volume is not mounted.
    VolumeAway,
};

bool isOnVolume(int fd, const QByteArray &volume)
{
    return VolumeLocation::volumeOf(fd, volume.first(std::max<qsizetype>(volume.indexOf(':'), 0))) == volume;
}

// The recorded folder opened at its path, or where its volume shows it now when it is mounted
// elsewhere: the same object there (by inode and volume, as the device number may change with
// the mount). pathNow names where it was opened; -1 when it was not found, search saying why.
int openRecordedFolder(const AsideRecord::Folder &folder, QByteArray &pathNow, Search &search)
{
    bool otherSeen = false;
    std::vector<QByteArray> paths{folder.path};
    if (folder.location) {
        const std::vector<QByteArray> elsewhere = folder.location->pathsNow();
        paths.insert(paths.end(), elsewhere.cbegin(), elsewhere.cend());
    }
    for (const QByteArray &path : paths) {
        FileDescriptor fd(::open(path.constData(), folderFlags));
        struct stat status {};
        if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0) {
            otherSeen = otherSeen || errno != ENOENT;
            continue;
        }
        const bool atItsPath = &path == &paths.front();
        const bool same = status.st_ino == folder.inode
            && (atItsPath ? status.st_dev == folder.device : isOnVolume(fd.get(), folder.location->volume));
        if (same) {
            pathNow = path;
            search = Search::Found;
            return fd.release();
        }
        otherSeen = true;
    }
    const bool away = folder.location && paths.size() == 1;
    search = away ? Search::VolumeAway : otherSeen ? Search::Other : Search::Gone;
    return -1;
}

bool isLinkAt(int folderFd, const QByteArray &name, std::uint64_t inode, const QByteArray &target)
{
    struct stat status {};
    if (::fstatat(folderFd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(status.st_mode)
        || status.st_ino != inode)
        return false;
    QByteArray text(qsizetype(target.size() + 1), '\0');
    const ssize_t length = ::readlinkat(folderFd, name.constData(), text.data(), size_t(text.size()));
    return length == target.size() && text.first(length) == target;
}

// The previous version made a removal's link under this name in its own folder, then moved it into
// the item's place: one a kill left waiting there holds no data.
bool isWaitingLink(int ownFd, const char *name)
{
    struct stat status {};
    return std::strcmp(name, "link") == 0 && ::fstatat(ownFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISLNK(status.st_mode);
}

// A record that cannot be used is logged once, then kept under a name the next start passes over.
void keepUnusedRecord(int journalFd, const char *name, const QString &reason)
{
    SystemLog::write(u"Kept the record %1/%2 of a removal that did not finish, and touched nothing it names: %3"_s.arg(
        AsideJournal::folderPath(), QFile::decodeName(name), reason));
    ::renameat(journalFd, name, journalFd, QByteArray(name + keptSuffix).constData());
}

void recoverRecordFile(int journalFd, const char *name, LeftOverRecovery::Outcome &outcome,
                       bool (*recover)(const AsideRecord &, LeftOverRecovery::Outcome &))
{
    if (QByteArrayView(name).endsWith(keptSuffix))
        return;
    const FileDescriptor record(takeAbandoned(journalFd, name));
    if (record.get() < 0)
        return;
    // Its removal died before it was whole, so before any folder was made.
    if (QByteArrayView(name).endsWith(AsideJournal::partSuffix)) {
        ::unlinkat(journalFd, name, 0);
        return;
    }
    const std::optional<AsideRecord> read = AsideRecord::read(readAll(record.get()));
    if (!read) {
        keepUnusedRecord(journalFd, name, u"it does not read whole, or names folders that are not the remover's"_s);
        return;
    }
    const qsizetype disksBefore = outcome.waitingDisks.size();
    const qsizetype foldersBefore = outcome.movedWithTheirFolders.size();
    if (recover(*read, outcome)) {
        ::unlinkat(journalFd, name, 0);
        return;
    }
    // The user hears once of the disks that are not connected and the folders that were moved; the
    // record waits for them.
    if (outcome.waitingDisks.size() == disksBefore && outcome.movedWithTheirFolders.size() == foldersBefore)
        return;
    if (QByteArrayView(name).endsWith(waitingSuffix)) {
        outcome.waitingDisks.resize(disksBefore);
        outcome.movedWithTheirFolders.resize(foldersBefore);
    } else {
        ::renameat(journalFd, name, journalFd, QByteArray(name + waitingSuffix).constData());
    }
}

} // namespace

QString LeftOverRecovery::Outcome::message() const
{
    QStringList parts;
    if (putBack > 0)
        parts.append(putBack == 1 ? u"1 item was put back where it was"_s
                                  : u"%1 items were put back where they were"_s.arg(putBack));
    if (trashed > 0)
        parts.append(trashed == 1 ? u"1 item was moved to the Trash, since its place was taken or its folder is gone"_s
                                  : u"%1 items were moved to the Trash, since their places were taken or their "
                                    u"folders are gone"_s.arg(trashed));
    if (leftAside > 0)
        parts.append(leftAside == 1 ? u"1 item could not be moved and stays in the hidden folder %1"_s.arg(
                                          leftAsideIn.join(u", "_s))
                                    : u"%1 items could not be moved and stay in the hidden folders %2"_s.arg(
                                          QString::number(leftAside), leftAsideIn.join(u", "_s)));
    if (!waitingDisks.isEmpty())
        parts.append(waitingDisks.size() == 1
                         ? u"items wait on a disk that is not connected, the one that was at %1; they are put back "
                           u"once it is connected and Marrowick starts again"_s.arg(waitingDisks.first())
                         : u"items wait on disks that are not connected, those that were at %1; they are put back "
                           u"once these are connected and Marrowick starts again"_s.arg(waitingDisks.join(u", "_s)));
    if (!movedWithTheirFolders.isEmpty())
        parts.append(u"items may wait in hidden folders that were moved or renamed with the folders they were in: "_s
                     + movedWithTheirFolders.join(u", "_s));
    QString told = parts.join(u"; "_s);
    if (!told.isEmpty())
        told[0] = told.at(0).toUpper();
    return u"A removal of duplicates did not finish. "_s + told + u'.';
}

LeftOverRecovery::Outcome LeftOverRecovery::recoverLeftOvers()
{
    Outcome outcome;
    const FileDescriptor journal(::open(QFile::encodeName(AsideJournal::folderPath()).constData(), folderFlags));
    if (journal.get() < 0)
        return outcome;
    const auto recover = [](const AsideRecord &record, Outcome &total) {
        LeftOverRecovery recovery(record);
        const bool done = recovery.recoverRecord();
        total.putBack += recovery.m_outcome.putBack;
        total.trashed += recovery.m_outcome.trashed;
        total.leftAside += recovery.m_outcome.leftAside;
        for (const QString &folder : std::as_const(recovery.m_outcome.leftAsideIn)) {
            if (!total.leftAsideIn.contains(folder))
                total.leftAsideIn.append(folder);
        }
        total.waitingDisks.append(recovery.m_outcome.waitingDisks);
        total.movedWithTheirFolders.append(recovery.m_outcome.movedWithTheirFolders);
        return done;
    };
    for (const std::string &name : entryNames(journal.get()))
        recoverRecordFile(journal.get(), name.c_str(), outcome, recover);
    return outcome;
}

LeftOverRecovery::LeftOverRecovery(const AsideRecord &record)
    : m_record(record)
{
}

LeftOverRecovery::~LeftOverRecovery() = default;

bool LeftOverRecovery::recoverRecord()
{
    bool done = true;
    for (const AsideRecord::OwnFolder &own : m_record.ownFolders)
        done = recoverOwnFolder(own) && done;
    if (done)
        removeInfoFilesWithoutItems();
    return done;
}

// An info file the removal made whose item is not in the trash's files folder: a kill came between
// the two, as an item left its place only after its info file was made. The info file is this
// user's, made by the removal under a name no other had: it names nothing and goes.
void LeftOverRecovery::removeInfoFilesWithoutItems()
{
    // Its files and info folders, by index.
    std::deque<std::pair<FileDescriptor, FileDescriptor>> trashes;
    for (const QByteArray &path : m_record.trashes) {
        const FileDescriptor trash(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        trashes.emplace_back(::openat(trash.get(), "files", folderFlags), ::openat(trash.get(), "info", folderFlags));
    }
    for (const AsideRecord::TrashInfo &info : m_record.trashInfos) {
        const auto &[files, infoFolder] = trashes.at(info.trashIndex);
        const QByteArray infoName = info.name + ".trashinfo";
        struct stat status {};
        if (files.get() < 0 || infoFolder.get() < 0
            || ::fstatat(files.get(), info.name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT
            || ::fstatat(infoFolder.get(), infoName.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(status.st_mode) || status.st_uid != ::getuid())
            continue;
        if (::unlinkat(infoFolder.get(), infoName.constData(), 0) == 0)
            SystemLog::write(u"Removed %1/info/%2 from the Trash: its item never arrived there, as a removal did not "
                             u"finish"_s.arg(QFile::decodeName(m_record.trashes.at(info.trashIndex)),
                                             QFile::decodeName(infoName)));
    }
}

bool LeftOverRecovery::recoverOwnFolder(const AsideRecord::OwnFolder &own)
{
    QByteArray pathNow;
    Search search = Search::Gone;
    const FileDescriptor fd(openRecordedFolder(own.folder, pathNow, search));
    if (search == Search::Gone && isInAMovedItemFolder(own.folder)) {
        noteMovedWithItsFolder(own.folder);
        return false;
    }
    if (search == Search::Gone)
        return true;
    if (search == Search::VolumeAway) {
        noteVolumeAway(own.folder);
        return false;
    }
    if (search == Search::Other || !isMadeAsOwnFolder(fd.get())) {
        SystemLog::write(u"Left %1 alone: it is not the folder a removal that did not finish made there"_s.arg(
            QFile::decodeName(own.folder.path)));
        return false;
    }
    // Its removal still runs, whatever the record's name: it holds the folder locked.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return false;
    const QString ownPath = QFile::decodeName(pathNow);
    bool done = true;
    for (const std::string &name : entryNames(fd.get())) {
        if (isWaitingLink(fd.get(), name.c_str()))
            ::unlinkat(fd.get(), name.c_str(), 0);
        else
            done = recoverSubfolder(fd.get(), name.c_str(), ownPath, own.deletion) && done;
    }
    return done && ::rmdir(pathNow.constData()) == 0;
}

// A folder made in an item's own folder (where the volume's place refused this user) goes with it
// when that folder is moved: not found, it is gone only where its item folder is still there.
bool LeftOverRecovery::isInAMovedItemFolder(const AsideRecord::Folder &own) const
{
    const QByteArray parent = own.path.first(own.path.lastIndexOf('/'));
    for (const AsideRecord::Folder &itemFolder : m_record.itemFolders) {
        if (itemFolder.path != parent)
            continue;
        QByteArray pathNow;
        Search search = Search::Gone;
        const FileDescriptor fd(openRecordedFolder(itemFolder, pathNow, search));
        return search != Search::Found;
    }
    return false;
}

void LeftOverRecovery::noteMovedWithItsFolder(const AsideRecord::Folder &own)
{
    const qsizetype slash = own.path.lastIndexOf('/');
    const QString folder = QFile::decodeName(own.path.first(slash));
    const QString name = QFile::decodeName(own.path.sliced(slash + 1));
    SystemLog::write(u"Could not find %1, %2: the folder it was made in was moved or renamed since, and it may have "
                     u"gone with it"_s.arg(QFile::decodeName(own.path), leftBy));
    m_outcome.movedWithTheirFolders.append(u"\u201c%1\u201d in %2"_s.arg(name, folder));
}

// The disk is named by where it was mounted when the folder was recorded.
void LeftOverRecovery::noteVolumeAway(const AsideRecord::Folder &own)
{
    const QByteArray &inVolume = own.location->pathInVolume;
    const QByteArray mountPoint = own.path.endsWith(inVolume) && own.path.size() > inVolume.size()
        ? own.path.chopped(inVolume.size())
        : own.path.first(std::max<qsizetype>(own.path.lastIndexOf('/'), 1));
    const QString disk = QFile::decodeName(mountPoint);
    SystemLog::write(u"Left %1 as it is, %2: its disk (%3, file system %4) is not connected"_s.arg(
        QFile::decodeName(own.path), leftBy, disk, QString::fromLatin1(own.location->volume)));
    if (!m_outcome.waitingDisks.contains(disk))
        m_outcome.waitingDisks.append(disk);
}

bool LeftOverRecovery::recoverSubfolder(int ownFd, const char *name, const QString &ownPath, bool deletion)
{
    const QString subfolderPath = ownPath + u'/' + QFile::decodeName(name);
    const std::optional<std::size_t> index = folderIndex(name, m_record.itemFolders.size());
    const FileDescriptor fd(index ? ::openat(ownFd, name, folderFlags) : -1);
    if (fd.get() < 0 || !isMadeAsOwnFolder(fd.get())) {
        SystemLog::write(u"Left %1 alone: a removal that did not finish made no such folder"_s.arg(subfolderPath));
        return false;
    }
    const AsideRecord::Folder &itemFolder = m_record.itemFolders.at(*index);
    bool done = true;
    for (const std::string &entry : entryNames(fd.get()))
        done = recoverEntry(fd.get(), QByteArray(entry.c_str()), itemFolder, *index, subfolderPath, deletion) && done;
    return done && ::unlinkat(ownFd, name, AT_REMOVEDIR) == 0;
}

bool LeftOverRecovery::recoverEntry(int subfolderFd, const QByteArray &name, const AsideRecord::Folder &itemFolder,
                                    std::size_t folderIndex, const QString &asidePath, bool deletion)
{
    QByteArray folderPath = itemFolder.path;
    Search search = Search::Gone;
    const FileDescriptor folder(openRecordedFolder(itemFolder, folderPath, search));
    const QString path = QFile::decodeName(folderPath + '/' + name);
    const QString what = deletion ? u", with what was left of it: its deletion had begun"_s : QString();
    if (folder.get() < 0)
        return moveToTrash(subfolderFd, path, asidePath, u"its folder is gone or is another one now"_s + what);
    const int error = renameWithoutReplacing(subfolderFd, name.constData(), folder.get(), name.constData());
    if (error == 0) {
        SystemLog::write(u"Put back %1, %2%3"_s.arg(path, leftBy, what));
        ++m_outcome.putBack;
        return true;
    }
    if (error == EEXIST && exchangeWithOwnLink(folder.get(), subfolderFd, name, folderIndex)) {
        SystemLog::write(u"Put back %1 in the place of the link to its copy that stays, %2%3"_s.arg(path, leftBy, what));
        ++m_outcome.putBack;
        return true;
    }
    const QString reason = error == EEXIST ? u"its place was taken"_s : errnoText(error);
    return moveToTrash(subfolderFd, path, asidePath, reason + what);
}

// The link its removal made stands in the left-over's place: the two change places in one step,
// and only that link goes.
bool LeftOverRecovery::exchangeWithOwnLink(int folderFd, int subfolderFd, const QByteArray &name,
                                           std::size_t folderIndex)
{
    for (const AsideRecord::Link &link : m_record.links) {
        if (link.folderIndex != folderIndex || link.name != name || !isLinkAt(folderFd, name, link.inode, link.target))
            continue;
        if (exchangeNames(subfolderFd, name.constData(), folderFd, name.constData()) != 0)
            return false;
        if (isLinkAt(subfolderFd, name, link.inode, link.target))
            ::unlinkat(subfolderFd, name.constData(), 0);
        return true;
    }
    return false;
}

bool LeftOverRecovery::moveToTrash(int subfolderFd, const QString &path,
                                   const QString &asidePath, const QString &reason)
{
    struct stat folder {};
    if (!m_trash)
        m_trash = std::make_unique<Trash>();
    QString pathInTrash;
    const auto error = ::fstat(subfolderFd, &folder) != 0
        ? std::optional(RQError::fileSystemError(errno, path))
        : m_trash->moveEntryToTrash(subfolderFd, folder.st_dev, path, &pathInTrash);
    if (error) {
        SystemLog::write(u"Left %1 in %2, %3 (%4), and it could not be moved to the Trash: %5"_s.arg(
            path, asidePath, leftBy, reason, error->localizedDescription()));
        ++m_outcome.leftAside;
        const QString ownFolder = asidePath.first(std::max<qsizetype>(asidePath.lastIndexOf(u'/'), 0));
        if (!m_outcome.leftAsideIn.contains(ownFolder))
            m_outcome.leftAsideIn.append(ownFolder);
        return false;
    }
    SystemLog::write(u"Moved %1 to the Trash (%2), %3: %4"_s.arg(path, pathInTrash, leftBy, reason));
    ++m_outcome.trashed;
    return true;
}
