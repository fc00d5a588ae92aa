#include "shell/key_hook.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace zd {

KeyHook::KeyHook(QWidget& window, std::function<void()> onEnd, std::function<void()> onHome)
    : window_(window), onEnd_(std::move(onEnd)), onHome_(std::move(onHome)) {}

bool KeyHook::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || QApplication::activeWindow() != &window_) {
        return QObject::eventFilter(watched, event);
    }
    // Only the main window itself: a dialog or another window is active otherwise. The keys act
    // whatever modifier is held (Shift, Ctrl, the keypad's End and Home).
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_End) {
        onEnd_();
        return true;
    }
    if (key->key() == Qt::Key_Home) {
        onHome_();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace zd
