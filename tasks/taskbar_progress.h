// Taskbar1: the percentage on the program's launcher button, sent as the launcher-entry
// D-Bus signal that KDE, Ubuntu Dock, Dash-to-Dock and Plank understand. Without a session
// bus it does nothing.
#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QString>

namespace zd {

// The program's desktop file is kDesktopFileId + ".desktop"; the program announces the same
// id through QGuiApplication::setDesktopFileName.
inline constexpr const char* kDesktopFileId = "Zelvodumaris";

class TaskbarProgress final : public QObject {
    Q_OBJECT
  public:
    explicit TaskbarProgress(QObject* parent = nullptr);

    void Set(int percent);  // 0 to 100
    void SetVisible(bool visible);
    int Percent() const { return percent_; }
    bool Visible() const { return visible_; }

  private:
    void Send() const;

    int percent_ = 0;
    bool visible_ = false;
    bool haveBus_ = false;
};

// com.canonical.Unity.LauncherEntry.Update ("application://ID.desktop",
// {progress: 0..1, progress-visible}).
QDBusMessage LauncherEntryUpdate(const QString& desktopId, int percent, bool visible);

}  // namespace zd
