/*
 * Runs systemctl in the background and turns its answers into the state of a check box. Start
 * launches each process, and Refresh and Switch attach handlers that run once it ends. Refresh
 * only reads the state, while Switch locks the box until Switched or Failed unlocks it. A click
 * cancels interest in a Refresh still under way, so a late answer cannot overwrite what the user
 * chose.
 */
#include "shell/service_switch.h"

#include <pwd.h>
#include <unistd.h>

#include <QFileInfo>
#include <QSignalBlocker>

#include "core/strtab.h"
#include "ui/desktop_bridge.h"
#include "ui/qstr.h"

namespace zd {

namespace {

const QString kUnit = QStringLiteral("zelvo-sync.service");

QString UserName() {
    const passwd* pw = ::getpwuid(::getuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

}  // namespace

ServiceSwitch::ServiceSwitch(App& app, QWidget* parent)
    : QCheckBox(Q(app.strtab(kStrService)), parent), app_(app) {
    setObjectName(QStringLiteral("Check_Sluzhba"));
    connect(this, &QCheckBox::clicked, this, &ServiceSwitch::Switch);
}

// The child processes are deleted after this body, when the members that the handlers use are
// already gone.
ServiceSwitch::~ServiceSwitch() {
    // A systemctl still running is ended with the switch and must not report to it then.
    for (QProcess* p : findChildren<QProcess*>(Qt::FindDirectChildrenOnly))
        p->disconnect(this);
}

void ServiceSwitch::showEvent(QShowEvent* event) {
    QCheckBox::showEvent(event);
    if (!refreshed_) Refresh();
    refreshed_ = true;
}

// Each process deletes itself. One that fails to start never emits finished, so errorOccurred has
// to cover that case; after a crash finished still comes.
QProcess* ServiceSwitch::Start(const QStringList& args) {
    auto* p = new QProcess(this);
    p->setProgram(systemctl);
    p->setArguments(QStringList{QStringLiteral("--user")} + args);
    connect(p, &QProcess::finished, p, &QObject::deleteLater);
    connect(p, &QProcess::errorOccurred, p, [p](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) p->deleteLater();
    });
    p->start();
    return p;
}

void ServiceSwitch::Refresh() {
    QProcess* p = Start({QStringLiteral("is-enabled"), kUnit});
    asking_ = p;
    connect(p, &QProcess::finished, this, [this, p] {
        const QSignalBlocker quiet(this);
        // The printed word decides, not the exit code: any answer but "enabled" clears the box.
        setChecked(p->readAllStandardOutput().trimmed() == "enabled");
    });
    // Without systemd there is no service to switch.
    connect(p, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) setEnabled(false);
    });
}

void ServiceSwitch::Switch(bool on) {
    // Cuts only the handlers of this object; the process keeps its own connection to deleteLater.
    if (asking_) asking_->disconnect(this);  // the click, not the earlier state, is shown
    setEnabled(false);                       // until systemd has answered
    const QString verb = on ? QStringLiteral("enable") : QStringLiteral("disable");
    QProcess* p = Start({verb, QStringLiteral("--now"), kUnit});
    connect(p, &QProcess::finished, this, [this, p, on](int code, QProcess::ExitStatus status) {
        if (status == QProcess::NormalExit && code == 0) {
            Switched(on);
        } else {
            Failed(on, QString::fromLocal8Bit(p->readAllStandardError()).trimmed());
        }
    });
    connect(p, &QProcess::errorOccurred, this, [this, p, on](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) Failed(on, p->errorString());
    });
}

void ServiceSwitch::Switched(bool on) {
    setEnabled(true);
    emit switched(on);
    // Without lingering, systemd stops a user's services when the user logs out.
    if (on && !QFileInfo::exists(lingerFolder + "/" + UserName()))
        OknoPredupr(app_, app_.strtab(kMsgLinger), Warning::Suppressible, 0);
}

void ServiceSwitch::Failed(bool on, const QString& why) {
    setEnabled(true);
    {
        // Puts the box back as it was before the click, without telling listeners of toggled.
        const QSignalBlocker quiet(this);
        setChecked(!on);
    }
    OknoPredupr(app_, app_.strtab(kMsgServiceNotSwitched) + ":\n\n" + S(why), Warning::Always, 1);
}

}  // namespace zd
