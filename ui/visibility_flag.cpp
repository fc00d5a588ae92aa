/*
 * Stores the answer of the shown test once at construction and again after three kinds of event,
 * caught as an event filter on the widget.
 */
#include "ui/visibility_flag.h"

#include <QEvent>

namespace zd {

VisibilityFlag::VisibilityFlag(QWidget& widget, std::atomic<bool>& flag,
                               std::function<bool()> shown)
    : QObject(&widget), flag_(flag), shown_(std::move(shown)) {
    if (!shown_) shown_ = [&widget] { return widget.isVisible(); };
    widget.installEventFilter(this);
    flag_ = shown_();
}

bool VisibilityFlag::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
            flag_ = shown_();
            break;
        default:
            break;
    }
    // False lets the widget still receive the event itself.
    return false;
}

}  // namespace zd
