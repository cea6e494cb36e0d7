#pragma once

#include "platform/FileDescriptor.h"
#include "removal/AsideRecord.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

// The record, in the application's data folder, of where a removal moves items aside, so that
// what a removal cut short (a crash, a kill) left there is found again (LeftOverRecovery): the
// folders its items lie in are written and synced before anything else, each folder the removal
// makes to move items into is added and synced before an item moves into it, and each link made
// in an item's place is added as it is made. Held locked while its removal runs; dropped once
// its folders are gone. Blocking; one thread at a time.
class AsideJournal final
{
public:
    // Records the item folders under the name; null with errno set when the record cannot be
    // written and synced.
    static std::unique_ptr<AsideJournal> begin(const QByteArray &name, const std::vector<AsideRecord::Folder> &folders);
    ~AsideJournal() = default;
    AsideJournal(const AsideJournal &) = delete;
    AsideJournal &operator=(const AsideJournal &) = delete;

    // Adds a folder the removal made, synced; 0 or the errno of the failure.
    int addOwnFolder(const AsideRecord::OwnFolder &own);
    // Adds a link made in an item's place; 0 or the errno of the failure. Not synced: a link the
    // record misses is only not taken for the removal's own, and its item goes to the Trash
    // instead of back.
    int addLink(const AsideRecord::Link &link);
    // Adds a trash, or an info file about to be made in one, not synced either: a kill leaves the
    // written lines to the next start, which takes away an info file whose item never arrived.
    void addTrash(const QByteArray &trashPath);
    void addTrashInfo(const AsideRecord::TrashInfo &info);
    // The folders are all gone: the record goes too.
    void drop();

    static QString folderPath();
    // A record being written has this after its name, until it is whole.
    static constexpr QByteArrayView partSuffix = ".part";

private:
    AsideJournal(int recordFd, int folderFd, QByteArray name, qsizetype size)
        : m_record(recordFd), m_folder(folderFd), m_name(std::move(name)), m_size(size)
    {
    }

    // 0, or the errno of the write or the sync that failed; the record then holds what it held.
    int append(const QByteArray &line, bool synced);

    // Open and locked while the removal runs: the lock tells a recovery that it still does.
    FileDescriptor m_record;
    FileDescriptor m_folder;
    QByteArray m_name;
    // The bytes of the whole lines written.
    qsizetype m_size;
};
