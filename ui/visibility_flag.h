// Publishes whether a widget is on screen into an atomic that worker threads read without
// asking the UI thread: the flag follows the widget's show, hide and window-state events.
#pragma once

#include <QObject>
#include <QWidget>
#include <atomic>
#include <functional>

namespace zd {

class VisibilityFlag final : public QObject {
  public:
    // shown: whether the widget counts as shown; by default its isVisible().
    VisibilityFlag(QWidget& widget, std::atomic<bool>& flag, std::function<bool()> shown = {});

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::atomic<bool>& flag_;
    std::function<bool()> shown_;
};

}  // namespace zd
