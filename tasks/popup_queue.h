// Timer_AdvAlert: drains the queue of popup reports (LisVspOkn) into the popup window, one
// report per tick, oldest first. Reports are queued by task runs on any thread; the queue is
// drained on the UI thread.
#pragma once

#include <QObject>
#include <QTimer>

#include "core/app.h"
#include "ui/qt_bridge.h"

namespace zd {

class PopupWindow;

class PopupQueue final : public QObject {
    Q_OBJECT
  public:
    PopupQueue(App& app, PopupWindow& window, QObject* parent = nullptr);

    // A report was queued: the timer runs until the queue is empty. UI thread.
    void Start();
    bool Running() const { return timer_.isActive(); }
    // Starts on the bridge's reportQueued.
    void Connect(QtBridge& bridge);

  private:
    void Timer_AdvAlertTimer();
    // Takes the oldest report; false when there is none. Tells whether more are waiting.
    bool TakeOldest(std::string& report, bool& more);

    App& app_;
    PopupWindow& window_;
    QTimer timer_;
};

}  // namespace zd
