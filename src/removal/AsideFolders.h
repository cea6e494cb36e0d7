#pragma once

#include "platform/FileDescriptor.h"
#include "platform/MountTable.h"
#include "removal/AsideRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sys/types.h>
#include <utility>

class AsideJournal;

// Owner-only folders where a removal moves an item before it checks and deletes it, so that the
// name checked is one no other program knows. One per volume, made where the volume's Trash
// would be (the XDG data folder for the home volume, else the volume's top), so that no change
// to the items' folders hides what a kill left there; in it, a subfolder per folder of items.
// Where that place takes no folder of this user's (a volume top only its owner may write), one is
// made in each item's own folder instead, which the user may write where the item may go; it goes
// once the removal works in another folder.
// Each is made new (a name that exists is drawn again, never used), locked while in use, and
// recorded in the journal with its device and inode before an item moves into it; the journal records the items'
// folders first. A folder item, whose deletion takes many steps, is moved once more before its
// deletion begins, into a second such folder of the volume (the deletion folder). Subfolders go
// when empty once the removal works elsewhere, the rest with this object. Blocking; one thread at
// a time.
class AsideFolders final
{
public:
    // Names of these folders start so, so that a left-over can be told from the user's files.
    static constexpr auto namePrefix = ".marrowick-removing-";
    using FolderObject = std::pair<dev_t, ino_t>;

    // folderPaths: the folders (absolute paths) of the items that may be moved aside.
    explicit AsideFolders(QStringList folderPaths);
    ~AsideFolders();
    AsideFolders(const AsideFolders &) = delete;
    AsideFolders &operator=(const AsideFolders &) = delete;

    // The folder for items of the opened folder (of that device and inode), made on first use;
    // -1 with errno set. When the removal cannot be recorded, no item may move: recordError()
    // then tells why.
    int folderBeside(int folderFd, FolderObject folderObject);
    // The deletion folder for items of the folder object folderBeside answered for, made on first
    // use; -1 with errno set.
    int deletionFolderBeside(FolderObject folderObject);
    // Makes a link to the target in the place of the entry name of the opened folder, whose
    // object folderBeside answered for, never over anything, and records it with its inode, so
    // that the next start knows it for the removal's own. false with errno set when none was made;
    // a link made that could not be recorded stops the recording (recordError()).
    bool placeLink(FolderObject folderObject, int folderFd, const QByteArray &name, const QByteArray &target);
    // Records that an info file of the name is about to be made in the trash at the path, so that
    // the next start takes it away should a kill keep its item from arriving.
    void noteTrashInfo(const QString &trashPath, const QByteArray &name);
    // The errno of the record that could not be written and synced; none while it could. Once set,
    // no more items move aside: folderBeside refuses.
    std::optional<int> recordError() const { return m_recordError; }

private:
    struct OwnFolder
    {
        std::unique_ptr<FileDescriptor> folder;
        QByteArray name;
        // The one subfolder kept open: items come in runs, one folder after another.
        std::optional<std::size_t> openIndex;
        std::unique_ptr<FileDescriptor> openSubfolder;
    };
    struct Place
    {
        QString path;
        std::unique_ptr<FileDescriptor> folder;
        OwnFolder aside;
        OwnFolder deletion;
    };

    // A place is the volume's (by its mount), or one item folder's (by its mount and index) where
    // the volume's refuses this user.
    using PlaceKey = std::pair<std::uint64_t, std::size_t>;
    static constexpr std::size_t volumePlace = std::size_t(-1);

    bool beginJournal();
    // A record that could not be written stops the items from moving aside from now on.
    void stopRecording(int error);
    Place *placeFor(std::uint64_t mount, int folderFd, std::size_t index);
    Place *itemFolderPlace(std::uint64_t mount, int folderFd, std::size_t index);
    int ownSubfolder(Place &place, OwnFolder &own, bool deletion, std::size_t index);
    int makeOwnFolder(Place &place, OwnFolder &own, bool deletion);
    void closePlace(const PlaceKey &key);
    void closeSubfolder(OwnFolder &own);
    void removeOwnFolder(const Place &place, OwnFolder &own);

    QByteArray m_name;
    QStringList m_folderPaths;
    std::vector<AsideRecord::Folder> m_itemFolders;
    std::map<FolderObject, std::size_t> m_folderIndexes;
    // As the removal began: where the folders lie within their volumes is told by it.
    std::vector<MountTable::Mount> m_mounts;
    std::unique_ptr<AsideJournal> m_journal;
    // The trashes recorded, with their index in the record.
    std::map<QString, std::size_t> m_trashIndexes;
    bool m_journalBegun = false;
    std::optional<int> m_recordError;
    bool m_allRemoved = true;
    std::map<PlaceKey, Place> m_places;
    // Mounts whose volume place refused this user: their items' own folders serve instead, one
    // at a time.
    std::set<std::uint64_t> m_refusingMounts;
    std::optional<PlaceKey> m_openItemFolderPlace;
    // The place of the folder object folderBeside answered for last.
    std::map<FolderObject, PlaceKey> m_placeOfFolder;
};
