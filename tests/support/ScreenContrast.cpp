#include "support/ScreenContrast.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace ScreenContrast {

namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &colour)
{
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

} // namespace

double ratio(const QColor &one, const QColor &other)
{
    const double lighter = std::max(luminance(one), luminance(other));
    const double darker = std::min(luminance(one), luminance(other));
    return (lighter + 0.05) / (darker + 0.05);
}

double ofTextIn(const QImage &image, const QRect &area)
{
    const QRect inside = area.intersected(image.rect());
    std::unordered_map<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb background = 0;
    int most = 0;
    for (const auto &[colour, count] : counts) {
        if (count > most) {
            most = count;
            background = colour;
        }
    }
    double best = 1;
    for (const auto &[colour, count] : counts)
        best = std::max(best, ratio(QColor::fromRgb(colour), QColor::fromRgb(background)));
    return best;
}

} // namespace ScreenContrast
