#pragma once

#include "platform/RQError.h"
#include "scanning/RQFileIdentity.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

struct stat;
class RQDirectory;
class UnlinkedFileReleaser;

// Removes items from the disk for good. Symbolic links are never followed: a link is removed
// itself, and a folder is emptied entry by entry through its own descriptors, so a link inside
// it (or a folder swapped for a link meanwhile) never leads outside it. Nothing on another file
// system below the folder is touched. However deep the folder, nothing recurses and few
// descriptors are held (see FolderDescent). Blocking; any thread.
class FileDeleter final
{
public:
    enum class Kind { File, Folder };

    // What a removal took: the bytes of the regular files that went, also when a folder could
    // be removed only in part, and the error that stopped it.
    struct Removal
    {
        std::optional<RQError> error;
        quint64 bytesRemoved = 0;
        // The files below a folder that lost a name there and keep others, whose status change
        // time the removal set.
        std::vector<RQFileIdentity> otherNamesKept;
    };

    FileDeleter() = delete;

    // Removes the item at the path (no trailing "/"); see removeEntry.
    static std::optional<RQError> removeItemAtPath(const QString &path, Kind kind);

    // Removes the entry name of the opened folder; a folder with its whole content. The entry
    // must still be of the kind the scan saw: a folder (not a link to one) for Folder, anything
    // but a folder for File. On a failure inside a folder the removal stops there and answers
    // the first error; what was removed before stays removed. The path names the item in errors.
    static Removal removeEntry(int folderFd, const QByteArray &name, Kind kind, const QString &path);
    // removeEntry for an entry whose status was just read where no other program reaches it (a
    // folder only this program knows), so that it is not read again. Each file below a folder is
    // renamed in its folder to a name of the remover's own before it is read again and unlinked,
    // so that a file another program saves at its name meanwhile is never the one removed; a kill
    // leaves it there under that name. The files whose blocks go
    // with them are handed to the releaser, when given, to be let go of there. With the scan's
    // record of the folder, only what the scan saw goes: each entry's name, kind and identity
    // are matched against the record before it goes, and an entry that the scan did not see
    // there, or saw otherwise, stops the removal with ChangedAfterScan (RemovalError).
    static Removal removeEntryAsRead(int folderFd, const QByteArray &name, const struct stat &status, Kind kind,
                                     const QString &path, UnlinkedFileReleaser *releaser = nullptr,
                                     const RQDirectory *scannedFolder = nullptr);

    // The bytes of the regular files at the entry and below it, on its own file system: what
    // moving it away takes from its place. Links are not followed; what cannot be read counts 0.
    // status is the entry's own, just read by the caller, so that it is not read again.
    static quint64 sizeOfEntry(int folderFd, const QByteArray &name, const struct stat &status);
};
