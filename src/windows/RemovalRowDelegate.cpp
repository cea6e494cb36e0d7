/*
 * Paints each removal-sheet row as a column holding the file's icon, followed by the file row
 * cell, which gets the row's rect shrunk by cellRect. Size hints and mouse and key events are
 * passed to that cell with the same shrunk rect, so a click hits the tick box where it is painted.
 */
#include "windows/RemovalRowDelegate.h"

#include "controls/HSTableCellView.h"
#include "controls/ResultsTableColors.h"
#include "platform/gui/PlainText.h"

#include <QAbstractItemView>
#include <QIcon>
#include <QPainter>

namespace {

constexpr int iconMargin = 8;

QStyleOptionViewItem inCell(const QStyleOptionViewItem &option)
{
    // A copy of the row's option whose rect is shrunk to the cell's part of the row.
    QStyleOptionViewItem cell(option);
    cell.rect = RemovalRowDelegate::cellRect(option.rect);
    return cell;
}

} // namespace

RemovalRowDelegate::RemovalRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_cell(HSFileCellView::CheckBox | HSFileCellView::Texts)
{
}

QRect RemovalRowDelegate::iconRect(const QRect &row)
{
    // Vertically centred, one pixel lower: a row 48 high with its top at 0 has center().y() of 23,
    // so the icon spans 8 to 39.
    return QRect(row.left() + iconMargin, row.center().y() - iconSize / 2 + 1, iconSize, iconSize);
}

QRect RemovalRowDelegate::cellRect(const QRect &row)
{
    // With an icon of 32 and a margin of 8, the cell starts 40 pixels right of the row's left
    // edge, where the icon ends.
    return row.adjusted(iconSize + iconMargin, 0, 0, 0);
}

void RemovalRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    m_cell.paint(painter, inCell(option), index);
    // Saving and restoring the painter keeps the fill and the icon from changing the painter state
    // the view uses for later rows.
    painter->save();
    // The icon's column wears the selection the cell paints for the rest of the row.
    if (option.state.testFlag(QStyle::State_Selected)) {
        // From the row's left edge to the pixel before the cell, across the row's full height.
        const QRect column(option.rect.topLeft(), QPoint(cellRect(option.rect).left() - 1, option.rect.bottom()));
        painter->fillRect(column, HSTableCellView::isDarkStyle(option)
                                      ? option.palette.color(QPalette::Active, QPalette::Highlight)
                                      : vxTableViewColor_secondarySelection());
    }
    // The model gives the caution icon for a failed row and the file's own icon otherwise.
    index.data(Qt::DecorationRole).value<QIcon>().paint(painter, iconRect(option.rect));
    painter->restore();
}

QSize RemovalRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // As wide as the list makes it: the row never asks for a horizontal scroll bar. Its height
    // follows the texts as they wrap in the list's width.
    QStyleOptionViewItem row(option);
    if (const auto *list = qobject_cast<const QAbstractItemView *>(option.widget))
        row.rect.setWidth(list->viewport()->width());
    // A width of 0 asks for no width of its own.
    return QSize(0, m_cell.sizeHint(inCell(row), index).height());
}

bool RemovalRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    // Called through the base class, where editorEvent is public; in QStyledItemDelegate it is
    // protected.
    QAbstractItemDelegate &cell = m_cell;
    return cell.editorEvent(event, model, inCell(option), index);
}

bool RemovalRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index)
{
    // The plain tip is tried first; if it does not handle the event, the default tip behaviour
    // runs.
    return rq_showPlainToolTip(event, view, index) || QStyledItemDelegate::helpEvent(event, view, option, index);
}
