/*
 * Presents the copies of the chosen groups as a two-column table: setGroupRows joins the members
 * of the given group rows into entries and orders them oldest first, and sort reorders them later
 * by tick or by date. Every role is read from the RQFile at the moment of asking, so a flag set
 * anywhere shows on the next paint once dataChanged is emitted. A tick from setData or
 * setFileSelected goes through changeSelection, which sets the flag, refreshes the tick roles and
 * asks the groups model for that group's badge; only setFileSelected also posts
 * RQDidToggleSelectedNotification.
 */
#include "windows/DuplicateDetailsModel.h"

#include "foundation/RQMemoryFormatter.h"
#include "platform/NotificationCenter.h"
#include "platform/gui/PreviewKeyFilter.h"
#include "scanning/RQDirectory.h"
#include "scanning/RQDuplicateFiles.h"
#include "scanning/RQFile.h"
#include "windows/DuplicateGroupsModel.h"
#include "controls/ResultsNotifications.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <limits>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The folder part of a path: "/a/b/c" gives "/a/b", "/a/b/" gives "/a", "/x" gives "/", and "name"
// or "/" give an empty string.
QString folderOf(const QString &path)
{
    // A folder's trailing "/" is not a component of its own.
    QStringView trimmed(path);
    if (trimmed.endsWith(u'/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    return slash == 0 ? u"/"_s : trimmed.first(slash).toString();
}

// Orders the entries by a key each, ties in member order. The keys are made once into a
// contiguous list, so that a list of every member sorts in well under a second.
template<typename Key>
void orderByKey(std::vector<DuplicateDetailsModel::Entry> &entries, const Key &keyOf)
{
    using Value = decltype(keyOf(entries.front()));
    // Each tuple is the key, then memberOrder, then the entry's index, so std::sort compares keys
    // first and member order second. decltype does not evaluate keyOf, so an empty list is fine
    // here.
    std::vector<std::tuple<Value, int, std::size_t>> keys;
    keys.reserve(entries.size());
    for (std::size_t index = 0; index < entries.size(); ++index)
        keys.emplace_back(keyOf(entries[index]), entries[index].memberOrder, index);
    std::sort(keys.begin(), keys.end());
    std::vector<DuplicateDetailsModel::Entry> ordered;
    ordered.reserve(entries.size());
    for (const auto &key : keys)
        ordered.push_back(std::move(entries[std::get<2>(key)]));
    entries = std::move(ordered);
}

// Order by creation date, undated entries last in both directions.
void orderByCreationDate(std::vector<DuplicateDetailsModel::Entry> &entries, bool ascending)
{
    constexpr qint64 undated = std::numeric_limits<qint64>::max();
    orderByKey(entries, [ascending](const DuplicateDetailsModel::Entry &entry) {
        const QDateTime date = entry.file->creationDate();
        const qint64 msecs = date.isValid() ? date.toMSecsSinceEpoch() : undated;
        // Descending negates the key rather than flipping the comparison, so the undated value
        // stays at the maximum and sorts last either way: dates 10 and 20 give -10 and -20, so 20
        // comes first, and undated stays after both.
        return ascending || msecs == undated ? msecs : -msecs;
    });
}

// Unticked first when ascending, ticked first when descending.
void orderByTick(std::vector<DuplicateDetailsModel::Entry> &entries, bool ascending)
{
    orderByKey(entries, [ascending](const DuplicateDetailsModel::Entry &entry) {
        // Ascending makes ticked entries true and unticked false, so unticked sort first;
        // descending inverts that.
        return entry.file->isSelected() == ascending;
    });
}

// The outermost ticked folder above the file: the removal takes the file along with it.
QString coveringFolderPath(const RQFile &file)
{
    // The path only of the one found: a path costs a step per level.
    std::shared_ptr<RQDirectory> covering;
    // The walk goes upward, so each later match is higher up and the last one kept is the
    // outermost ticked folder.
    for (auto folder = file.parent(); folder; folder = folder->parent()) {
        if (folder->isSelected())
            covering = folder;
    }
    return covering ? covering->path() : QString();
}

} // namespace

// groups is used without a null check by setGroupRows, the tick paths and selectionDidChange.
DuplicateDetailsModel::DuplicateDetailsModel(DuplicateGroupsModel *groups, QObject *parent)
    : QAbstractTableModel(parent), m_groups(groups)
{
}

int DuplicateDetailsModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

int DuplicateDetailsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DuplicateDetailsModel::data(const QModelIndex &index, int role) const
{
    // An index from another model, such as a proxy, is refused rather than read with a row that is
    // not ours.
    if (!index.isValid() || index.model() != this)
        return {};
    const Entry &entry = m_entries[index.row()];
    const RQFile &file = *entry.file;
    switch (role) {
    case Qt::CheckStateRole:
        if (index.column() != TickColumn)
            return {};
        return file.isSelected() ? Qt::Checked : Qt::Unchecked;
    case Qt::DisplayRole:
        return index.column() == FileColumn ? QVariant(file.fileName()) : QVariant();
    case Qt::AccessibleTextRole:
        return accessibleText(file);
    case Qt::AccessibleDescriptionRole:
    case Qt::ToolTipRole:
        return description(file);
    case FileNameRole:
        return file.fileName();
    case FileRole:
        return QVariant::fromValue(entry.file);
    case GroupRowRole:
        return entry.groupRow;
    case FolderPathRole:
        return folderOf(file.path());
    case FileSizeRole:
        return file.fileSize();
    case CreationDateRole:
        return file.creationDate();
    case CreationDateTextRole:
        return creationDateText(file.creationDate());
    case IsSelectedRole:
        return file.isSelected();
    case HasIssueRole:
        return false;
    case CoveringFolderRole:
        // Walks every ancestor on each ask, which is why the path of only the outermost match is
        // built.
        return coveringFolderPath(file);
    default:
        return {};
    }
}

QVariant DuplicateDetailsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The tick column is too narrow for a title; it says what it is to tools and tips.
    switch (role) {
    case Qt::DisplayRole:
        // The tick column has an empty title but still a tip and an accessible name.
        return section == TickColumn ? QString() : tr("File");
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        return section == TickColumn ? tr("Remove") : tr("File");
    default:
        return QAbstractTableModel::headerData(section, orientation, role);
    }
}

Qt::ItemFlags DuplicateDetailsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Only the tick column is checkable; neither column is editable, so setData is reached only
    // through the check box.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == TickColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool DuplicateDetailsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.model() != this || index.column() != TickColumn
        || role != Qt::CheckStateRole)
        return false;
    // Any state other than Unchecked counts as ticked, so a partial check ticks the file; the
    // notice is posted even when the flag does not change.
    setFileSelected(index.row(), value.value<Qt::CheckState>() != Qt::Unchecked);
    return true;
}

void DuplicateDetailsModel::sort(int column, Qt::SortOrder order)
{
    const bool ascending = order == Qt::AscendingOrder;
    // The persistent indexes are read after layoutAboutToBeChanged and remembered by file, since a
    // row number means a different file after the reorder.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<const RQFile *> filesBefore;
    filesBefore.reserve(before.size());
    for (const QModelIndex &index : before)
        filesBefore.push_back(m_entries[index.row()].file.get());

    if (column == TickColumn)
        orderByTick(m_entries, ascending);
    else
        orderByCreationDate(m_entries, ascending);

    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after.append(index(rowOfFile(filesBefore[i]), before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void DuplicateDetailsModel::setGroupRows(QList<int> groupRows)
{
    // Sorted and deduplicated, so {3, 1, 3} becomes {1, 3} and no group's members are listed
    // twice.
    std::sort(groupRows.begin(), groupRows.end());
    groupRows.erase(std::unique(groupRows.begin(), groupRows.end()), groupRows.end());
    beginResetModel();
    m_groupRows = groupRows;
    m_entries.clear();
    for (const int row : std::as_const(m_groupRows)) {
        for (const auto &member : m_groups->groupAt(row)->duplicates())
            m_entries.push_back({member, row, static_cast<int>(m_entries.size())});
    }
    // The joined list is always shown oldest first, whatever sort was applied before the reset.
    orderByCreationDate(m_entries, true);
    endResetModel();
}

void DuplicateDetailsModel::clear()
{
    // The same reset with no groups: no entries and an empty groupRows.
    setGroupRows({});
}

int DuplicateDetailsModel::rowOfFile(const RQFile *file) const
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [file](const Entry &entry) { return entry.file.get() == file; });
    return found == m_entries.end() ? -1 : static_cast<int>(found - m_entries.begin());
}

void DuplicateDetailsModel::setFileSelected(int row, bool selected)
{
    // The flag is set before the notice goes out, so observers already read the new tick.
    changeSelection(row, selected);
    NotificationCenter::defaultCenter().post(RQDidToggleSelectedNotification,
                                             m_entries[row].file.get());
}

void DuplicateDetailsModel::setFileSelectedWithoutNotice(int row, bool selected)
{
    changeSelection(row, selected);
}

void DuplicateDetailsModel::selectionDidChange()
{
    // With no rows, index(rowCount() - 1, …) would be invalid, so only the badges are refreshed.
    if (!m_entries.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), tickRoles());
    }
    m_groups->selectionDidChange();
}

// The roles whose answers follow a file's tick.
QList<int> DuplicateDetailsModel::tickRoles()
{
    // The tip and accessible texts are listed because they name the tick and the covering folder.
    return {Qt::CheckStateRole, IsSelectedRole,         CoveringFolderRole,
            Qt::ToolTipRole,    Qt::AccessibleTextRole, Qt::AccessibleDescriptionRole};
}

// Both cells of a row read the same, so that whichever has the focus says which copy it is.
QString DuplicateDetailsModel::accessibleText(const RQFile &file)
{
    static const RQMemoryFormatter formatter;
    // A covering folder wins over the file's own flag, since the removal takes the file either
    // way.
    const QString tick = !coveringFolderPath(file).isEmpty() ? tr("removed with its ticked folder")
                         : file.isSelected()                 ? tr("ticked")
                                                             : tr("not ticked");
    return tr("%1 in %2, %3, %4")
        .arg(file.fileName(), folderOf(file.path()), formatter.stringFromBytes(file.fileSize()), tick);
}

// The keys of the row, after the folder that takes the file along, if any.
QString DuplicateDetailsModel::description(const RQFile &file)
{
    const QString folder = coveringFolderPath(file);
    // Without a covering folder the tick key is offered instead, since the file's own tick then
    // decides.
    const QString first = folder.isEmpty() ? PreviewKeyFilter::tickKeyHint()
                                           : tr("Removed with its ticked folder %1.").arg(folder);
    return first + u' ' + PreviewKeyFilter::revealKeyHint();
}

void DuplicateDetailsModel::changeSelection(int row, bool selected)
{
    const Entry &entry = m_entries[row];
    entry.file->setSelected(selected);
    // A folder's tick covers the rows of the files inside it as well.
    const int first = entry.file->isDirectory() ? 0 : row;
    const int last = entry.file->isDirectory() ? rowCount() - 1 : row;
    emit dataChanged(index(first, 0), index(last, ColumnCount - 1), tickRoles());
    m_groups->selectionDidChange(entry.groupRow, entry.groupRow);
}

bool DuplicateDetailsModel::isBeforeByCreationDate(const RQFile &left, const RQFile &right,
                                                   bool ascending)
{
    const QDateTime leftDate = left.creationDate();
    const QDateTime rightDate = right.creationDate();
    // When either date is missing, left comes first only when it alone is dated; two undated files
    // are equal, so neither comes first.
    if (!leftDate.isValid() || !rightDate.isValid())
        return leftDate.isValid() && !rightDate.isValid();
    return ascending ? leftDate < rightDate : rightDate < leftDate;
}

QString DuplicateDetailsModel::creationDateText(const QDateTime &date)
{
    if (!date.isValid())
        return u"---"_s;
    // The system locale is read once, on the first call, and the date is shown in local time with
    // AM or PM.
    static const QLocale locale = QLocale::system();
    return locale.toString(date.toLocalTime(), u"MMM d, yyyy h:mm:ss AP"_s);
}
