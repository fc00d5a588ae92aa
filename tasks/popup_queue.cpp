#include "tasks/popup_queue.h"

#include "tasks/popup_window.h"
#include "ui/qstr.h"

namespace zd {

namespace {

constexpr int kTickMs = 200;

// Every report is shown as one centred paragraph over the window's full width.
QString Wrapped(const std::string& report) {
    return QStringLiteral("<div width=\"100%\"><p align=\"center\">") + Q(report) +
           QStringLiteral("</p></div>");
}

}  // namespace

PopupQueue::PopupQueue(App& app, PopupWindow& window, QObject* parent)
    : QObject(parent), app_(app), window_(window) {
    timer_.setObjectName(QStringLiteral("Timer_AdvAlert"));
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, &PopupQueue::Timer_AdvAlertTimer);
}

void PopupQueue::Start() {
    // A running timer keeps its rhythm: restarting it on every report could hold it off.
    if (!timer_.isActive()) timer_.start();
}

void PopupQueue::Connect(QtBridge& bridge) {
    connect(&bridge, &QtBridge::reportQueued, this, &PopupQueue::Start);
}

bool PopupQueue::TakeOldest(std::string& report, bool& more) {
    std::lock_guard lock(app_.listMutex);
    if (app_.LisVspOkn.empty()) return false;
    report = std::move(app_.LisVspOkn.front());
    app_.LisVspOkn.pop_front();
    more = !app_.LisVspOkn.empty();
    return true;
}

void PopupQueue::Timer_AdvAlertTimer() {
    std::string report;
    bool more = false;
    if (!TakeOldest(report, more)) {
        timer_.stop();
        return;
    }
    window_.DobavVspOkno(Wrapped(report));
    if (!more) timer_.stop();
}

}  // namespace zd
