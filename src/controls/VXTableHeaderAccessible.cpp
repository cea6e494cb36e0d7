/*
 * Answers for one header item: a column or row title read from the model's header data, or the
 * corner, which has no text or rect, reads invisible and takes the pane role. Validity needs a
 * live table with a model and a section below the current column or row count; text, rect and
 * state check it before header() dereferences the table.
 */
#include "controls/VXTableHeaderAccessible.h"

#include <QHeaderView>
#include <QTableView>

VXTableHeaderAccessible::VXTableHeaderAccessible(QTableView *view, Qt::Orientation orientation, int section)
    : VXTableChildAccessible(view)
    , m_orientation(orientation)
    , m_section(section)
{
}

bool VXTableHeaderAccessible::isValid() const
{
    const QTableView *view = this->view();
    if (!view || !view->model())
        return false;
    if (isCorner())
        return true;
    const QAbstractItemModel &model = *view->model();
    const int sections = m_orientation == Qt::Horizontal ? model.columnCount(view->rootIndex())
                                                         : model.rowCount(view->rootIndex());
    // Section 5 of a model that now has 5 columns, for example, is no longer valid.
    return m_section < sections;
}

QString VXTableHeaderAccessible::text(QAccessible::Text textType) const
{
    if (textType != QAccessible::Name || isCorner() || !isValid())
        return {};
    return view()->model()->headerData(m_section, m_orientation, Qt::DisplayRole).toString();
}

QRect VXTableHeaderAccessible::rect() const
{
    // A hidden header, such as the vertical one that VXTableView hides, gives an empty rectangle.
    if (isCorner() || !isValid() || header()->isHidden())
        return {};
    const QHeaderView &shown = *header();
    const QPoint start = shown.viewport()->mapToGlobal(QPoint(0, 0));
    // The section's position inside the scrolled header viewport is added to that viewport's
    // screen origin; a column header spans the header's full height, a row header its full width.
    const int position = shown.sectionViewportPosition(m_section);
    const int size = shown.sectionSize(m_section);
    if (m_orientation == Qt::Horizontal)
        return {start.x() + position, start.y(), size, shown.height()};
    return {start.x(), start.y() + position, shown.width(), size};
}

QAccessible::Role VXTableHeaderAccessible::role() const
{
    if (isCorner())
        return QAccessible::Pane;
    return m_orientation == Qt::Horizontal ? QAccessible::ColumnHeader : QAccessible::RowHeader;
}

QAccessible::State VXTableHeaderAccessible::state() const
{
    QAccessible::State state;
    state.invisible = isCorner() || !isValid() || header()->isHidden();
    return state;
}

QHeaderView *VXTableHeaderAccessible::header() const
{
    // Asked only of a valid header, whose table is there.
    QTableView &table = *view();
    return m_orientation == Qt::Horizontal ? table.horizontalHeader() : table.verticalHeader();
}

bool VXTableHeaderAccessible::isCorner() const
{
    return m_section < 0;
}
