#include "windows/SelectionPass.h"

#include "scanning/RQDuplicateFiles.h"
#include "scanning/RQFile.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <deque>

namespace {

QString asFolderPath(const QString &path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}

// Calls visit with each folder above the path, outermost first, as its path ending in "/";
// stops at the first for which visit answers true and then answers true itself.
template <typename Visit>
bool anyFolderAbove(const QString &path, Visit visit)
{
    const qsizetype end = path.endsWith(u'/') ? path.size() - 1 : path.size();
    for (qsizetype slash = path.indexOf(u'/', 1); slash >= 0 && slash < end; slash = path.indexOf(u'/', slash + 1)) {
        if (visit(path.first(slash + 1)))
            return true;
    }
    return false;
}

// The groups' indexes, each folder group before every group with a member inside one of its
// members, otherwise in the given order.
std::vector<std::size_t> settlingOrder(const SelectionPass::Groups &groups)
{
    QHash<QString, std::size_t> folderGroups;
    for (std::size_t index = 0; index < groups.size(); ++index) {
        if (!groups[index]->isDirectory())
            continue;
        for (const auto &member : groups[index]->duplicates())
            folderGroups.insert(asFolderPath(member->path()), index);
    }
    std::vector<std::vector<std::size_t>> dependents(groups.size());
    std::vector<std::size_t> waitingFor(groups.size(), 0);
    if (!folderGroups.isEmpty()) {
        for (std::size_t index = 0; index < groups.size(); ++index) {
            for (const auto &member : groups[index]->duplicates()) {
                anyFolderAbove(member->path(), [&](const QString &folder) {
                    const auto holder = folderGroups.constFind(folder);
                    if (holder != folderGroups.cend() && *holder != index) {
                        dependents[*holder].push_back(index);
                        ++waitingFor[index];
                    }
                    return false;
                });
            }
        }
    }
    std::deque<std::size_t> ready;
    for (std::size_t index = 0; index < groups.size(); ++index) {
        if (waitingFor[index] == 0)
            ready.push_back(index);
    }
    std::vector<std::size_t> order;
    order.reserve(groups.size());
    while (!ready.empty()) {
        const std::size_t next = ready.front();
        ready.pop_front();
        order.push_back(next);
        for (const std::size_t dependent : dependents[next]) {
            if (--waitingFor[dependent] == 0)
                ready.push_back(dependent);
        }
    }
    // Folders that hold one another both ways cannot come from one tree; were they given, their
    // groups are settled last, in the given order, rather than left out.
    for (std::size_t index = 0; index < groups.size() && order.size() < groups.size(); ++index) {
        if (waitingFor[index] != 0)
            order.push_back(index);
    }
    return order;
}

// Unticks the members inside kept folders; when there are any, the copy kept only so that
// the group keeps one is no longer needed and is ticked.
void keepWhatKeptFoldersHold(const RQDuplicateFiles &group, const std::shared_ptr<RQFile> &lastCopy,
                             const QSet<QString> &keptFolders)
{
    bool anyHeld = false;
    bool lastCopyHeld = false;
    for (const auto &member : group.duplicates()) {
        const bool held = anyFolderAbove(member->path(),
                                         [&](const QString &folder) { return keptFolders.contains(folder); });
        if (!held)
            continue;
        member->setSelected(false);
        anyHeld = true;
        lastCopyHeld = lastCopyHeld || member == lastCopy;
    }
    if (anyHeld && lastCopy && !lastCopyHeld)
        lastCopy->setSelected(true);
}

} // namespace

void SelectionPass::run(const Groups &groups, const Rule &rule)
{
    QSet<QString> keptFolders;
    for (const std::size_t index : settlingOrder(groups)) {
        const RQDuplicateFiles &group = *groups[index];
        const std::shared_ptr<RQFile> lastCopy = rule(group);
        if (!keptFolders.isEmpty())
            keepWhatKeptFoldersHold(group, lastCopy, keptFolders);
        if (!group.isDirectory())
            continue;
        for (const auto &member : group.duplicates()) {
            if (!member->isSelected())
                keptFolders.insert(asFolderPath(member->path()));
        }
    }
}
