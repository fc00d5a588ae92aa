#include "shell/key_hook.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace zd {

namespace {

// Whether the control with the keyboard (or the control it is part of, as the edit of a spin
// box, a date field or an editable combo box is) edits text: there Home and End move the cursor.
bool EditsText(const QWidget* focus) {
    for (const QWidget* w = focus; w && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
            qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w))
            return true;
        if (const auto* combo = qobject_cast<const QComboBox*>(w); combo && combo->isEditable())
            return true;
    }
    return false;
}

}  // namespace

KeyHook::KeyHook(QWidget& window, std::function<void()> onEnd, std::function<void()> onHome)
    : window_(window), onEnd_(std::move(onEnd)), onHome_(std::move(onHome)) {}

bool KeyHook::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || QApplication::activeWindow() != &window_ ||
        EditsText(QApplication::focusWidget())) {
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
