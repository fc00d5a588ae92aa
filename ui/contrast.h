// How well colours read against each other.
#pragma once

#include <QColor>
#include <QImage>

namespace zd {

// The contrast ratio of two colours as the accessibility guidelines measure it: 1 (none) to 21.
double Contrast(const QColor& a, const QColor& b);
// The average colour of a picture's opaque pixels (invalid when it has none).
QColor Ink(const QImage& image);

}  // namespace zd
