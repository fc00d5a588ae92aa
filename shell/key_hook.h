// End and Home on the active main window: abort all and pause all / resume, before the focused
// control sees the key; inside a control that edits text (a line edit, a spin box, a date field)
// the keys move the cursor as they do everywhere else.
#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace zd {

class KeyHook final : public QObject {
  public:
    KeyHook(QWidget& window, std::function<void()> onEnd, std::function<void()> onHome);
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget& window_;
    std::function<void()> onEnd_;
    std::function<void()> onHome_;
};

}  // namespace zd
