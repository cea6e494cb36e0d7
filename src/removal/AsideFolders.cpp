#include "removal/AsideFolders.h"

#include "platform/RenameWithoutReplacing.h"
#include "platform/SystemLog.h"
#include "platform/Trash.h"
#include "removal/AsideJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Names drawn for a folder before giving up: one that exists is never used.
constexpr int namesDrawn = 16;

QByteArray drawnName()
{
    return QByteArray(AsideFolders::namePrefix) + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
}

// The mount an opened folder belongs to (its device where the kernel does not tell): a rename
// works only within one.
std::uint64_t mountOf(int fd)
{
    struct statx status {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &status) == 0 && (status.stx_mask & STATX_MNT_ID))
        return status.stx_mnt_id;
    return makedev(status.stx_dev_major, status.stx_dev_minor);
}

// The folder the Trash of the items of the opened folder would be made in, when on its mount:
// the XDG data folder for the home volume, else the volume's top. -1 with errno set.
int openPlaceFolder(int itemFolderFd, const QString &itemFolderPath, QString &placePath)
{
    const QString dataFolder = QFileInfo(Trash::homeTrashPath()).path();
    QDir().mkpath(dataFolder);
    for (const QString &candidate : {dataFolder, QStorageInfo(itemFolderPath).rootPath()}) {
        const int fd = ::open(QFile::encodeName(candidate).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0 && mountOf(fd) == mountOf(itemFolderFd)) {
            placePath = candidate;
            return fd;
        }
        if (fd >= 0)
            ::close(fd);
    }
    errno = EXDEV;
    return -1;
}

// The volume's place takes no folder of this user's, or is not on the item's mount (a volume seen
// through a bind mount of a folder below its top).
bool refusesThisUser(int error)
{
    return error == EACCES || error == EPERM || error == EROFS || error == EXDEV;
}

// The folder just made in the parent is this user's own, owner-only, as made: fills in its
// device and inode. 0 or the errno of what is wrong.
int checkMadeFolder(int fd, AsideRecord::Folder &folder)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return errno;
    if (status.st_uid != ::getuid() || (status.st_mode & 07777) != S_IRWXU)
        return EACCES;
    folder.device = status.st_dev;
    folder.inode = status.st_ino;
    return 0;
}

} // namespace

AsideFolders::AsideFolders(QStringList folderPaths)
    : m_name(drawnName())
    , m_folderPaths(std::move(folderPaths))
{
}

AsideFolders::~AsideFolders()
{
    while (!m_places.empty())
        closePlace(m_places.begin()->first);
    // A left-over that could not be put back keeps its record for the next start.
    if (m_journal && m_allRemoved)
        m_journal->drop();
}

int AsideFolders::folderBeside(int folderFd, FolderObject folderObject)
{
    if (!beginJournal()) {
        errno = *m_recordError;
        return -1;
    }
    const auto known = m_folderIndexes.find(folderObject);
    if (known == m_folderIndexes.end()) {
        // Not the folder recorded at its path: another one took its place since.
        errno = ESTALE;
        return -1;
    }
    const std::uint64_t mount = mountOf(folderFd);
    const std::size_t index = known->second;
    if (!m_refusingMounts.contains(mount)) {
        Place *place = placeFor(mount, folderFd, index);
        const int fd = place ? ownSubfolder(*place, place->aside, false, index) : -1;
        if (fd >= 0 || !refusesThisUser(errno)) {
            m_placeOfFolder[folderObject] = {mount, volumePlace};
            return fd;
        }
        m_refusingMounts.insert(mount);
    }
    // One item folder's place at a time, so that its descriptors are few however many folders go.
    const PlaceKey key{mount, index};
    if (m_openItemFolderPlace && *m_openItemFolderPlace != key)
        closePlace(*std::exchange(m_openItemFolderPlace, std::nullopt));
    Place *place = itemFolderPlace(mount, folderFd, index);
    if (!place)
        return -1;
    m_openItemFolderPlace = key;
    m_placeOfFolder[folderObject] = key;
    return ownSubfolder(*place, place->aside, false, index);
}

int AsideFolders::deletionFolderBeside(FolderObject folderObject)
{
    Place &place = m_places.at(m_placeOfFolder.at(folderObject));
    return ownSubfolder(place, place.deletion, true, m_folderIndexes.at(folderObject));
}

bool AsideFolders::placeLink(FolderObject folderObject, int folderFd, const QByteArray &name, const QByteArray &target)
{
    if (::symlinkat(target.constData(), folderFd, name.constData()) != 0)
        return false;
    // Recorded once made, without a sync: a kill before the record is written leaves a link the
    // next start does not know for its own, and the item then goes to the Trash instead of back.
    struct stat link {};
    if (::fstatat(folderFd, name.constData(), &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode)) {
        if (const int error = m_journal->addLink({m_folderIndexes.at(folderObject), name, link.st_ino, target}))
            stopRecording(error);
    }
    return true;
}

void AsideFolders::noteTrashInfo(const QString &trashPath, const QByteArray &name)
{
    if (!beginJournal())
        return;
    auto trash = m_trashIndexes.find(trashPath);
    if (trash == m_trashIndexes.end()) {
        trash = m_trashIndexes.emplace(trashPath, m_trashIndexes.size()).first;
        m_journal->addTrash(QFile::encodeName(trashPath));
    }
    m_journal->addTrashInfo({trash->second, name});
}

bool AsideFolders::beginJournal()
{
    if (m_journalBegun)
        return !m_recordError;
    m_journalBegun = true;
    m_mounts = MountTable::mounts();
    for (const QString &path : std::as_const(m_folderPaths)) {
        const FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat status {};
        if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0 || m_folderIndexes.contains({status.st_dev, status.st_ino}))
            continue;
        m_folderIndexes.emplace(FolderObject{status.st_dev, status.st_ino}, m_itemFolders.size());
        const QByteArray encoded = QFile::encodeName(path);
        m_itemFolders.push_back({encoded, status.st_dev, status.st_ino, VolumeLocation::of(fd.get(), encoded, m_mounts)});
    }
    m_journal = AsideJournal::begin(m_name, m_itemFolders);
    if (m_journal)
        return true;
    stopRecording(errno);
    return false;
}

void AsideFolders::stopRecording(int error)
{
    m_recordError = error;
    SystemLog::write(u"Could not record where this removal puts items aside (%1), so no item was moved from "
                     u"then on: %2"_s.arg(AsideJournal::folderPath(), QString::fromLocal8Bit(::strerror(error))));
}

AsideFolders::Place *AsideFolders::placeFor(std::uint64_t mount, int folderFd, std::size_t index)
{
    if (const auto known = m_places.find({mount, volumePlace}); known != m_places.end())
        return &known->second;
    QString path;
    const int fd = openPlaceFolder(folderFd, QFile::decodeName(m_itemFolders.at(index).path), path);
    if (fd < 0)
        return nullptr;
    Place place;
    place.path = path;
    place.folder = std::make_unique<FileDescriptor>(fd);
    return &m_places.emplace(PlaceKey{mount, volumePlace}, std::move(place)).first->second;
}

// The item's own folder, which this user may write wherever the item may be moved out of it.
AsideFolders::Place *AsideFolders::itemFolderPlace(std::uint64_t mount, int folderFd, std::size_t index)
{
    if (const auto known = m_places.find({mount, index}); known != m_places.end())
        return &known->second;
    const int fd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    Place place;
    place.path = QFile::decodeName(m_itemFolders.at(index).path);
    place.folder = std::make_unique<FileDescriptor>(fd);
    return &m_places.emplace(PlaceKey{mount, index}, std::move(place)).first->second;
}

int AsideFolders::ownSubfolder(Place &place, OwnFolder &own, bool deletion, std::size_t index)
{
    if (own.openIndex == index)
        return own.openSubfolder->get();
    if (!own.folder && makeOwnFolder(place, own, deletion) != 0)
        return -1;
    closeSubfolder(own);
    const QByteArray name = QByteArray::number(qulonglong(index));
    // Inside a folder of this removal's own, which no other user can write.
    if (::mkdirat(own.folder->get(), name.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return -1;
    const int fd = ::openat(own.folder->get(), name.constData(), folderFlags);
    if (fd < 0)
        return -1;
    own.openIndex = index;
    own.openSubfolder = std::make_unique<FileDescriptor>(fd);
    return fd;
}

// 0, or the errno of the failure with errno set to it.
int AsideFolders::makeOwnFolder(Place &place, OwnFolder &own, bool deletion)
{
    for (int drawn = 0; drawn < namesDrawn; ++drawn) {
        const QByteArray name = drawnName();
        if (::mkdirat(place.folder->get(), name.constData(), S_IRWXU) != 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        auto fd = std::make_unique<FileDescriptor>(::openat(place.folder->get(), name.constData(), folderFlags));
        AsideRecord::OwnFolder record{{QFile::encodeName(place.path + u'/') + name, 0, 0, std::nullopt}, deletion};
        int error = fd->get() < 0 ? errno : ::fchmod(fd->get(), S_IRWXU) != 0 ? errno : 0;
        // Locked while it is in use, before it is recorded: a recovery reading any record that
        // names it (a copy of this removal's among them) knows the removal still runs.
        if (!error)
            ::flock(fd->get(), LOCK_EX | LOCK_NB);
        if (!error)
            error = checkMadeFolder(fd->get(), record.folder);
        if (!error)
            record.folder.location = VolumeLocation::of(fd->get(), record.folder.path, m_mounts);
        if (!error && (error = m_journal->addOwnFolder(record)) != 0)
            stopRecording(error);
        if (error) {
            ::unlinkat(place.folder->get(), name.constData(), AT_REMOVEDIR);
            errno = error;
            return error;
        }
        own.folder = std::move(fd);
        own.name = name;
        return 0;
    }
    errno = EEXIST;
    return EEXIST;
}

// Its folders go when empty; one that is not keeps its record for the next start.
void AsideFolders::closePlace(const PlaceKey &key)
{
    const auto place = m_places.find(key);
    removeOwnFolder(place->second, place->second.deletion);
    removeOwnFolder(place->second, place->second.aside);
    m_places.erase(place);
}

void AsideFolders::closeSubfolder(OwnFolder &own)
{
    if (!own.openIndex)
        return;
    const QByteArray name = QByteArray::number(qulonglong(*own.openIndex));
    own.openSubfolder.reset();
    own.openIndex.reset();
    if (::unlinkat(own.folder->get(), name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        m_allRemoved = false;
}

void AsideFolders::removeOwnFolder(const Place &place, OwnFolder &own)
{
    if (!own.folder)
        return;
    closeSubfolder(own);
    if (::unlinkat(place.folder->get(), own.name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        m_allRemoved = false;
}
