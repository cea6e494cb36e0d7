#pragma once

#include <QColor>
#include <QFont>

// The texts of the results rows: a dark name over a grey subtitle, in fonts of the given size.
QColor vx_resultRowNameColor();
QColor vx_resultRowSubtitleColor();
// The texts of a file that cannot be removed: a grey still readable on the row's background,
// light on a dark selection.
QColor vx_resultRowIssueColor(bool darkSelection);
QFont vx_resultRowFont(qreal points, bool bold);
