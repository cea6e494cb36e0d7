/*
 * Answers assistive technology's questions about one body cell of a table. The cell keeps only its
 * row and column and rebuilds a model index from them on every call, so each answer follows the
 * model as it is now. Once the table or its model is gone, or the position lies outside the model,
 * the index is invalid and text, rect and state come back empty. Header lists come from the parent
 * table interface through its child numbering.
 */
#include "controls/VXTableCellAccessible.h"

#include "controls/VXTableViewAccessible.h"

#include <QTableView>

VXTableCellAccessible::VXTableCellAccessible(QTableView *view, int row, int column)
    : VXTableChildAccessible(view)
    , m_row(row)
    , m_column(column)
{
}

bool VXTableCellAccessible::isValid() const
{
    return index().isValid();
}

QString VXTableCellAccessible::text(QAccessible::Text textType) const
{
    const QModelIndex cell = index();
    if (!cell.isValid())
        return {};
    if (textType == QAccessible::Description)
        return cell.data(Qt::AccessibleDescriptionRole).toString();
    if (textType != QAccessible::Name)
        return {};
    const QString told = cell.data(Qt::AccessibleTextRole).toString();
    // The name prefers the accessible-text role and falls back to the shown text when that is
    // empty.
    return told.isEmpty() ? cell.data(Qt::DisplayRole).toString() : told;
}

QRect VXTableCellAccessible::rect() const
{
    const QTableView *view = this->view();
    const QModelIndex cell = index();
    if (!view || !cell.isValid())
        return {};
    // visualRect is in viewport coordinates; moving it by the viewport's screen origin gives the
    // screen rectangle that readers expect.
    return view->visualRect(cell).translated(view->viewport()->mapToGlobal(QPoint(0, 0)));
}

QAccessible::Role VXTableCellAccessible::role() const
{
    return QAccessible::Cell;
}

QAccessible::State VXTableCellAccessible::state() const
{
    QAccessible::State state;
    const QTableView *view = this->view();
    const QModelIndex cell = index();
    if (!view || !cell.isValid())
        return state;
    // A cell scrolled out of the viewport reads invisible.
    state.invisible = !view->viewport()->rect().intersects(view->visualRect(cell));
    state.selected = isSelected();
    // The keyboard is at this cell only while its table has the focus.
    state.focused = view->hasFocus() && view->currentIndex() == cell;
    const QVariant check = cell.data(Qt::CheckStateRole);
    state.checkable = check.isValid();
    // A cell with no check-state data gives an invalid variant, whose toInt is 0, so it reads
    // neither checkable nor checked.
    state.checked = check.toInt() == Qt::Checked;
    const QAbstractItemView::SelectionMode mode = view->selectionMode();
    if (cell.flags().testFlag(Qt::ItemIsSelectable) && mode != QAbstractItemView::NoSelection) {
        state.focusable = true;
        state.selectable = true;
        state.multiSelectable = mode == QAbstractItemView::MultiSelection;
        state.extSelectable = mode == QAbstractItemView::ExtendedSelection;
    }
    return state;
}

void *VXTableCellAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface *>(this);
    return nullptr;
}

int VXTableCellAccessible::columnExtent() const
{
    return 1;
}

QList<QAccessibleInterface *> VXTableCellAccessible::columnHeaderCells() const
{
    // Cells are made only by VXTableViewAccessible::makeChild for its own view, so the parent is
    // that table interface; with 2 columns, column 1's header is child 2.
    auto *table = static_cast<VXTableViewAccessible *>(parent());
    return table ? QList{table->child(table->columnHeaderIndex(m_column))} : QList<QAccessibleInterface *>();
}

int VXTableCellAccessible::columnIndex() const
{
    return m_column;
}

int VXTableCellAccessible::rowExtent() const
{
    return 1;
}

QList<QAccessibleInterface *> VXTableCellAccessible::rowHeaderCells() const
{
    auto *table = static_cast<VXTableViewAccessible *>(parent());
    // With 2 columns, row 1's header is child (1 + 1) × 3 = 6.
    return table ? QList{table->child(table->rowHeaderIndex(m_row))} : QList<QAccessibleInterface *>();
}

int VXTableCellAccessible::rowIndex() const
{
    return m_row;
}

bool VXTableCellAccessible::isSelected() const
{
    const QTableView *view = this->view();
    const QModelIndex cell = index();
    return view && cell.isValid() && view->selectionModel() && view->selectionModel()->isSelected(cell);
}

QAccessibleInterface *VXTableCellAccessible::table() const
{
    return parent();
}

QModelIndex VXTableCellAccessible::index() const
{
    const QTableView *view = this->view();
    if (!view || !view->model())
        return {};
    // Indexes hang under the view's root, as the view shows them.
    return view->model()->index(m_row, m_column, view->rootIndex());
}
