/*
 * Gives every VXTableView a table interface for assistive technology, through a factory that
 * install registers once. Its children form a grid of (rows + 1) × (columns + 1) numbers: 0 is the
 * corner, the rest of the first row are column headers, the first column holds the row headers,
 * and the body cells fill the rest. Children are made on first request, registered with
 * QAccessible and cached by number in m_children; the cache is deleted on a model change and with
 * the interface. Selection questions go to the view's selection model.
 */
#include "controls/VXTableViewAccessible.h"

#include "controls/VXTableCellAccessible.h"
#include "controls/VXTableHeaderAccessible.h"
#include "controls/VXTableView.h"

#include <QItemSelectionModel>
#include <QTableView>

namespace {

QAccessibleInterface *makeInterface(const QString &className, QObject *object)
{
    // Only this exact class name gets the table interface; for any other class the factory
    // declines with nullptr.
    if (className == QLatin1StringView(VXTableView::staticMetaObject.className()))
        return new VXTableViewAccessible(static_cast<QTableView *>(object));
    return nullptr;
}

QList<int> sections(const QModelIndexList &indexes, int (QModelIndex::*section)() const)
{
    QList<int> numbers;
    for (const QModelIndex &index : indexes)
        numbers.append((index.*section)());
    return numbers;
}

} // namespace

VXTableViewAccessible::VXTableViewAccessible(QTableView *view)
    : QAccessibleWidget(view, QAccessible::Table)
{
}

VXTableViewAccessible::~VXTableViewAccessible()
{
    // Children were registered with QAccessible by this interface, which deletes them here.
    forgetChildren();
}

void VXTableViewAccessible::install()
{
    // A function-local static runs its initialiser once, even with threads, so the factory is
    // installed once however many tables are made.
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

QAccessible::State VXTableViewAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // With a current cell the keyboard is at that cell, which reports the focus itself.
    if (view().currentIndex().isValid())
        state.focused = false;
    return state;
}

QAccessibleInterface *VXTableViewAccessible::focusChild() const
{
    const QModelIndex current = view().currentIndex();
    if (!view().hasFocus() || !current.isValid())
        return nullptr;
    // Reports no focus child unless the table has the keyboard focus and a current cell.
    return child(cellIndex(current.row(), current.column()));
}

int VXTableViewAccessible::childCount() const
{
    // 3 rows and 2 columns give 4 × 3 = 12 children.
    return (rowCount() + 1) * (columnCount() + 1);
}

QAccessibleInterface *VXTableViewAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // A number asked for before returns the same registered interface; a new one is made,
    // registered and remembered.
    const auto known = m_children.constFind(index);
    if (known != m_children.constEnd())
        return QAccessible::accessibleInterface(*known);
    QAccessibleInterface *made = makeChild(index);
    m_children.insert(index, QAccessible::registerAccessibleInterface(made));
    return made;
}

int VXTableViewAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child || child->parent() != this)
        return -1;
    // Cells answer from their own row and column; tableCellInterface is not const, hence the cast.
    const auto *cell = const_cast<QAccessibleInterface *>(child)->tableCellInterface();
    if (cell)
        return cellIndex(cell->rowIndex(), cell->columnIndex());
    // Headers are found by their registered id among the children made so far; the result is -1 if
    // none matches.
    return m_children.key(QAccessible::uniqueId(const_cast<QAccessibleInterface *>(child)), -1);
}

QAccessibleInterface *VXTableViewAccessible::childAt(int x, int y) const
{
    // Readers pass screen coordinates; only body cells are hit, and headers and empty space give
    // nullptr.
    const QPoint inViewport = view().viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex cell = view().indexAt(inViewport);
    return cell.isValid() ? child(cellIndex(cell.row(), cell.column())) : nullptr;
}

void *VXTableViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface *VXTableViewAccessible::caption() const
{
    return nullptr;
}

QAccessibleInterface *VXTableViewAccessible::summary() const
{
    return nullptr;
}

QAccessibleInterface *VXTableViewAccessible::cellAt(int row, int column) const
{
    // Out-of-range positions give nullptr rather than a header's number.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    return child(cellIndex(row, column));
}

int VXTableViewAccessible::columnCount() const
{
    const QAbstractItemModel *model = view().model();
    return model ? model->columnCount(view().rootIndex()) : 0;
}

int VXTableViewAccessible::rowCount() const
{
    const QAbstractItemModel *model = view().model();
    return model ? model->rowCount(view().rootIndex()) : 0;
}

QString VXTableViewAccessible::columnDescription(int column) const
{
    const QAbstractItemModel *model = view().model();
    return model ? model->headerData(column, Qt::Horizontal).toString() : QString();
}

QString VXTableViewAccessible::rowDescription(int row) const
{
    const QAbstractItemModel *model = view().model();
    return model ? model->headerData(row, Qt::Vertical).toString() : QString();
}

int VXTableViewAccessible::selectedCellCount() const
{
    return int(selectedCells().size());
}

int VXTableViewAccessible::selectedColumnCount() const
{
    return int(selectedColumns().size());
}

int VXTableViewAccessible::selectedRowCount() const
{
    return int(selectedRows().size());
}

QList<QAccessibleInterface *> VXTableViewAccessible::selectedCells() const
{
    QList<QAccessibleInterface *> cells;
    if (const QItemSelectionModel *selection = view().selectionModel()) {
        // Each selected index gives its cell, so a selected row gives one entry per column.
        for (const QModelIndex &index : selection->selectedIndexes())
            cells.append(cellAt(index.row(), index.column()));
    }
    return cells;
}

QList<int> VXTableViewAccessible::selectedColumns() const
{
    const QItemSelectionModel *selection = view().selectionModel();
    return selection ? sections(selection->selectedColumns(), &QModelIndex::column) : QList<int>();
}

QList<int> VXTableViewAccessible::selectedRows() const
{
    const QItemSelectionModel *selection = view().selectionModel();
    return selection ? sections(selection->selectedRows(), &QModelIndex::row) : QList<int>();
}

bool VXTableViewAccessible::isColumnSelected(int column) const
{
    const QItemSelectionModel *selection = view().selectionModel();
    return selection && selection->isColumnSelected(column, view().rootIndex());
}

bool VXTableViewAccessible::isRowSelected(int row) const
{
    const QItemSelectionModel *selection = view().selectionModel();
    return selection && selection->isRowSelected(row, view().rootIndex());
}

bool VXTableViewAccessible::selectRow(int row)
{
    QItemSelectionModel *selection = view().selectionModel();
    if (!selection || view().selectionMode() == QAbstractItemView::NoSelection || row < 0 || row >= rowCount())
        return false;
    const auto command = view().selectionMode() == QAbstractItemView::SingleSelection
                             ? QItemSelectionModel::ClearAndSelect
                             : QItemSelectionModel::Select;
    // SingleSelection replaces the selection and other modes add to it; the Rows flag widens the
    // column-0 index to the whole row.
    selection->select(view().model()->index(row, 0, view().rootIndex()), command | QItemSelectionModel::Rows);
    return true;
}

bool VXTableViewAccessible::selectColumn(int /*column*/)
{
    // These tables choose whole rows.
    return false;
}

bool VXTableViewAccessible::unselectRow(int row)
{
    QItemSelectionModel *selection = view().selectionModel();
    if (!selection || view().selectionMode() == QAbstractItemView::NoSelection || row < 0 || row >= rowCount())
        return false;
    selection->select(view().model()->index(row, 0, view().rootIndex()),
                      QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
}

bool VXTableViewAccessible::unselectColumn(int /*column*/)
{
    return false;
}

void VXTableViewAccessible::modelChange(QAccessibleTableModelChangeEvent * /*event*/)
{
    // Children read the model live by position; the reader learns of moved rows from the
    // event, and asks again for what it shows.
    forgetChildren();
}

int VXTableViewAccessible::cellIndex(int row, int column) const
{
    // With 2 columns, row 1 column 0 is (1 + 1) × 3 + 0 + 1 = 7, and row 0 column 0 is 4, just
    // after its row header at 3.
    return (row + 1) * (columnCount() + 1) + column + 1;
}

int VXTableViewAccessible::columnHeaderIndex(int column) const
{
    return column + 1;
}

int VXTableViewAccessible::rowHeaderIndex(int row) const
{
    return (row + 1) * (columnCount() + 1);
}

QTableView &VXTableViewAccessible::view() const
{
    // The widget is the QTableView given to the constructor.
    return *static_cast<QTableView *>(widget());
}

QAccessibleInterface *VXTableViewAccessible::makeChild(int index) const
{
    const int perRow = columnCount() + 1;
    // The inverse of cellIndex: 7 with 2 columns gives row 7 / 3 - 1 = 1 and column 7 % 3 - 1 = 0.
    // Child 0 gives row and column -1, so the corner becomes a horizontal header with section -1.
    const int row = index / perRow - 1;
    const int column = index % perRow - 1;
    if (row < 0)
        return new VXTableHeaderAccessible(&view(), Qt::Horizontal, column);
    if (column < 0)
        return new VXTableHeaderAccessible(&view(), Qt::Vertical, row);
    return new VXTableCellAccessible(&view(), row, column);
}

void VXTableViewAccessible::forgetChildren()
{
    // Later calls to child make fresh interfaces.
    for (const QAccessible::Id id : std::as_const(m_children))
        QAccessible::deleteAccessibleInterface(id);
    m_children.clear();
}
