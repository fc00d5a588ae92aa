// The run commands every menu shares: run all, pause all / resume, abort all. Widgets that
// show the pause state follow pauseChanged.
#pragma once

#include <QObject>

#include "core/app.h"

namespace zd {

class RunControl final : public QObject {
    Q_OBJECT
  public:
    explicit RunControl(App& app) : app_(app) {}

    // Button_ZapuskZadanVseClick: queues every task that is not paused and runs them; in
    // main-thread mode a summary report and warning follow.
    void RunAll();
    // PauzaVseSmena: toggles PauzaVse and tells every widget that shows it.
    void PauzaVseSmena();
    // PrervatVseKoman.
    void PrervatVse();

    // The texts of the pause state now in force: entry 159 "На паузе все" while paused,
    // entry 160 "В работе все" otherwise.
    QString PauseText() const;

  signals:
    void pauseChanged(bool paused);

  private:
    App& app_;
};

}  // namespace zd
