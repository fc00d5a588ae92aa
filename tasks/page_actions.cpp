#include "tasks/page_actions.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolButton>

#include "tasks/qstr.h"
#include "tasks/run_control.h"

namespace zd {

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
    b->setIcon(parent->style()->standardIcon(image));
    b->setIconSize(QSize(24, 24));
    b->setAutoRaise(false);
    b->setToolTip(Q(" " + hint + " "));
    return b;
}

QIcon PauseIcon(bool paused) {
    return QApplication::style()->standardIcon(paused ? QStyle::SP_MediaPause
                                                      : QStyle::SP_MediaPlay);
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
