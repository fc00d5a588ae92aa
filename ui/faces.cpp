/*
 * Paints a round cartoon face on a transparent square pixmap from plain shapes. FacePixmap lays
 * down the skin disc, then the features chosen by the picture number, later shapes covering
 * earlier ones. Coordinates are fractions of the side length, so one drawing serves different
 * sizes.
 */
#include "ui/faces.h"

#include <QPainter>
#include <QPainterPath>

namespace zd {

namespace {

void DrawEyes(QPainter& p, qreal s, qreal eyeHeight) {
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(s * 0.30, s * 0.34, s * 0.10, s * eyeHeight));
    p.drawEllipse(QRectF(s * 0.60, s * 0.34, s * 0.10, s * eyeHeight));
}

// Half of the neutral face is a machine: a grey plate with bolts and a square eye.
void DrawMachineHalf(QPainter& p, qreal s) {
    // Sweeps clockwise (negative in Qt) from the top of the circle to the bottom; closing the path
    // adds the straight edge down the middle. The rectangle equals that of the skin disc in
    // FacePixmap, so the two must change together.
    QPainterPath half;
    half.moveTo(s * 0.5, s * 0.04);
    half.arcTo(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92), 90, -180);
    half.closeSubpath();
    p.setBrush(QColor(170, 178, 190));
    p.drawPath(half);
    p.setBrush(QColor(90, 200, 255));
    p.drawRect(QRectF(s * 0.58, s * 0.33, s * 0.14, s * 0.12));
    p.setBrush(QColor(110, 115, 125));
    for (qreal y : {0.22, 0.72})
        p.drawEllipse(QRectF(s * 0.78, s * y, s * 0.05, s * 0.05));
}

}  // namespace

QPixmap FacePixmap(int picture, int size) {
    QPixmap pm(size, size);
    // A new pixmap starts with undefined content, and the corners outside the disc are never
    // painted.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // The outline scales too: size 64 gives a pen 2 pixels wide.
    p.setPen(QPen(Qt::black, s / 32));
    const QColor skin = picture == 1 ? QColor(255, 236, 150) : QColor(255, 214, 80);
    p.setBrush(skin);
    p.drawEllipse(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92));
    switch (picture) {
        case 1: {  // frightened: round eyes, open mouth, raised brows
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(s * 0.25, s * 0.28, s * 0.18, s * 0.20));
            p.drawEllipse(QRectF(s * 0.57, s * 0.28, s * 0.18, s * 0.20));
            DrawEyes(p, s, 0.10);
            p.drawLine(QPointF(s * 0.24, s * 0.22), QPointF(s * 0.42, s * 0.17));
            p.drawLine(QPointF(s * 0.58, s * 0.17), QPointF(s * 0.76, s * 0.22));
            p.setBrush(QColor(120, 30, 30));
            p.drawEllipse(QRectF(s * 0.40, s * 0.60, s * 0.20, s * 0.24));
            break;
        }
        case 2: {  // laughing: closed eyes, wide open smile
            p.setBrush(Qt::NoBrush);
            // drawArc counts in sixteenths of a degree, unlike arcTo; 0 to 180 * 16 is the upper
            // half of the ellipse.
            p.drawArc(QRectF(s * 0.26, s * 0.34, s * 0.16, s * 0.12), 0, 180 * 16);
            p.drawArc(QRectF(s * 0.58, s * 0.34, s * 0.16, s * 0.12), 0, 180 * 16);
            QPainterPath mouth;
            mouth.moveTo(s * 0.24, s * 0.56);
            mouth.arcTo(QRectF(s * 0.24, s * 0.40, s * 0.52, s * 0.40), 180, 180);
            mouth.closeSubpath();
            p.setBrush(QColor(150, 30, 40));
            p.drawPath(mouth);
            break;
        }
        default: {  // neutral smile, half machine
            DrawMachineHalf(p, s);
            p.setBrush(Qt::black);
            p.drawEllipse(QRectF(s * 0.30, s * 0.34, s * 0.10, s * 0.12));
            p.setBrush(Qt::NoBrush);
            // Runs from 200 to 340 degrees through the bottom at 270, after the plate, so that the
            // smile crosses both halves.
            p.drawArc(QRectF(s * 0.28, s * 0.45, s * 0.44, s * 0.30), 200 * 16, 140 * 16);
            break;
        }
    }
    return pm;
}

}  // namespace zd
