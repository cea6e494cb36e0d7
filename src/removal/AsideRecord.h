#pragma once

#include "platform/VolumeLocation.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

// What the journal holds of one removal, as lines of text: the folders its items lie in, the
// folders it made to move them aside (each with its device and inode, written before an item
// moves into it, and with the line of its volume that follows it), the links it made in the
// place of items, and the info files it made in the Trash for items about to move there. A record is acted on only when it
// reads whole and names folders of the remover's own form. Plain data; any thread.
struct AsideRecord
{
    // A folder of the disk, as it was when recorded; where its file system tells who it is, also
    // where it lies within it, so that it is found again once its volume is mounted elsewhere.
    struct Folder
    {
        QByteArray path;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::optional<VolumeLocation> location;
    };

    // A folder the removal made: items of the item folder of index n lie in its subfolder "n".
    // deletion: an item's deletion had begun there.
    struct OwnFolder
    {
        Folder folder;
        bool deletion = false;
    };

    // A link made in the place of the item name of the item folder of the index.
    struct Link
    {
        std::size_t folderIndex = 0;
        QByteArray name;
        std::uint64_t inode = 0;
        QByteArray target;
    };

    // An info file made in the Trash of the path for an item about to move there, by its name
    // without the info suffix; the trash by its index among the trashes.
    struct TrashInfo
    {
        std::size_t trashIndex = 0;
        QByteArray name;
    };

    std::vector<Folder> itemFolders;
    std::vector<OwnFolder> ownFolders;
    std::vector<Link> links;
    std::vector<QByteArray> trashes;
    std::vector<TrashInfo> trashInfos;

    static QByteArray header();
    static QByteArray itemFolderLine(const Folder &folder);
    static QByteArray ownFolderLine(const OwnFolder &own);
    static QByteArray linkLine(const Link &link);
    static QByteArray trashLine(const QByteArray &trashPath);
    static QByteArray trashInfoLine(const TrashInfo &info);
    // The record, or none when it does not read whole, or names a folder of the remover's that
    // is not of its form (an absolute path whose last name carries the remover's prefix). A last
    // line cut short after the item folders' is passed over: the removal wrote it last and had
    // moved nothing by it yet.
    static std::optional<AsideRecord> read(const QByteArray &text);
    // The name of the folder the removal made is one of its own form.
    static bool isOwnFolderName(const QByteArray &name);
};
