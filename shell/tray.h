// The notification-area icon and its menu. Where the desktop has no notification area the
// window minimises normally and never starts hidden: a hidden window without an icon would be
// lost to the user.
#pragma once

#include <QObject>
#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QSystemTrayIcon;

namespace zd {

class RunControl;

class Tray final : public QObject {
    Q_OBJECT
  public:
    Tray(QMainWindow& window, RunControl& run);

    bool Available() const;
    // Replaces the desktop's answer to Available() (tests force a notification area).
    void SetAvailable(std::function<bool()> available) { available_ = std::move(available); }
    // BusinessSkinForm1Minimize: into the notification area, or an ordinary minimise.
    void Minimize();
    // TrayIconDblClick: the window back in front.
    void Restore();
    // The pause item and the icon's hint follow the pause state.
    void SetPauseState(bool paused, const QString& text);
    QMenu* menu() const { return menu_; }

    QAction* Tray_OtkrProg;
    QAction* Tray_ZapuskZadanVse;
    QAction* Tray_PauseZadanVse;
    QAction* Tray_PrervZadanVse;
    QAction* Tray_Vihod;

  private:
    QMainWindow& window_;
    QMenu* menu_;
    QSystemTrayIcon* icon_;
    std::function<bool()> available_;
};

}  // namespace zd
