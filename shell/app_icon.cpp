/*
 * Paints an icon with QPainter in fractions of its pixel size, so one set of shapes serves each
 * resolution. AppIcon has Draw make a pixmap for each listed size and adds them to one QIcon, from
 * which Qt picks the closest fit. Draw places two folder shapes side by side and an arrow below
 * them.
 */
#include "shell/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zd {

namespace {

void Folder(QPainter& p, QRectF r, const QColor& c) {
    QPainterPath path;
    path.moveTo(r.left(), r.top() + r.height() * 0.18);
    path.lineTo(r.left() + r.width() * 0.38, r.top() + r.height() * 0.18);
    path.lineTo(r.left() + r.width() * 0.48, r.top());
    path.lineTo(r.right(), r.top());
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setBrush(c);
    p.drawPath(path);
}

QPixmap Draw(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // The pen scales too: 16 / 40 gives an outline of 0.4 pixels, 256 / 40 one of 6.4.
    p.setPen(QPen(QColor(40, 60, 90), s / 40));
    Folder(p, QRectF(s * 0.04, s * 0.30, s * 0.40, s * 0.34), QColor(250, 200, 70));
    Folder(p, QRectF(s * 0.56, s * 0.30, s * 0.40, s * 0.34), QColor(110, 190, 110));
    p.setBrush(QColor(40, 110, 200));
    QPainterPath arrow;
    arrow.moveTo(s * 0.30, s * 0.76);
    arrow.lineTo(s * 0.62, s * 0.76);
    arrow.lineTo(s * 0.62, s * 0.68);
    arrow.lineTo(s * 0.76, s * 0.82);
    arrow.lineTo(s * 0.62, s * 0.96);
    arrow.lineTo(s * 0.62, s * 0.88);
    arrow.lineTo(s * 0.30, s * 0.88);
    arrow.closeSubpath();
    p.drawPath(arrow);
    return pm;
}

}  // namespace

QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(Draw(size));
    return icon;
}

}  // namespace zd
