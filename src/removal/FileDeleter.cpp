#include "removal/FileDeleter.h"

#include "platform/CheckedInstant.h"
#include "platform/FileDescriptor.h"
#include "platform/RenameWithoutReplacing.h"
#include "removal/EntryIdentity.h"
#include "removal/FolderDescent.h"
#include "removal/RemovalError.h"
#include "removal/ScannedInside.h"
#include "removal/UnlinkedFileReleaser.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The walk met an entry the scan did not see there, or saw otherwise; never an errno value.
constexpr int changedAfterScan = -1;

// The name a file below the folder being removed takes in its folder to be checked and unlinked:
// one of the remover's own form, which no other program writes.
constexpr const char *captureName = ".marrowick-entry-being-removed";

// One pass over an entry and everything below it on its file system: removing it, or only
// adding up what removing it would take.
struct Pass
{
    bool removing = true;
    quint64 bytes = 0;
    // Takes the files whose blocks go with their name, when given.
    UnlinkedFileReleaser *releaser = nullptr;
    // What the scan saw below the folder, when only that may go.
    ScannedInside *scanned = nullptr;
    // The files that lost a name here and keep others.
    std::vector<RQFileIdentity> *otherNamesKept = nullptr;
};

// Bytes leave the disk only with a file's last name.
bool isLastNameOfData(const struct stat &status)
{
    return S_ISREG(status.st_mode) && status.st_nlink == 1;
}

// unlinkat refuses a folder, so a file that became one after its check is never emptied. A file
// whose blocks go with it is held open by a path descriptor until the releaser lets it go.
int unlinkFile(int folderFd, const char *name, const struct stat &status, UnlinkedFileReleaser *releaser)
{
    const bool handedOver = releaser && isLastNameOfData(status) && status.st_blocks > 0;
    FileDescriptor held(handedOver ? ::openat(folderFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1);
    if (::unlinkat(folderFd, name, 0) != 0)
        return errno;
    if (held.get() >= 0)
        releaser->release(held.release());
    return 0;
}

int visitFile(int folderFd, const char *name, const struct stat &status, Pass &pass)
{
    if (pass.removing) {
        if (const int error = unlinkFile(folderFd, name, status, pass.releaser))
            return error;
    }
    if (isLastNameOfData(status))
        pass.bytes += quint64(status.st_size);
    return 0;
}

// A file below the folder: renamed to the capture name in its folder, so that a file another
// program saves at its name meanwhile takes the name and is never the one unlinked; read again
// there, and unlinked there only while it is the file the walk read (but for the status change
// time the rename set). Else it gets its name back, never over anything; where the name is taken
// again, it stays under the capture name, which stops the folder's removal.
int removeFileEntry(const FolderDescent &walk, Pass &pass)
{
    const int folderFd = walk.folderFd();
    if (const int error = renameWithoutReplacing(folderFd, walk.name(), folderFd, captureName))
        return error;
    RQFileIdentity captured;
    struct stat status {};
    const int readError = EntryIdentity::read(folderFd, captureName, captured, &status);
    captured.changeTimeNs = walk.identity().changeTimeNs;
    if (readError || captured != walk.identity()) {
        renameWithoutReplacing(folderFd, captureName, folderFd, walk.name());
        return changedAfterScan;
    }
    CheckedInstant::reached();
    if (const int error = visitFile(folderFd, captureName, status, pass))
        return error;
    if (S_ISREG(status.st_mode) && status.st_nlink > 1 && pass.otherNamesKept)
        pass.otherNamesKept->push_back(walk.identity());
    return 0;
}

// The entry the walk just met: a file is visited, a folder entered.
int visitEntry(FolderDescent &walk, dev_t device, Pass &pass)
{
    if (const int error = walk.statusError())
        return error;
    if (pass.scanned && !pass.scanned->matches(walk.name(), walk.identity()))
        return changedAfterScan;
    const struct stat &status = walk.status();
    if (!S_ISDIR(status.st_mode))
        return pass.removing ? removeFileEntry(walk, pass) : visitFile(walk.folderFd(), walk.name(), status, pass);
    if (status.st_dev != device)
        return EXDEV;
    if (const int error = walk.enter())
        return error;
    if (pass.scanned)
        pass.scanned->enter();
    return 0;
}

// The folder entry of the opened folder, of that status, and everything below it, deepest first.
// Adding up goes on past what it cannot read; a removal stops at the first failure.
int visitFolder(int folderFd, const char *name, const struct stat &status, Pass &pass)
{
    FolderDescent walk(folderFd, name, status.st_dev, status.st_ino, true);
    if (const int error = walk.start())
        return error;
    for (;;) {
        switch (walk.next()) {
        case FolderDescent::Step::Entry:
            if (const int error = visitEntry(walk, status.st_dev, pass); error && pass.removing)
                return error;
            break;
        case FolderDescent::Step::Leave:
            if (pass.scanned)
                pass.scanned->leave();
            if (pass.removing && ::unlinkat(walk.folderFd(), walk.name(), AT_REMOVEDIR) != 0)
                // Not empty once the entries it had went: it holds one written after it was read.
                return errno == ENOTEMPTY && pass.scanned ? changedAfterScan : errno;
            break;
        case FolderDescent::Step::End:
            return 0;
        case FolderDescent::Step::Failed:
            return walk.error();
        }
    }
}

int kindErrno(const struct stat &status, FileDeleter::Kind kind)
{
    const bool isFolder = S_ISDIR(status.st_mode);
    if (kind == FileDeleter::Kind::Folder && !isFolder)
        return ENOTDIR;
    if (kind == FileDeleter::Kind::File && isFolder)
        return EISDIR;
    return 0;
}

} // namespace

std::optional<RQError> FileDeleter::removeItemAtPath(const QString &path, Kind kind)
{
    const QFileInfo info(path);
    const FileDescriptor parent(::open(QFile::encodeName(info.path()).constData(),
                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.get() < 0)
        return RQError::fileSystemError(errno, path);
    return removeEntry(parent.get(), QFile::encodeName(info.fileName()), kind, path).error;
}

FileDeleter::Removal FileDeleter::removeEntry(int folderFd, const QByteArray &name, Kind kind, const QString &path)
{
    struct stat status {};
    if (::fstatat(folderFd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return {RQError::fileSystemError(errno, path), 0, {}};
    return removeEntryAsRead(folderFd, name, status, kind, path);
}

FileDeleter::Removal FileDeleter::removeEntryAsRead(int folderFd, const QByteArray &name, const struct stat &status,
                                                    Kind kind, const QString &path, UnlinkedFileReleaser *releaser,
                                                    const RQDirectory *scannedFolder)
{
    std::optional<ScannedInside> scanned;
    if (scannedFolder && kind == Kind::Folder)
        scanned.emplace(*scannedFolder);
    Removal removal;
    Pass pass{true, 0, releaser, scanned ? &*scanned : nullptr, &removal.otherNamesKept};
    int error = kindErrno(status, kind);
    // A folder that becomes anything else after the check is refused by the open with
    // O_DIRECTORY | O_NOFOLLOW.
    if (!error) {
        error = kind == Kind::File ? visitFile(folderFd, name.constData(), status, pass)
                                   : visitFolder(folderFd, name.constData(), status, pass);
    }
    removal.bytesRemoved = pass.bytes;
    if (error == changedAfterScan)
        removal.error = RemovalError::error(RemovalError::ChangedAfterScan);
    else if (error)
        removal.error = RQError::fileSystemError(error, path);
    return removal;
}

quint64 FileDeleter::sizeOfEntry(int folderFd, const QByteArray &name, const struct stat &status)
{
    Pass pass;
    pass.removing = false;
    if (S_ISDIR(status.st_mode))
        visitFolder(folderFd, name.constData(), status, pass);
    else
        visitFile(folderFd, name.constData(), status, pass);
    return pass.bytes;
}
