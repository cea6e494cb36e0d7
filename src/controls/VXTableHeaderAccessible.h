#pragma once

#include "controls/VXTableChildAccessible.h"

class QHeaderView;
class QTableView;

// A header cell of a table: a column's or a row's title, or the corner where the two headers
// meet (section -1).
class VXTableHeaderAccessible final : public VXTableChildAccessible
{
public:
    VXTableHeaderAccessible(QTableView *view, Qt::Orientation orientation, int section);

    bool isValid() const override;
    QString text(QAccessible::Text textType) const override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;

private:
    QHeaderView *header() const;
    bool isCorner() const;

    Qt::Orientation m_orientation;
    int m_section;
};
