#include "tasks/taskbar_progress.h"

#include <QDBusConnection>
#include <QFileInfo>
#include <QVariantMap>
#include <algorithm>

namespace zd {

namespace {

// Asking Qt for the session bus when there is none lets libdbus start a bus daemon of its
// own under X11, which outlives the program. Only an announced or a standard bus is used.
bool SessionBusExists() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

}  // namespace

QDBusMessage LauncherEntryUpdate(const QString& desktopId, int percent, bool visible) {
    QDBusMessage m = QDBusMessage::createSignal(
        QStringLiteral("/com/canonical/unity/launcherentry/") + desktopId,
        QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    QVariantMap properties;
    properties.insert(QStringLiteral("progress"), std::clamp(percent, 0, 100) / 100.0);
    properties.insert(QStringLiteral("progress-visible"), visible);
    m << QStringLiteral("application://") + desktopId + QStringLiteral(".desktop") << properties;
    return m;
}

TaskbarProgress::TaskbarProgress(QObject* parent) : QObject(parent), haveBus_(SessionBusExists()) {}

void TaskbarProgress::Set(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (percent == percent_) return;
    percent_ = percent;
    if (visible_) Send();
}

void TaskbarProgress::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    Send();
}

void TaskbarProgress::Send() const {
    if (!haveBus_) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        bus.send(LauncherEntryUpdate(QLatin1String(kDesktopFileId), percent_, visible_));
}

}  // namespace zd
