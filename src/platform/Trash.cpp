#include "platform/Trash.h"

#include "platform/DecodedName.h"
#include "platform/FileDescriptor.h"
#include "platform/RenameWithoutReplacing.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QByteArray infoSuffix = QByteArrayLiteral(".trashinfo");

// A folder of a trash on another volume must be this user's own real folder, not a link:
// others may write at a volume's root. The home trash lies in the user's own home, where a
// link is the user's own doing. Made owner-only when missing. -1 with errno set when unusable.
int openTrashFolder(int parentFd, const char *name, bool onSharedVolume)
{
    if (::mkdirat(parentFd, name, S_IRWXU) != 0 && errno != EEXIST)
        return -1;
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (onSharedVolume ? O_NOFOLLOW : 0);
    const int fd = ::openat(parentFd, name, flags);
    if (fd < 0 || !onSharedVolume)
        return fd;
    struct stat status {};
    const int error = ::fstat(fd, &status) != 0 ? errno : status.st_uid != ::getuid() ? EACCES : 0;
    if (error) {
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

int openFolderAtPath(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The trash on a volume other than the home trash's: "<root>/.Trash/<uid>" when "<root>/.Trash"
// is a real, sticky folder and "<uid>" can be made or found there, else "<root>/.Trash-<uid>".
// trashPath names the one opened. -1 with errno set when neither can be used.
int openVolumeTrash(const QString &root, dev_t device, QString &trashPath)
{
    const FileDescriptor rootFd(openFolderAtPath(root));
    struct stat status {};
    if (rootFd.get() < 0 || ::fstat(rootFd.get(), &status) != 0)
        return -1;
    if (status.st_dev != device) {
        errno = EXDEV;
        return -1;
    }
    const QByteArray uid = QByteArray::number(::getuid());
    // Judged on the opened folder itself, so that it cannot be swapped after the check.
    const FileDescriptor shared(::openat(rootFd.get(), ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (shared.get() >= 0 && ::fstat(shared.get(), &status) == 0 && (status.st_mode & S_ISVTX)
        && (::mkdirat(shared.get(), uid.constData(), S_IRWXU) == 0 || errno == EEXIST)) {
        trashPath = root + "/.Trash/"_L1 + QString::fromLatin1(uid);
        return openTrashFolder(shared.get(), uid.constData(), true);
    }
    trashPath = root + "/.Trash-"_L1 + QString::fromLatin1(uid);
    return openTrashFolder(rootFd.get(), QByteArray(".Trash-" + uid).constData(), true);
}

// The file system of the home trash, or of the folder it would be made in (its nearest existing
// folder), through links, as the home trash may be one.
std::optional<dev_t> homeTrashDevice()
{
    struct stat status {};
    for (QString path = Trash::homeTrashPath(); !path.isEmpty(); path = QFileInfo(path).path()) {
        if (::stat(QFile::encodeName(path).constData(), &status) == 0)
            return status.st_dev;
        if (path == QFileInfo(path).path())
            break;
    }
    return std::nullopt;
}

// 0, or the errno that keeps the home trash from being made.
int makeHomeTrashFolder(const QString &trash)
{
    if (trash.isEmpty())
        return ENOENT;
    if (QFileInfo(trash).isDir())
        return 0;
    errno = 0;
    if (!QDir().mkpath(QFileInfo(trash).path()))
        return errno ? errno : EIO;
    if (::mkdir(QFile::encodeName(trash).constData(), S_IRWXU) != 0 && errno != EEXIST)
        return errno;
    return QFileInfo(trash).isDir() ? 0 : ENOTDIR;
}

// The trash for an item whose folder lies on device: the home trash for items on its own file
// system, else the volume's own, without touching the home trash, so that a home trash that
// cannot be made fails only its own items. trashPath names it. -1 with errno set when there is
// none to use.
int openTrashFor(const QString &folderPath, dev_t device, bool &onSharedVolume, QString &trashPath)
{
    onSharedVolume = false;
    if (homeTrashDevice() == device) {
        trashPath = Trash::homeTrashPath();
        if (const int error = makeHomeTrashFolder(trashPath)) {
            errno = error;
            return -1;
        }
        const int home = openFolderAtPath(trashPath);
        struct stat status {};
        if (home < 0 || (::fstat(home, &status) == 0 && status.st_dev == device))
            return home;
        // Replaced by a link to elsewhere since it was judged: the item's volume decides.
        ::close(home);
    }
    onSharedVolume = true;
    // The item's folder may be gone (an item put aside by a removal that did not finish): its
    // nearest folder that is still there tells the volume.
    QString existing = folderPath;
    while (!QFileInfo::exists(existing) && QFileInfo(existing).path() != existing)
        existing = QFileInfo(existing).path();
    const QStorageInfo volume(existing);
    if (!volume.isValid()) {
        errno = ENOENT;
        return -1;
    }
    return openVolumeTrash(volume.rootPath(), device, trashPath);
}

// Whether the item's own folder lies on a mount that takes no writes.
bool isOnReadOnlyMount(int itemFolderFd)
{
    struct statvfs volume {};
    return ::fstatvfs(itemFolderFd, &volume) == 0 && (volume.f_flag & ST_RDONLY);
}

// The error of a trash that cannot take the item, naming the item. When the item's own mount is
// read-only it could not be removed in any way, which the file-system error says; a trash that
// is read-only where the item is not (a home mounted read-only over the same file system) is
// the trash's failure.
RQError trashError(int errnoValue, const QString &path, int itemFolderFd)
{
    if (errnoValue == EROFS && isOnReadOnlyMount(itemFolderFd))
        return RQError::fileSystemError(errnoValue, path);
    return RQError(QString::fromLatin1(Trash::errorDomain), Trash::NotWritable,
                   u"\u201c%1\u201d couldn\u2019t be moved to the Trash."_s.arg(QFileInfo(path).fileName()),
                   std::make_shared<const RQError>(RQError::posixError(errnoValue)));
}

QByteArray infoText(const QString &absolutePath, const QByteArray &deletionDate)
{
    return "[Trash Info]\nPath=" + QFile::encodeName(absolutePath).toPercentEncoding("/") + "\nDeletionDate="
        + deletionDate + '\n';
}

int writeAll(int fd, const QByteArray &text)
{
    for (qsizetype written = 0; written < text.size();) {
        const ssize_t count = ::write(fd, text.constData() + written, size_t(text.size() - written));
        if (count < 0 && errno != EINTR)
            return errno;
        if (count == 0)
            return EIO;
        if (count > 0)
            written += count;
    }
    return 0;
}

// A new info file "<name>.trashinfo" holding text: 0, EEXIST when the name is taken, or the
// errno that stops the item (a full disk, a quota, a folder that takes no entry).
int makeInfoFile(int infoFd, const QByteArray &name, const QByteArray &text)
{
    const QByteArray fileName = name + infoSuffix;
    const int fd = ::openat(infoFd, fileName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            S_IRUSR | S_IWUSR);
    if (fd < 0)
        return errno;
    int error = writeAll(fd, text);
    if (::close(fd) != 0 && !error)
        error = errno;
    if (error)
        ::unlinkat(infoFd, fileName.constData(), 0);
    return error;
}

} // namespace

QString Trash::homeTrashPath()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : data + "/Trash"_L1;
}

std::optional<RQError> Trash::makeHomeTrash()
{
    const QString trash = homeTrashPath();
    if (const int error = makeHomeTrashFolder(trash))
        return RQError::fileSystemError(error, trash.isEmpty() ? u"Trash"_s : trash);
    return std::nullopt;
}

std::optional<RQError> Trash::moveItemToTrash(const QString &path, QString *pathInTrash)
{
    const QString absolutePath = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QFileInfo item(absolutePath);
    const FileDescriptor itemFolder(openFolderAtPath(item.path()));
    if (itemFolder.get() < 0)
        return RQError::fileSystemError(errno, path);
    // Nothing to move makes no trash.
    struct stat status {};
    if (::fstatat(itemFolder.get(), QFile::encodeName(item.fileName()).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return RQError::fileSystemError(errno, absolutePath);
    // The item's folder decides: the move renames the item within its folder's file system.
    if (::fstat(itemFolder.get(), &status) != 0)
        return RQError::fileSystemError(errno, absolutePath);
    return moveEntryToTrash(itemFolder.get(), status.st_dev, absolutePath, pathInTrash);
}

std::optional<RQError> Trash::moveEntryToTrash(int folderFd, dev_t folderDevice, const QString &path,
                                               QString *pathInTrash, const EntryCheck &check)
{
    const Folders *trash = nullptr;
    QByteArray trashedName;
    if (auto error = moveIntoTrashOf(folderFd, folderDevice, path, trash, trashedName))
        return error;
    if (auto refusal = check ? check(trash->files.get(), trashedName) : std::nullopt) {
        // Put back only where the name is free; else it stays in the trash with its info file.
        const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
        if (renameWithoutReplacing(trash->files.get(), trashedName.constData(), folderFd, name.constData()) == 0)
            ::unlinkat(trash->info.get(), QByteArray(trashedName + infoSuffix).constData(), 0);
        return refusal;
    }
    if (pathInTrash)
        *pathInTrash = trash->path + "/files/"_L1 + decodedName(trashedName);
    return std::nullopt;
}

const Trash::Folders *Trash::openedTrash(const QString &folderPath, dev_t device)
{
    if (const auto opened = m_opened.find(device); opened != m_opened.end())
        return &opened->second;
    bool onSharedVolume = false;
    QString trashPath;
    const FileDescriptor trash(openTrashFor(folderPath, device, onSharedVolume, trashPath));
    if (trash.get() < 0)
        return nullptr;
    FileDescriptor files(openTrashFolder(trash.get(), "files", onSharedVolume));
    if (files.get() < 0)
        return nullptr;
    FileDescriptor info(openTrashFolder(trash.get(), "info", onSharedVolume));
    if (info.get() < 0)
        return nullptr;
    const long longest = ::fpathconf(info.get(), _PC_NAME_MAX);
    return &m_opened.try_emplace(device, trashPath, files.release(), info.release(), longest).first->second;
}

// moveIntoTrash, into the trash of the item's file system; trash is the one it went to.
std::optional<RQError> Trash::moveIntoTrashOf(int itemFolderFd, dev_t device, const QString &path,
                                              const Folders *&trash, QByteArray &trashedName)
{
    const bool keptOpen = m_opened.contains(device);
    trash = openedTrash(QFileInfo(path).path(), device);
    if (!trash)
        return trashError(errno, path, itemFolderFd);
    std::optional<RQError> error = moveIntoTrash(itemFolderFd, path, *trash, trashedName);
    if (!error || !keptOpen)
        return error;
    // Its folders may have gone since an earlier item (a trash emptied folders and all): the item
    // tries once more in the trash as it is found now.
    m_opened.erase(device);
    return moveIntoTrashOf(itemFolderFd, device, path, trash, trashedName);
}

// Moves the entry of itemFolderFd into the trash's files folder under a free name, info file
// first (so that nothing lies in files without its info). trashedName is the name it got.
std::optional<RQError> Trash::moveIntoTrash(int itemFolderFd, const QString &path, const Folders &trash,
                                            QByteArray &trashedName)
{
    const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    const long longest = trash.longestName;
    // A name too long for its info file's is shortened in the trash; the info file names the item
    // whole.
    const QByteArray text = infoText(path, deletionDate());
    int moveError = 0;
    const int error = m_names.placeItem(
        trash.path, name, longest > 0 ? longest - infoSuffix.size() : 0, [&](const QByteArray &candidate) {
            if (m_infoNote)
                m_infoNote(trash.path, candidate);
            if (const int infoError = makeInfoFile(trash.info.get(), candidate, text))
                return infoError;
            moveError =
                renameWithoutReplacing(itemFolderFd, name.constData(), trash.files.get(), candidate.constData());
            if (moveError)
                ::unlinkat(trash.info.get(), QByteArray(candidate + infoSuffix).constData(), 0);
            else
                trashedName = candidate;
            return moveError;
        });
    if (!error)
        return std::nullopt;
    // A name taken in files is the trash's; any other failure of the move is the item's.
    if (moveError && moveError != EEXIST)
        return RQError::fileSystemError(moveError, path);
    return trashError(error, path, itemFolderFd);
}

// The local time of the info files' deletion date, told once a second: telling it reads the
// time zone's file each time.
const QByteArray &Trash::deletionDate()
{
    const qint64 second = QDateTime::currentSecsSinceEpoch();
    if (second != m_deletionSecond) {
        m_deletionSecond = second;
        m_deletionDate = QDateTime::fromSecsSinceEpoch(second).toString(u"yyyy-MM-dd'T'HH:mm:ss"_s).toLatin1();
    }
    return m_deletionDate;
}
