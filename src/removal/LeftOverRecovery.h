#pragma once

#include "removal/AsideRecord.h"

#include <QString>
#include <QStringList>

#include <memory>

class Trash;

// Finds what removals cut short (a crash, a kill) left aside, by their journal records, and puts
// each left-over back where it was, never over anything; where its place holds the link its
// removal made for it (the one its record names, by target and inode), the two change places and
// only that link goes; where anything else holds the place, or its folder is gone or is another
// now, it goes to the Trash of its volume (its info file naming where it was). A folder whose
// deletion had begun goes the same way with what is left of it. Folders are found again where
// their volume is mounted now, by its identifier; a record whose volume is not mounted is kept
// for a start that finds it, and the user is told once which disk it waits for; so is a record of
// a folder made beside items whose folder was moved since, and the user is told where it was. Nothing is
// deleted but the removal's own links and empty folders, and the info files it made in the Trash
// for items that never arrived there. Each outcome has a log line. A record is acted on only when
// it reads whole and names folders of the remover's own form, and a folder only when its owner,
// mode and identity are the ones recorded; any other record is kept, logged once, and never acted
// on, and so is a record whose left-overs could not all be moved. Records of removals that still
// run are left alone, known by the record's lock and by the lock each removal holds on the
// folders it made, so that a copy of a running removal's record is left alone too. Blocking; any
// thread, one recovery at a time per record.
class LeftOverRecovery final
{
public:
    // What a recovery did with the left-overs it found.
    struct Outcome
    {
        int putBack = 0;
        int trashed = 0;
        // Left where they were, with a log line saying where, and tried again at the next start.
        int leftAside = 0;
        // The hidden folders they stay in.
        QStringList leftAsideIn;
        // Where the disks were mounted whose left-overs wait for them to be connected again; each
        // is told at one start only.
        QStringList waitingDisks;
        // The hidden folders (by name and the folder they were in) that were not found where they
        // were made, as that folder was moved since; each is told at one start only.
        QStringList movedWithTheirFolders;

        // Nothing to tell the user.
        bool isEmpty() const
        {
            return putBack == 0 && trashed == 0 && leftAside == 0 && waitingDisks.isEmpty()
                && movedWithTheirFolders.isEmpty();
        }
        // What the user is told of it.
        QString message() const;
    };

    static Outcome recoverLeftOvers();

private:
    explicit LeftOverRecovery(const AsideRecord &record);
    ~LeftOverRecovery();
    LeftOverRecovery(const LeftOverRecovery &) = delete;
    LeftOverRecovery &operator=(const LeftOverRecovery &) = delete;

    // true when nothing of the record's folders is left.
    bool recoverRecord();
    // true when nothing of the folder is left.
    bool recoverOwnFolder(const AsideRecord::OwnFolder &own);
    void noteVolumeAway(const AsideRecord::Folder &own);
    bool isInAMovedItemFolder(const AsideRecord::Folder &own) const;
    void noteMovedWithItsFolder(const AsideRecord::Folder &own);
    void removeInfoFilesWithoutItems();
    bool recoverSubfolder(int ownFd, const char *name, const QString &ownPath, bool deletion);
    bool recoverEntry(int subfolderFd, const QByteArray &name, const AsideRecord::Folder &itemFolder,
                      std::size_t folderIndex, const QString &asidePath, bool deletion);
    bool exchangeWithOwnLink(int folderFd, int subfolderFd, const QByteArray &name, std::size_t folderIndex);
    bool moveToTrash(int subfolderFd, const QString &path, const QString &asidePath,
                     const QString &reason);

    const AsideRecord &m_record;
    std::unique_ptr<Trash> m_trash;
    Outcome m_outcome;
};
