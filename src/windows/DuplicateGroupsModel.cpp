/*
 * Holds the fixed list of duplicate groups for one scan and answers each row's name, icon, sizes,
 * counts, type and category in separate roles. The constructor folds the search key and finds the
 * category of every group once, and counts the groups per category. Tick counts and tick sizes are
 * summed from the members' flags on each ask, so they go stale only until selectionDidChange emits
 * dataChanged for the rows concerned.
 */
#include "windows/DuplicateGroupsModel.h"

#include "foundation/RQMemoryFormatter.h"
#include "scanning/RQDuplicateFiles.h"
#include "scanning/RQFile.h"

#include <QLocale>

DuplicateGroupsModel::DuplicateGroupsModel(Groups groups, QObject *parent)
    : QAbstractListModel(parent), m_groups(std::move(groups))
{
    // Folded once here, so that a keystroke only compares.
    m_searchKeys.reserve(m_groups.size());
    // categoryOf returns 0 to 8, so every group lands in one slot of the nine-slot totals.
    m_categories.reserve(m_groups.size());
    for (const auto &group : m_groups) {
        m_searchKeys.push_back(foldedForSearch(group->fileName()));
        const qint64 category = categoryOf(*group);
        m_categories.push_back(static_cast<qint8>(category));
        ++m_categoryTotals[category];
    }
    // Slot 0 is overwritten with the count of every group; a package that is not an application,
    // counted there above, is therefore counted only as part of the whole.
    m_categoryTotals[AllCategories] = static_cast<qsizetype>(m_groups.size());
}

int DuplicateGroupsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_groups.size());
}

QVariant DuplicateGroupsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return {};
    const RQDuplicateFiles &group = *m_groups[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case FileNameRole:
        return group.fileName();
    case Qt::AccessibleTextRole:
        return accessibleText(group);
    case Qt::DecorationRole:
        // Asked only for the rows that are painted, so icons are made for those alone.
        return group.icon();
    case TotalSizeRole:
        return group.totalSize();
    case CountRole:
        return group.count();
    case SelectedCountRole:
        // Walks the group's members on every ask; see selectedCountOf.
        return selectedCountOf(group);
    case SelectedFileSizeRole:
        return selectedSizeOf(group);
    case UTIRole:
        return group.UTI();
    case IsPackageRole:
        return group.isPackage();
    case IsDirectoryRole:
        return group.isDirectory();
    case FileTypeRole:
        return group.fileType();
    case CategoryRole:
        return categoryAt(index.row());
    case SearchKeyRole:
        return searchKeyAt(index.row());
    default:
        return {};
    }
}

QString DuplicateGroupsModel::accessibleText(const RQDuplicateFiles &group)
{
    static const RQMemoryFormatter formatter;
    // A default QLocale formats the counts as numbers of the current locale.
    const QLocale locale;
    return tr("%1, %2 copies, %3, %4 ticked")
        .arg(group.fileName(), locale.toString(group.count()), formatter.stringFromBytes(group.totalSize()),
             locale.toString(selectedCountOf(group)));
}

qsizetype DuplicateGroupsModel::totalForCategory(qint64 category) const
{
    // Out-of-range numbers read the OtherFiles slot rather than past the array.
    return m_categoryTotals[normalizedCategory(category)];
}

void DuplicateGroupsModel::selectionDidChange(int firstRow, int lastRow)
{
    // Also guards the empty model, where the no-argument form passes 0 and -1.
    if (firstRow > lastRow)
        return;
    emit dataChanged(index(firstRow), index(lastRow),
                     {SelectedCountRole, SelectedFileSizeRole, Qt::AccessibleTextRole});
}

void DuplicateGroupsModel::selectionDidChange()
{
    selectionDidChange(0, rowCount() - 1);
}

qint64 DuplicateGroupsModel::categoryOf(const RQDuplicateFiles &group)
{
    if (group.isDirectory()) {
        if (!group.isPackage())
            return Folders;
        // A package that is not an application returns AllCategories, counted in no category of
        // its own.
        return group.fileType() == RQFile::Application ? Applications : AllCategories;
    }
    switch (group.fileType()) {
    case RQFile::Image: return Images;
    case RQFile::Document: return Documents;
    case RQFile::Movie: return Movies;
    case RQFile::Audio: return AudioFiles;
    case RQFile::Archive: return Archives;
    case RQFile::Other: return OtherFiles;
    default: return AllCategories;
    }
}

qint64 DuplicateGroupsModel::normalizedCategory(qint64 category)
{
    // 0 to 7 are kept; 8, -1 or 42 all give OtherFiles.
    return category >= AllCategories && category < OtherFiles ? category : OtherFiles;
}

QString DuplicateGroupsModel::foldedForSearch(const QString &text)
{
    // "Café" decomposes into "Cafe" and a combining accent; the accent is a mark and is dropped,
    // and case folding gives "cafe".
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar character : decomposed) {
        if (!character.isMark())
            folded.append(character);
    }
    return folded.toCaseFolded();
}

qsizetype DuplicateGroupsModel::selectedCountOf(const RQDuplicateFiles &group)
{
    qsizetype selected = 0;
    for (const auto &member : group.duplicates())
        selected += member->isSelected() ? 1 : 0;
    return selected;
}

double DuplicateGroupsModel::selectedSizeOf(const RQDuplicateFiles &group)
{
    // Summed in double, as the group's own selected size is.
    double total = 0;
    for (const auto &member : group.duplicates()) {
        if (member->isSelected())
            total += member->fileSize();
    }
    return total;
}
