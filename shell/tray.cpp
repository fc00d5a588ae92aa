/*
 * Keeps a notification-area icon with a menu that stands in for the main window while that is
 * hidden. The constructor wires the menu's actions to the run control and the window, and the
 * run's pause signal back into the pause item and the icon's hint. Minimize and Restore are
 * counterparts: one hides the window and shows the icon, the other undoes both. Tray, menu and
 * icon are children of the window, so Qt deletes them with it.
 */
#include "shell/tray.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>

#include "tasks/page_actions.h"
#include "tasks/run_control.h"

namespace zd {

Tray::Tray(QMainWindow& window, RunControl& run)
    : QObject(&window),
      window_(window),
      menu_(new QMenu(&window)),
      icon_(new QSystemTrayIcon(&window)) {
    menu_->setObjectName("PopupMenu_Tray");
    auto add = [&](const char* name, const QString& text) {
        QAction* a = menu_->addAction(text);
        a->setObjectName(name);
        return a;
    };
    Tray_OtkrProg = add("Tray_OtkrProg", "Открыть");
    Tray_ZapuskZadanVse = add("Tray_ZapuskZadanVse", "Синхронизировать все");
    Tray_PauseZadanVse = add("Tray_PauseZadanVse", run.PauseText());
    Tray_PrervZadanVse = add("Tray_PrervZadanVse", "Прервать все");
    menu_->addSeparator();
    Tray_Vihod = add("Tray_Vihod", "Выход");
    connect(Tray_OtkrProg, &QAction::triggered, this, &Tray::Restore);
    connect(Tray_ZapuskZadanVse, &QAction::triggered, &run, &RunControl::RunAll);
    connect(Tray_PauseZadanVse, &QAction::triggered, &run, &RunControl::PauzaVseSmena);
    connect(Tray_PrervZadanVse, &QAction::triggered, &run, &RunControl::PrervatVse);
    connect(Tray_Vihod, &QAction::triggered, &window, &QMainWindow::close);
    // The text is fetched from run when the signal arrives; with this as the context object, Qt
    // drops the connection once the tray is destroyed.
    connect(&run, &RunControl::pauseChanged, this,
            [this, &run](bool paused) { SetPauseState(paused, run.PauseText()); });
    Tray_PauseZadanVse->setIcon(PauseIcon(false));
    icon_->setObjectName("TrayIcon");
    icon_->setIcon(window.windowIcon());
    icon_->setToolTip("Zelvo Dumaris");
    icon_->setContextMenu(menu_);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        // A double click may arrive as Trigger and then DoubleClick; the second Restore only
        // repeats the same calls.
        if (r == QSystemTrayIcon::DoubleClick || r == QSystemTrayIcon::Trigger) Restore();
    });
}

bool Tray::Available() const {
    return available_ ? available_() : QSystemTrayIcon::isSystemTrayAvailable();
}

void Tray::Minimize() {
    if (!Available()) {
        window_.showMinimized();
        return;
    }
    window_.hide();
    // Set again because the window's icon may have changed since the constructor read it.
    icon_->setIcon(window_.windowIcon());
    icon_->show();
}

void Tray::Restore() {
    icon_->hide();
    window_.showNormal();
    window_.raise();
    window_.activateWindow();
}

void Tray::SetPauseState(bool paused, const QString& text) {
    Tray_PauseZadanVse->setText(text);
    Tray_PauseZadanVse->setIcon(PauseIcon(paused));
    const QString product = QStringLiteral("Zelvo Dumaris");
    icon_->setToolTip(paused ? product + QStringLiteral("  -  ") + text : product);
}

}  // namespace zd
