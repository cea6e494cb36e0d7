/*
 * Serves the removal sheet's list from shared RQFile pointers. When the model is built, and again
 * after failures, each row's display path gets the leading folders it shares with the path most
 * like it. Failure is looked up in m_errors by the remover's error key, so data, flags, setData
 * and description agree on which rows failed. A tick changes the file itself and posts a
 * notification; showFailures resets the model down to the failed files, unticks them and posts a
 * notification for each one.
 */
#include "windows/RemovalListModel.h"

#include "controls/ResultsNotifications.h"
#include "foundation/RQMemoryFormatter.h"
#include "platform/NotificationCenter.h"
#include "platform/gui/FileIconProvider.h"
#include "platform/gui/PreviewKeyFilter.h"
#include "removal/KMHSFileRemover.h"
#include "scanning/RQFile.h"
#include "windows/DuplicateDetailsModel.h"
#include "windows/RemovalRowMessage.h"

#include <QApplication>
#include <QStyle>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

// The leading folders, ending in "/", that two paths share.
qsizetype sharedFolderLength(const QString &one, const QString &other)
{
    qsizetype same = 0;
    const qsizetype shorter = std::min(one.size(), other.size());
    // With "/a/bc/x" and "/a/bd/y" the loop stops at 4 ("/a/b"), and the last "/" at or before
    // index 3 is at 2, which gives a length of 3: "/a/".
    while (same < shorter && one[same] == other[same])
        ++same;
    // With no "/" in the common part, lastIndexOf gives -1, and the +1 makes the length 0.
    return same == 0 ? 0 : one.lastIndexOf(u'/', same - 1) + 1;
}

} // namespace

RemovalListModel::RemovalListModel(FileList files, QObject *parent)
    : QAbstractListModel(parent), m_files(std::move(files))
{
    findSharedFolders();
}

QStringList RemovalListModel::sharedFolders(const QStringList &paths)
{
    // In sorted order the path most like each one is a neighbour.
    std::vector<qsizetype> order(std::size_t(paths.size()));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&paths](qsizetype left, qsizetype right) { return paths[left] < paths[right]; });
    // Results are written by each path's original position, not its sorted one: ["/x/a", "/y/b",
    // "/x/c"] gives ["/x/", "/", "/x/"], since /y/b shares only the root with its neighbour /x/c.
    QStringList shared(paths.size());
    for (std::size_t place = 0; place < order.size(); ++place) {
        const QString &path = paths[order[place]];
        qsizetype length = 0;
        if (place > 0)
            length = sharedFolderLength(path, paths[order[place - 1]]);
        if (place + 1 < order.size())
            length = std::max(length, sharedFolderLength(path, paths[order[place + 1]]));
        shared[order[place]] = path.left(length);
    }
    return shared;
}

void RemovalListModel::findSharedFolders()
{
    QStringList paths;
    paths.reserve(qsizetype(m_files.size()));
    for (const auto &file : m_files)
        paths.append(displayPath(*file));
    // The folders are worked out over the paths as displayed, so a folder's trailing "/" does not
    // count as shared.
    m_sharedFolders = sharedFolders(paths);
}

int RemovalListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_files.size());
}

QString RemovalListModel::displayPath(const RQFile &file)
{
    QString path = file.path();
    // The size check keeps the root "/" as it is.
    if (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

bool RemovalListModel::hasFailed(const RQFile &file) const
{
    return m_errors.contains(KMHSFileRemover::errorKeyForFile(file));
}

QString RemovalListModel::messageForFile(const RQFile &file) const
{
    const auto found = m_errors.constFind(KMHSFileRemover::errorKeyForFile(file));
    // A file with no recorded error gives an empty message.
    return found == m_errors.constEnd() ? QString() : removalRowMessage(*found);
}

QVariant RemovalListModel::data(const QModelIndex &index, int role) const
{
    // An invalid index or a child index gives no data for any role.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto &file = m_files[std::size_t(index.row())];
    const bool failed = hasFailed(*file);
    switch (role) {
    case Qt::DisplayRole:
    case FileNameRole:
        return displayPath(*file);
    case SharedFolderRole:
        // value() gives an empty string if the list is shorter than the rows.
        return m_sharedFolders.value(index.row());
    case Qt::AccessibleTextRole:
        return accessibleText(*file);
    case Qt::AccessibleDescriptionRole:
        return description(*file);
    case Qt::DecorationRole:
        return failed ? QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning)
                      : FileIconProvider::iconForFile(file->path());
    // The row's subtitle line: the file's creation date, as in the results, or once it failed
    // the failure's message (the line may be elided; the tip holds it whole).
    case CreationDateTextRole:
        return failed ? messageForFile(*file) : DuplicateDetailsModel::creationDateText(file->creationDate());
    case Qt::ToolTipRole:
        return u"%1\n%2"_s.arg(displayPath(*file), description(*file));
    case FileRole:
        return QVariant::fromValue(file);
    case FileSizeRole:
        return file->fileSize();
    case IsSelectedRole:
        return file->isSelected();
    case Qt::CheckStateRole:
        return file->isSelected() ? Qt::Checked : Qt::Unchecked;
    case HasIssueRole:
        return failed;
    default:
        return {};
    }
}

Qt::ItemFlags RemovalListModel::flags(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // A failed row loses its tick box, and setData refuses any row without the checkable flag.
    if (!hasFailed(*m_files[std::size_t(index.row())]))
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool RemovalListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !flags(index).testFlag(Qt::ItemIsUserCheckable))
        return false;
    const auto &file = m_files[std::size_t(index.row())];
    // A partial check counts as ticked.
    file->setSelected(value.value<Qt::CheckState>() != Qt::Unchecked);
    // The accessible text is listed because it includes the tick.
    emit dataChanged(index, index, {Qt::CheckStateRole, IsSelectedRole, Qt::AccessibleTextRole});
    // The notification carries the file's raw pointer; the model keeps ownership through its
    // shared pointer.
    NotificationCenter::defaultCenter().post(RQDidToggleSelectedNotification, file.get());
    return true;
}

QString RemovalListModel::accessibleText(const RQFile &file) const
{
    // One formatter is built on first use and shared by every call.
    static const RQMemoryFormatter formatter;
    return u"%1, %2, %3"_s.arg(displayPath(file), formatter.stringFromBytes(file.fileSize()),
                               file.isSelected() ? tr("ticked") : tr("not ticked"));
}

// A failed row says why, and can still be shown in the file manager; the others can be ticked.
QString RemovalListModel::description(const RQFile &file) const
{
    const QString first = hasFailed(file) ? messageForFile(file) : PreviewKeyFilter::tickKeyHint();
    return u"%1 %2"_s.arg(first, PreviewKeyFilter::revealKeyHint());
}

bool RemovalListModel::hasSelectedFile() const
{
    return std::any_of(m_files.begin(), m_files.end(), [](const auto &file) { return file->isSelected(); });
}

RemovalListModel::FileList RemovalListModel::selectedFiles() const
{
    FileList selected;
    std::copy_if(m_files.begin(), m_files.end(), std::back_inserter(selected),
                 [](const auto &file) { return file->isSelected(); });
    return selected;
}

void RemovalListModel::showFailures(const KMHSErrorDictionary &errors)
{
    // A reset rather than row removals, because rows go away and every remaining row's flags, icon
    // and texts change.
    beginResetModel();
    m_errors = errors;
    // The failed files keep their earlier order.
    std::erase_if(m_files, [this](const auto &file) { return !hasFailed(*file); });
    // The shared folders are worked out again, among the remaining rows only.
    findSharedFolders();
    // What could not go is no longer one to remove: its box is off, and disabled.
    for (const auto &file : m_files)
        file->setSelected(false);
    endResetModel();
    // Each mark is told as a tick is, so that the totals made from the ticks follow.
    for (const auto &file : m_files)
        NotificationCenter::defaultCenter().post(RQDidToggleSelectedNotification, file.get());
}
