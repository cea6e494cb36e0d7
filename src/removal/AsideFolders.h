#pragma once

#include "platform/FileDescriptor.h"

#include <QByteArray>
#include <QStringList>

#include <deque>
#include <map>
#include <memory>
#include <sys/types.h>
#include <utility>

class AsideJournal;

// Owner-only folders, one beside the items of each folder a removal works in, on the same file
// system, all of one random name for the removal: an item is moved into one before it is checked
// and deleted, so that the name checked is one no other program knows. Before the first is made,
// the journal records where they may be, so that the next start finds what a removal cut short
// left in them. A folder item, whose deletion takes many steps, is moved once more before its
// deletion begins, into a second such folder beside the first (the deletion folder), so that the
// next start finishes a folder a kill left half emptied there instead of putting it back. A few are
// kept at a time; each is removed, when empty, once the removal works elsewhere, and the rest with
// this object. Blocking; one thread at a time.
class AsideFolders final
{
public:
    // Names of these folders start so, so that a left-over can be told from the user's files.
    static constexpr auto namePrefix = ".marrowick-removing-";

    // The name of the deletion folder beside the aside folders of the name.
    static QByteArray deletionFolderName(const QByteArray &asideName);

    // folderPaths: the folders (absolute paths) of the items that may be moved aside.
    explicit AsideFolders(QStringList folderPaths);
    ~AsideFolders();
    AsideFolders(const AsideFolders &) = delete;
    AsideFolders &operator=(const AsideFolders &) = delete;

    // The aside folder for items of the opened folder (of that device and inode), made on first
    // use; -1 with errno set.
    int folderBeside(int folderFd, std::pair<dev_t, ino_t> folderObject);
    // The deletion folder beside the aside folder folderBeside answered for the folder object, made
    // on first use; -1 with errno set.
    int deletionFolderBeside(std::pair<dev_t, ino_t> folderObject);

private:
    struct Aside
    {
        std::unique_ptr<FileDescriptor> parent;
        std::unique_ptr<FileDescriptor> folder;
        std::unique_ptr<FileDescriptor> deletionFolder;
    };
    using Key = std::pair<dev_t, ino_t>;

    // Folders kept at most; the oldest is removed first.
    static constexpr std::size_t foldersKept = 16;

    int makeFolder(int folderFd, const QByteArray &name);
    void beginJournal();
    void removeFolders(const Aside &aside);
    void removeFolder(const Aside &aside, const QByteArray &name);

    QByteArray m_name;
    QByteArray m_deletionName;
    QStringList m_folderPaths;
    std::unique_ptr<AsideJournal> m_journal;
    bool m_journalBegun = false;
    bool m_allRemoved = true;
    std::map<Key, Aside> m_folders;
    std::deque<Key> m_order;
};
