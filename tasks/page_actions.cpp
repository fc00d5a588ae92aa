#include "tasks/page_actions.h"

#include <QAction>
#include <QApplication>
#include <QIconEngine>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include "tasks/run_control.h"
#include "ui/contrast.h"
#include "ui/qstr.h"

namespace zd {

namespace {

// The contrast a picture needs on its button (that of large text).
constexpr double kReadable = 3;

// The style's picture, at every paint; on a dark palette, a picture too dark to read on the
// buttons (the media buttons' black arrows) is drawn in the buttons' text colour, while one that
// reads in its own colours (a folder, a sheet, the bin) keeps them.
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
        if (palette.color(QPalette::Window).lightness() >= 128 ||
            Contrast(Ink(pm.toImage()), palette.color(QPalette::Button)) >= kReadable)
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
