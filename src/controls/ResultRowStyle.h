#pragma once

#include <QColor>
#include <QFont>

class QPainter;
class QStyleOptionViewItem;

// The texts of the results rows: a dark name over a grey subtitle, in fonts of the given size,
// each at 4.5:1 or more on a row and on a selection without focus.
QColor vx_resultRowNameColor();
QColor vx_resultRowSubtitleColor();
// The texts of a file that cannot be removed: a grey still readable on the row's background,
// light on a dark selection.
QColor vx_resultRowIssueColor(bool darkSelection);
QFont vx_resultRowFont(qreal points, bool bold);
// The mark of the row that has the keyboard's focus (its view's current row while the view has
// the focus): a ring inside the row in the highlight colour, unless the row wears the dark
// selection, which only the focused view draws. Nothing for any other row.
void vx_paintResultRowFocus(QPainter &painter, const QStyleOptionViewItem &option, bool darkSelection);
