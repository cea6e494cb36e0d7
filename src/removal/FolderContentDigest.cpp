#include "removal/FolderContentDigest.h"

#include "removal/FolderDescent.h"
#include "scanning/RQDirectory.h"

#include <QHashFunctions>

#include <cstring>
#include <vector>

namespace {

// The finaliser of splitmix64: every bit of the value reaches every bit of the answer.
std::uint64_t mixed(std::uint64_t value)
{
    value ^= value >> 30;
    value *= 0xbf58476d1ce4e5b9ULL;
    value ^= value >> 27;
    value *= 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

// An entry's path below the folder, as one number made from its folder's and its own name.
std::uint64_t pathHash(std::uint64_t folderPath, const char *name, std::size_t length)
{
    // Seed 0: the same in every process, whatever QT_HASH_SEED says.
    return mixed(folderPath + 0x9e3779b97f4a7c15ULL + qHashBits(name, length, 0));
}

// The one record of an entry, whichever side met it.
std::uint64_t entryHash(std::uint64_t path, const RQFileIdentity &identity)
{
    // A folder's own size depends on its file system and its history, not on what it holds; what
    // it holds is in its entries' records and its time.
    const std::int64_t size = identity.kind == RQFileIdentity::Kind::Directory ? 0 : identity.size;
    std::uint64_t hash = path;
    for (const std::uint64_t field : {static_cast<std::uint64_t>(identity.kind), identity.device, identity.inode,
                                      static_cast<std::uint64_t>(size),
                                      static_cast<std::uint64_t>(identity.modificationTimeNs),
                                      static_cast<std::uint64_t>(identity.changeTimeNs)})
        hash = mixed(hash + 0x9e3779b97f4a7c15ULL + field);
    return hash;
}

} // namespace

// A stack of the folders on the way down, each with the next child to meet.
std::uint64_t FolderContentDigest::ofScannedFolder(const RQDirectory &folder)
{
    struct Level
    {
        const RQDirectory *folder;
        std::size_t nextChild;
        std::uint64_t path;
    };
    std::vector<Level> levels{{&folder, 0, 0}};
    std::uint64_t sum = 0;
    QByteArray name;
    while (!levels.empty()) {
        Level &level = levels.back();
        if (level.nextChild == level.folder->children().size()) {
            levels.pop_back();
            continue;
        }
        const RQFile &child = *level.folder->children()[level.nextChild++];
        name.clear();
        child.appendNameInFolderUtf8(name);
        const std::uint64_t path = pathHash(level.path, name.constData(), std::size_t(name.size()));
        sum += entryHash(path, child.identity());
        if (const auto *subfolder = dynamic_cast<const RQDirectory *>(&child))
            levels.push_back({subfolder, 0, path});
    }
    return sum;
}

std::optional<std::uint64_t> FolderContentDigest::ofEntry(int folderFd, const QByteArray &name,
                                                          const RQFileIdentity &identity)
{
    FolderDescent walk(folderFd, name, dev_t(identity.device), ino_t(identity.inode), false);
    if (walk.start() != 0)
        return std::nullopt;
    // The path numbers of the folders on the way down.
    std::vector<std::uint64_t> paths{0};
    std::uint64_t sum = 0;
    for (;;) {
        switch (walk.next()) {
        case FolderDescent::Step::Entry: {
            if (walk.statusError())
                return std::nullopt;
            const std::uint64_t path = pathHash(paths.back(), walk.name(), std::strlen(walk.name()));
            sum += entryHash(path, walk.identity());
            if (walk.identity().kind != RQFileIdentity::Kind::Directory)
                break;
            if (walk.enter() != 0)
                return std::nullopt;
            paths.push_back(path);
            break;
        }
        case FolderDescent::Step::Leave:
            paths.pop_back();
            break;
        case FolderDescent::Step::End:
            return sum;
        case FolderDescent::Step::Failed:
            return std::nullopt;
        }
    }
}
