/*
 * A table view with no grid, frame or row header that selects whole rows. Its paint event fills
 * background bands across the viewport before the base class paints the rows, and its constructor
 * installs the accessibility factory.
 */
#include "controls/VXTableView.h"

#include "controls/VXTableRowView.h"
#include "controls/VXTableViewAccessible.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>

VXTableView::VXTableView(QWidget *parent)
    : QTableView(parent)
{
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    VXTableViewAccessible::install();
}

std::vector<int> VXTableView::backgroundBandTops(int clipBottom, int rowHeight)
{
    std::vector<int> tops;
    if (rowHeight <= 0 || clipBottom <= 0)
        return tops;
    // One band per row height, starting at rowHeight and stopping at the first that reaches the
    // clip: rowHeight 20 and clipBottom 50 give 20, 40, 60. There are none for a non-positive
    // height or clip.
    for (int top = rowHeight;; top += rowHeight) {
        tops.push_back(top);
        if (top >= clipBottom)
            return tops;
    }
}

std::vector<int> VXTableView::gridBandTops(int rowsBottom, int clipBottom, int rowHeight)
{
    std::vector<int> tops;
    if (rowHeight <= 0)
        return tops;
    // Bands aligned to the rows, from the last row down: rowsBottom 70, clipBottom 120 and
    // rowHeight 20 give tops 50, 70, 90. There are none when the rows reach the clip.
    for (int bottom = rowsBottom; bottom < clipBottom; bottom += rowHeight)
        tops.push_back(bottom - rowHeight);
    return tops;
}

void VXTableView::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(viewport());
        const QRect clip = event->rect();
        const int rowHeight = verticalHeader()->defaultSectionSize();
        // Bands at the viewport's own rhythm first, then bands that follow the rows; the
        // rows' delegates paint over both.
        std::vector<int> tops = backgroundBandTops(clip.bottom() + 1, rowHeight);
        const std::vector<int> rowTops = gridBandTops(rowsBottom(), clip.bottom() + 1, rowHeight);
        tops.insert(tops.end(), rowTops.begin(), rowTops.end());
        for (const int top : tops)
            VXTableRowView::drawBackgroundInRect(painter, QRectF(0, top, viewport()->width(), rowHeight));
    }
    // The painter's scope has ended, so the base class can open its own painter on the viewport.
    QTableView::paintEvent(event);
}

int VXTableView::rowsBottom() const
{
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    if (rows == 0)
        return 0;
    const int last = rows - 1;
    // In viewport coordinates, so scrolling moves it; 0 with no rows or no model.
    return rowViewportPosition(last) + rowHeight(last);
}
