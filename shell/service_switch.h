// The settings switch "run the schedule when I am not logged in": the scheduler service
// (zelvo-sync.service under systemd --user) is enabled and started, or stopped and disabled,
// as soon as it is clicked. It shows what systemd says when the page is first shown.
#pragma once

#include <QCheckBox>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "core/app.h"

namespace zd {

class ServiceSwitch final : public QCheckBox {
    Q_OBJECT
  public:
    explicit ServiceSwitch(App& app, QWidget* parent = nullptr);
    ~ServiceSwitch() override;

    QString systemctl = QStringLiteral("systemctl");  // the program asked; tests give their own
    // Where systemd notes the users whose services run while they are logged out.
    QString lingerFolder = QStringLiteral("/var/lib/systemd/linger");

    // Asks systemd whether the service is enabled and shows it.
    void Refresh();

  signals:
    void switched(bool on);  // systemd did what the click asked

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void Switch(bool on);
    void Switched(bool on);
    void Failed(bool on, const QString& why);
    QProcess* Start(const QStringList& args);

    App& app_;
    bool refreshed_ = false;
    // The question Refresh asked, while systemd has not answered: a click meanwhile makes its
    // answer out of date.
    QPointer<QProcess> asking_;
};

}  // namespace zd
