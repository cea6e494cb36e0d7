#include "controls/ResultRowStyle.h"

#include <QPainter>
#include <QStyleOptionViewItem>

QColor vx_resultRowNameColor() { return QColor(0x26, 0x2a, 0x30); }
QColor vx_resultRowSubtitleColor() { return QColor(0x5a, 0x60, 0x69); }
QColor vx_resultRowIssueColor(bool darkSelection)
{
    return darkSelection ? QColor(0xd4, 0xd8, 0xdd) : QColor(0x5a, 0x5f, 0x66);
}

QFont vx_resultRowFont(qreal points, bool bold)
{
    QFont font;
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void vx_paintResultRowFocus(QPainter &painter, const QStyleOptionViewItem &option, bool darkSelection)
{
    // The dark selection is the focused view's own: it marks its row already.
    if (!option.state.testFlag(QStyle::State_HasFocus) || darkSelection)
        return;
    constexpr qreal width = 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(option.palette.color(QPalette::Active, QPalette::Highlight), width));
    // Clear of the row's edges, where the selection draws its border.
    const qreal inset = width / 2 + 3;
    painter.drawRoundedRect(QRectF(option.rect).adjusted(inset, inset, -inset, -inset), 3, 3);
    painter.restore();
}
