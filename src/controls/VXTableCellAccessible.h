/*
 * Declares the accessible body cell: the shared child base places it under its table as a leaf,
 * and the table-cell interface gives readers its position, an extent of one and its header cells.
 */
#pragma once

#include "controls/VXTableChildAccessible.h"

class QTableView;

// A body cell of a table, read live from the model at its row and column.
class VXTableCellAccessible final : public VXTableChildAccessible, public QAccessibleTableCellInterface
{
public:
    VXTableCellAccessible(QTableView *view, int row, int column);

    bool isValid() const override;
    QString text(QAccessible::Text textType) const override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    int columnExtent() const override;
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    int columnIndex() const override;
    int rowExtent() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override;
    int rowIndex() const override;
    bool isSelected() const override;
    QAccessibleInterface *table() const override;

private:
    QModelIndex index() const;

    // Fixed for the interface's life; the table drops its cells on a model change instead of
    // moving them.
    int m_row;
    int m_column;
};
