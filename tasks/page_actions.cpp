#include "tasks/page_actions.h"

#include <QAction>
#include <QApplication>
#include <QIconEngine>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include "tasks/run_control.h"
#include "ui/qstr.h"

namespace zd {

namespace {

// Whether a picture is a dark one-colour glyph (the media buttons' arrows), which a dark palette
// would swallow; pictures with colours or light parts of their own read on any background.
bool DarkGlyph(const QImage& image) {
    long long lightness = 0, opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 128) continue;
            if (c.hslSaturation() > 64) return false;
            lightness += c.lightness();
            ++opaque;
        }
    return opaque == 0 || lightness / opaque < 128;
}

// The style's picture; a dark glyph is recoloured for a dark palette at every paint.
class GlyphEngine final : public QIconEngine {
  public:
    explicit GlyphEngine(QStyle::StandardPixmap image) : image_(image) {}
    QIconEngine* clone() const override { return new GlyphEngine(image_); }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pm = QApplication::style()->standardIcon(image_).pixmap(size, mode, state);
        const QPalette palette = QApplication::palette();
        if (palette.color(QPalette::Window).lightness() >= 128 || !DarkGlyph(pm.toImage()))
            return pm;
        const auto group = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
        QPainter p(&pm);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(pm.rect(), palette.color(group, QPalette::ButtonText));
        return pm;
    }

  private:
    QStyle::StandardPixmap image_;
};

}  // namespace

QAction* NewAction(QMenu* menu, const char* name, const std::string& text,
                   const QKeySequence& key) {
    QAction* a = menu->addAction(Q(text));
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    return a;
}

QToolButton* NewButton(QWidget* parent, const char* name, QStyle::StandardPixmap image,
                       const std::string& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(Glyph(image));
    b->setIconSize(QSize(24, 24));
    b->setAutoRaise(false);
    b->setToolTip(Q(" " + hint + " "));
    return b;
}

QIcon Glyph(QStyle::StandardPixmap image) {
    return QIcon(new GlyphEngine(image));
}

QIcon PauseIcon(bool paused) {
    return Glyph(paused ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay);
}

void FollowPause(QAction* item, RunControl& run, bool pausedNow) {
    auto show = [item, &run](bool paused) {
        item->setIcon(PauseIcon(paused));
        item->setText(run.PauseText());
    };
    show(pausedNow);
    QObject::connect(&run, &RunControl::pauseChanged, item, show);
}

}  // namespace zd
