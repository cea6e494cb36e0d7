#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

// How well text reads on a rendered screen, as the contrast ratio of the web's accessibility
// guidelines: from 1 (no difference) to 21 (black on white).
namespace ScreenContrast {

double ratio(const QColor &one, const QColor &other);

// The contrast of the text drawn in the area of the image: the area's most frequent colour is
// taken as the background and the pixel farthest from it as the text's ink. An area without
// text reads 1. Read at 2x, where the strokes of small text reach their full colour.
double ofTextIn(const QImage &image, const QRect &area);

} // namespace ScreenContrast
