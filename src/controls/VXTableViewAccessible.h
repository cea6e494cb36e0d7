#pragma once

#include <QAccessibleWidget>
#include <QHash>

class QTableView;

// What assistive technology reads of a table: its corner, header and body cells, numbered as
// the view numbers them in its own focus and selection events. Only the current cell of a
// table that has the keyboard focus reads as focused, so that a window holding two tables
// reports one focused item; the table itself reads as focused only while it has no current cell.
class VXTableViewAccessible final : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit VXTableViewAccessible(QTableView *view);
    ~VXTableViewAccessible() override;
    Q_DISABLE_COPY_MOVE(VXTableViewAccessible)

    // Registers the interface for every VXTableView; idempotent.
    static void install();

    QAccessible::State state() const override;
    QAccessibleInterface *focusChild() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QAccessibleInterface *caption() const override;
    QAccessibleInterface *summary() const override;
    QAccessibleInterface *cellAt(int row, int column) const override;
    int columnCount() const override;
    int rowCount() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedCellCount() const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    QList<QAccessibleInterface *> selectedCells() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    bool unselectRow(int row) override;
    bool unselectColumn(int column) override;
    void modelChange(QAccessibleTableModelChangeEvent *event) override;

    // The child numbers of a body cell and of the header cells above and beside it: the first
    // row holds the corner and the column headers, the first column the row headers.
    int cellIndex(int row, int column) const;
    int columnHeaderIndex(int column) const;
    int rowHeaderIndex(int row) const;

private:
    QTableView &view() const;
    QAccessibleInterface *makeChild(int index) const;
    void forgetChildren();

    // The interfaces made so far, by child number, registered with QAccessible.
    mutable QHash<int, QAccessible::Id> m_children;
};
