/*
 * Formats and parses the lines of the removal record: a header, then "folder" lines, "aside" or
 * "deleting" lines for the folders a removal made, a "volume" line telling more of the folder line
 * just before it, and "link", "trash" and "info" lines. Numbers are written in decimal and byte
 * strings in lowercase hex, so fields split on single spaces and a path may hold any byte. read
 * accepts a field only in the exact form the writers produce, and an index only into lines read
 * before it. A cut-off last line is dropped unless it could be an item folder line; any other bad
 * line rejects the whole record.
 */
#include "removal/AsideRecord.h"

#include "removal/AsideFolders.h"

#include <QList>

#include <algorithm>
#include <utility>

namespace {

QByteArray number(std::uint64_t value)
{
    return QByteArray::number(qulonglong(value));
}

// The round trip rejects what toULongLong would still take: "007" reads as 7 but prints "7", so it
// fails, as do signs, spaces and empty text.
bool readNumber(const QByteArray &text, std::uint64_t &value)
{
    bool ok = false;
    value = text.toULongLong(&ok);
    return ok && QByteArray::number(qulonglong(value)) == text;
}

// Bytes of any kind (a path is not text) as hexadecimal digits, which hold no space or newline.
bool readBytes(const QByteArray &hex, QByteArray &bytes)
{
    // fromHex skips characters that are not hex digits, so comparing with toHex rejects them,
    // uppercase digits and odd lengths: "0A" decodes to one byte that prints "0a".
    const QByteArray decoded = QByteArray::fromHex(hex);
    if (decoded.toHex() != hex)
        return false;
    bytes = decoded;
    return true;
}

// "volume <volume> <path in it>", after the line of the folder it tells the volume of.
bool readLocation(const QList<QByteArray> &fields, AsideRecord::Folder *folder)
{
    VolumeLocation location;
    // Needs a previous folder line that has no location yet: a volume line after any other kind,
    // or a second one, fails; the volume must not be empty and the path in it must start with "/".
    if (!folder || folder->location || fields.size() != 3 || !readBytes(fields.at(1), location.volume)
        || !readBytes(fields.at(2), location.pathInVolume) || location.volume.isEmpty()
        || !location.pathInVolume.startsWith('/'))
        return false;
    folder->location = location;
    return true;
}

QByteArray locationLine(const AsideRecord::Folder &folder)
{
    if (!folder.location)
        return {};
    return "volume " + folder.location->volume.toHex() + ' ' + folder.location->pathInVolume.toHex() + '\n';
}

bool readFolder(const QList<QByteArray> &fields, qsizetype first, AsideRecord::Folder &folder)
{
    // Exactly three fields from first on: device, inode and the hex path, which must be absolute.
    return fields.size() == first + 3 && readNumber(fields.at(first), folder.device)
        && readNumber(fields.at(first + 1), folder.inode) && readBytes(fields.at(first + 2), folder.path)
        && folder.path.startsWith('/');
}

bool readOwnFolder(const QList<QByteArray> &fields, bool deletion, AsideRecord &record)
{
    AsideRecord::OwnFolder own{{}, deletion};
    if (!readFolder(fields, 1, own.folder))
        return false;
    // The last path component, which must have the shape drawnName gives, so a record can name no
    // other folder as the removal's own.
    const QByteArray name = own.folder.path.mid(own.folder.path.lastIndexOf('/') + 1);
    if (!AsideRecord::isOwnFolderName(name))
        return false;
    record.ownFolders.push_back(own);
    return true;
}

// An index into a list of count lines read before.
bool readIndex(const QByteArray &text, std::size_t count, std::size_t &index)
{
    std::uint64_t value = 0;
    // value >= count refuses a forward reference: with two folder lines read, index 2 fails.
    if (!readNumber(text, value) || value >= count)
        return false;
    index = std::size_t(value);
    return true;
}

// The name of an entry of a folder: not empty, and no "/" in it.
bool readEntryName(const QByteArray &hex, QByteArray &name)
{
    return readBytes(hex, name) && !name.isEmpty() && !name.contains('/');
}

bool readLink(const QList<QByteArray> &fields, AsideRecord &record)
{
    AsideRecord::Link link;
    // The folder index counts only the item folder lines read so far, and the entry name may hold
    // no "/".
    if (fields.size() != 5 || !readIndex(fields.at(1), record.itemFolders.size(), link.folderIndex)
        || !readEntryName(fields.at(2), link.name) || !readNumber(fields.at(3), link.inode)
        || !readBytes(fields.at(4), link.target))
        return false;
    record.links.push_back(link);
    return true;
}

bool readTrash(const QList<QByteArray> &fields, AsideRecord &record)
{
    QByteArray path;
    // A trash's index is its place among the trash lines, which info lines refer to.
    if (fields.size() != 2 || !readBytes(fields.at(1), path) || !path.startsWith('/'))
        return false;
    record.trashes.push_back(path);
    return true;
}

bool readTrashInfo(const QList<QByteArray> &fields, AsideRecord &record)
{
    AsideRecord::TrashInfo info;
    if (fields.size() != 3 || !readIndex(fields.at(1), record.trashes.size(), info.trashIndex)
        || !readEntryName(fields.at(2), info.name))
        return false;
    record.trashInfos.push_back(info);
    return true;
}

// The item folders' lines are written whole before the record gets its name: one cut short is
// damage. Any line after them may be cut short by a full disk or a kill while it is written.
bool isItemFolderLineStart(QByteArrayView torn)
{
    // True when the tail is a prefix of "folder " or begins with it: "fol" and "folder 12 3"
    // match, "link 0" and the empty tail do not.
    const QByteArrayView kind = "folder ";
    return !torn.isEmpty() && kind.startsWith(torn.first(std::min(torn.size(), kind.size())));
}

// lastFolder: the folder of the line before, which a volume line tells more of.
bool readLine(const QByteArray &line, AsideRecord &record, AsideRecord::Folder *&lastFolder)
{
    const QList<QByteArray> fields = line.split(' ');
    const QByteArray &kind = fields.first();
    // Cleared for every line, so a volume line attaches only to the folder line right before it.
    AsideRecord::Folder *previous = std::exchange(lastFolder, nullptr);
    if (kind == "folder") {
        AsideRecord::Folder folder;
        if (!readFolder(fields, 1, folder))
            return false;
        record.itemFolders.push_back(folder);
        // Points into the list; read reserves it so that no push_back moves it.
        lastFolder = &record.itemFolders.back();
        return true;
    }
    if (kind == "aside" || kind == "deleting") {
        if (!readOwnFolder(fields, kind == "deleting", record))
            return false;
        lastFolder = &record.ownFolders.back().folder;
        return true;
    }
    if (kind == "volume")
        return readLocation(fields, previous);
    if (kind == "link")
        return readLink(fields, record);
    if (kind == "trash")
        return readTrash(fields, record);
    if (kind == "info")
        return readTrashInfo(fields, record);
    // A line of an unknown kind rejects the record.
    return false;
}

} // namespace

QByteArray AsideRecord::header()
{
    // read requires the text to begin with exactly this line.
    return QByteArrayLiteral("marrowick removal record 1\n");
}

QByteArray AsideRecord::itemFolderLine(const Folder &folder)
{
    return "folder " + number(folder.device) + ' ' + number(folder.inode) + ' ' + folder.path.toHex() + '\n'
        + locationLine(folder);
}

QByteArray AsideRecord::ownFolderLine(const OwnFolder &own)
{
    // Written with the same fields as a folder line, told apart by its first word.
    return QByteArray(own.deletion ? "deleting " : "aside ") + number(own.folder.device) + ' '
        + number(own.folder.inode) + ' ' + own.folder.path.toHex() + '\n' + locationLine(own.folder);
}

QByteArray AsideRecord::linkLine(const Link &link)
{
    return "link " + number(link.folderIndex) + ' ' + link.name.toHex() + ' ' + number(link.inode) + ' '
        + link.target.toHex() + '\n';
}

QByteArray AsideRecord::trashLine(const QByteArray &trashPath)
{
    return "trash " + trashPath.toHex() + '\n';
}

QByteArray AsideRecord::trashInfoLine(const TrashInfo &info)
{
    return "info " + number(info.trashIndex) + ' ' + info.name.toHex() + '\n';
}

std::optional<AsideRecord> AsideRecord::read(const QByteArray &text)
{
    // Bytes up to and including the last newline; 0 when there is none, so the whole text is then
    // the tail.
    const qsizetype wholeSize = text.lastIndexOf('\n') + 1;
    // Text shorter than the header fails startsWith; a tail that could be a torn folder line
    // rejects the record, since those lines are whole before the rename.
    if (!text.startsWith(header()) || isItemFolderLineStart(text.sliced(wholeSize)))
        return std::nullopt;
    AsideRecord record;
    // Text ending in a newline splits into a last empty element, which is skipped along with any
    // blank line.
    const QList<QByteArray> lines = text.first(wholeSize).sliced(header().size()).split('\n');
    // The folders' lists are reserved, so that lastFolder stays where it points.
    record.itemFolders.reserve(std::size_t(lines.size()));
    record.ownFolders.reserve(std::size_t(lines.size()));
    AsideRecord::Folder *lastFolder = nullptr;
    for (const QByteArray &line : lines) {
        if (!line.isEmpty() && !readLine(line, record, lastFolder))
            return std::nullopt;
    }
    return record;
}

bool AsideRecord::isOwnFolderName(const QByteArray &name)
{
    const QByteArray prefix = AsideFolders::namePrefix;
    // The prefix alone is not a name; the rest must be digits and lowercase letters, as
    // QByteArray::number gives in base 36.
    if (!name.startsWith(prefix) || name.size() == prefix.size())
        return false;
    for (const char character : name.sliced(prefix.size())) {
        if (!((character >= '0' && character <= '9') || (character >= 'a' && character <= 'z')))
            return false;
    }
    return true;
}
