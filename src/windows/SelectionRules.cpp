#include "windows/SelectionRules.h"

#include "foundation/RQStringPath.h"
#include "removal/RemovalList.h"
#include "scanning/RQDirectory.h"
#include "scanning/RQDuplicateFiles.h"
#include "scanning/RQFile.h"
#include "services/Preferences.h"
#include "windows/DuplicateDetailsModel.h"
#include "windows/SelectionPass.h"

#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Still there as the scan saw it, from one lstat: a folder is still a folder, a file still a
// regular file of the same size.
bool isOnDiskAsScanned(const RQFile &file)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(file.path()).constData(), &status) != 0)
        return false;
    if (file.isDirectory())
        return S_ISDIR(status.st_mode);
    return S_ISREG(status.st_mode) && static_cast<double>(status.st_size) == file.fileSize();
}

bool liesInsideAny(const QString &path, const std::vector<QString> &sortedFolderPaths)
{
    // Only the path's own ancestors (and itself as a folder) can hold it: look each one up.
    for (qsizetype slash = path.indexOf(u'/', 1); slash >= 0; slash = path.indexOf(u'/', slash + 1)) {
        if (std::binary_search(sortedFolderPaths.begin(), sortedFolderPaths.end(), path.first(slash + 1)))
            return true;
    }
    return !path.endsWith(u'/')
        && std::binary_search(sortedFolderPaths.begin(), sortedFolderPaths.end(), path + u'/');
}

bool isTicked(const RQDuplicateFiles &group)
{
    return std::any_of(group.duplicates().begin(), group.duplicates().end(),
                       [](const auto &member) { return member->isSelected(); });
}

// What a group holds, as the scan told it apart: the kind and the digest of its content.
using Content = std::pair<bool, Sha1Digest::Bytes>;

std::optional<Content> contentOf(const RQFile &item)
{
    const std::optional<Sha1Digest> digest = item.folderDigestContribution();
    if (!digest)
        return std::nullopt;
    return Content{item.isDirectory(), digest->bytes()};
}

// The folders of the groups that stay whole: unticked, inside no ticked folder, on disk as
// scanned, and not inside another such folder, so that each item below them is seen once.
std::vector<const RQDirectory *> stayingFolders(const SelectionRules::Groups &groups,
                                                const std::vector<QString> &tickedFolderPaths)
{
    std::map<QString, const RQDirectory *> staying;
    for (const auto &group : groups) {
        if (!group->isDirectory())
            continue;
        for (const auto &member : group->duplicates()) {
            if (!member->isSelected() && !liesInsideAny(member->path(), tickedFolderPaths)
                && isOnDiskAsScanned(*member))
                staying.emplace(member->path(), static_cast<const RQDirectory *>(member.get()));
        }
    }
    std::vector<QString> stayingPaths;
    for (const auto &entry : staying)
        stayingPaths.push_back(entry.first);
    std::vector<const RQDirectory *> outermost;
    for (const auto &[path, folder] : staying) {
        const QString parentPath = path.left(path.lastIndexOf(u'/', -2) + 1);
        if (!liesInsideAny(parentPath, stayingPaths))
            outermost.push_back(folder);
    }
    return outermost;
}

// The first unticked copy of each wanted content below the folders, where the copy is inside no
// ticked folder and still on disk as scanned. A walk with a stack of its own, which ends once
// every content has its copy.
std::map<Content, std::shared_ptr<RQFile>> copiesBelow(const std::vector<const RQDirectory *> &folders,
                                                       std::set<Content> wanted)
{
    std::map<Content, std::shared_ptr<RQFile>> found;
    std::vector<const RQDirectory *> pending(folders.begin(), folders.end());
    while (!pending.empty() && !wanted.empty()) {
        const RQDirectory *folder = pending.back();
        pending.pop_back();
        for (const auto &child : folder->children()) {
            // A ticked item goes, and all it holds with it.
            if (child->isSelected())
                continue;
            if (const auto content = contentOf(*child); content && wanted.contains(*content)
                && isOnDiskAsScanned(*child)) {
                wanted.erase(*content);
                found.emplace(*content, child);
            }
            if (child->isDirectory())
                pending.push_back(static_cast<const RQDirectory *>(child.get()));
        }
    }
    return found;
}

// Each ticked group that keeps no member, with the copy of its content that stays inside a folder
// of the groups that stays, member or not; null where no copy stays.
std::map<const RQDuplicateFiles *, std::shared_ptr<RQFile>>
copiesStayingInFolders(const SelectionRules::Groups &groups, const std::vector<QString> &tickedFolderPaths)
{
    std::map<const RQDuplicateFiles *, std::shared_ptr<RQFile>> staying;
    std::set<Content> wanted;
    for (const auto &group : groups) {
        if (!isTicked(*group) || SelectionRules::keptCopy(*group, tickedFolderPaths))
            continue;
        staying.emplace(group.get(), nullptr);
        if (const auto content = contentOf(*group->duplicates().front()))
            wanted.insert(*content);
    }
    if (wanted.empty())
        return staying;
    const auto copies = copiesBelow(stayingFolders(groups, tickedFolderPaths), std::move(wanted));
    for (auto &[group, copy] : staying) {
        const auto content = contentOf(*group->duplicates().front());
        if (const auto found = content ? copies.find(*content) : copies.end(); found != copies.end())
            copy = found->second;
    }
    return staying;
}

} // namespace

void SelectionRules::keepOldestOrNewest(const Groups &groups, bool keepOldest)
{
    SelectionPass::run(groups, [keepOldest](const RQDuplicateFiles &group) {
        RQDuplicateFiles::Members ordered = group.duplicates();
        std::stable_sort(ordered.begin(), ordered.end(), [keepOldest](const auto &left, const auto &right) {
            return DuplicateDetailsModel::isBeforeByCreationDate(*left, *right, keepOldest);
        });
        for (std::size_t position = 0; position < ordered.size(); ++position)
            ordered[position]->setSelected(position != 0);
        return ordered.empty() ? nullptr : ordered.front();
    });
}

void SelectionRules::untickAll(const Groups &groups)
{
    for (const auto &group : groups) {
        for (const auto &member : group->duplicates())
            member->setSelected(false);
    }
}

bool SelectionRules::applySegment(qint64 segment, const Groups &chosenGroups)
{
    if (chosenGroups.empty())
        return false;
    switch (segment) {
    case 0:
        untickAll(chosenGroups);
        return true;
    case 1:
    case 2:
        // Each chosen group keeps its own copy; pooling the groups would take whole groups.
        keepOldestOrNewest(chosenGroups, segment == 1);
        return true;
    default:
        return false;
    }
}

void SelectionRules::keepAllFromRootPath(const Groups &groups, const QString &rootPath)
{
    SelectionPass::run(groups, [&rootPath](const RQDuplicateFiles &group) {
        const qsizetype limit = group.count() - 1;
        qsizetype picked = 0;
        std::shared_ptr<RQFile> lastCopy;
        for (const auto &member : group.duplicates()) {
            if (rq_isChildOfPath(member->path(), rootPath)) {
                member->setSelected(false);
            } else if (picked == limit) {
                member->setSelected(false);
                lastCopy = member;
            } else {
                member->setSelected(true);
                ++picked;
            }
        }
        return lastCopy;
    });
}

double SelectionRules::selectedTotal(const Groups &groups)
{
    Files ticked;
    for (const auto &group : groups) {
        for (const auto &member : group->duplicates()) {
            if (member->isSelected())
                ticked.push_back(member);
        }
    }
    // A ticked item inside a ticked folder goes with the folder, whose size holds it already.
    const RemovalList removed(ticked);
    double total = 0;
    for (const auto &item : removed.items())
        total += item->fileSize();
    return total;
}

bool SelectionRules::tickLeavesNoCopy(const RQDuplicateFiles &group)
{
    return std::all_of(group.duplicates().begin(), group.duplicates().end(),
                       [](const auto &member) { return member->isSelected(); });
}

SelectionRules::Groups SelectionRules::whollySelectedGroups(const Groups &groups)
{
    const auto staying = copiesStayingInFolders(groups, tickedFolderPaths(groups));
    Groups wholly;
    for (const auto &group : groups) {
        if (const auto found = staying.find(group.get()); found != staying.end() && !found->second)
            wholly.push_back(group);
    }
    return wholly;
}

QString SelectionRules::describeGroups(const Groups &groups)
{
    QStringList lines;
    for (const auto &group : groups) {
        // A copy another program deleted since the scan is no copy that would go.
        const auto copies = std::count_if(group->duplicates().begin(), group->duplicates().end(),
                                          [](const auto &member) { return isOnDiskAsScanned(*member); });
        lines.append(copies == 1 ? u"'%1' (1 copy)"_s.arg(group->fileName())
                                 : u"'%1' (%2 copies)"_s.arg(group->fileName()).arg(copies));
    }
    return lines.join(u'\n');
}

SelectionRules::Files SelectionRules::selectedFiles(const Groups &groups)
{
    // A kept copy left by a cancelled hand-off may have been ticked since.
    for (const auto &group : groups) {
        for (const auto &member : group->duplicates())
            member->setAliasDestinationFile(nullptr);
    }
    const std::vector<QString> folders = tickedFolderPaths(groups);
    const auto stayingInFolders = copiesStayingInFolders(groups, folders);
    Files files;
    for (const auto &group : groups) {
        if (group->selectedFileSize() <= 0)
            continue;
        std::shared_ptr<RQFile> kept = keptCopy(*group, folders);
        if (const auto found = stayingInFolders.find(group.get()); !kept && found != stayingInFolders.end())
            kept = found->second;
        for (const auto &member : group->duplicates()) {
            if (!member->isSelected())
                continue;
            member->setAliasDestinationFile(kept);
            files.push_back(member);
        }
    }
    // The sheet lists what the remover removes: an item inside a ticked folder goes with it.
    return RemovalList(files).items();
}

RemovalHandOff SelectionRules::removalHandOff(const Groups &groups, const Preferences &preferences)
{
    return {selectedFiles(groups), preferences.useTrash(), preferences.useHardLinks()};
}

std::shared_ptr<RQFile> SelectionRules::keptCopy(const RQDuplicateFiles &group,
                                                 const std::vector<QString> &tickedFolderPaths)
{
    for (const auto &member : group.duplicates()) {
        if (!member->isSelected() && !liesInsideAny(member->path(), tickedFolderPaths)
            && isOnDiskAsScanned(*member))
            return member;
    }
    return nullptr;
}

std::vector<QString> SelectionRules::tickedFolderPaths(const Groups &groups)
{
    std::vector<QString> folders;
    for (const auto &group : groups) {
        if (!group->isDirectory())
            continue;
        for (const auto &member : group->duplicates()) {
            if (member->isSelected())
                folders.push_back(member->path());
        }
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}
