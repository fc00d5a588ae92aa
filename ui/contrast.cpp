/*
 * Rates two colours by the ratio of their relative luminances, and reduces a picture to one mean
 * colour that can be rated the same way.
 */
#include "ui/contrast.h"

#include <algorithm>
#include <cmath>

namespace zd {

double Contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double x = luminance(a), y = luminance(b);
    // The lighter colour goes on top, so the order of arguments does not matter. White on black
    // gives 1.05 / 0.05 = 21.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

QColor Ink(const QImage& image) {
    double r = 0, g = 0, b = 0, n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Pixels less than about half opaque would tint the mean with colour that hardly
            // shows.
            if (c.alpha() < 128) continue;
            r += double{c.redF()}, g += double{c.greenF()}, b += double{c.blueF()}, n += 1;
        }
    if (n == 0) return {};
    return QColor::fromRgbF(static_cast<float>(r / n), static_cast<float>(g / n),
                            static_cast<float>(b / n));
}

}  // namespace zd
