#include "tasks/run_control.h"

#include "core/formatting.h"
#include "core/notifications.h"
#include "sync/scheduler.h"
#include "sync/taskrun.h"
#include "tasks/task_texts.h"
#include "ui/qstr.h"

namespace zd {

void RunControl::RunAll() {
    if (!ZapuskVse(app_) || !app_.opt.OsnPotok) return;
    // The moment as every other report and the history write it, whatever the system locale.
    // The moment as every other report and the history write it, whatever the system locale.
    const TDateTime now = app_.clock.Now();
    OtchetSync(app_, nullptr, now, app_.strtab(kMsgAllRunsCompleted),
               TekstDataVremyaPolnyi(app_, now), 0, 0, 0, false);
    if (app_.run.MainWindowShown) OknoPredupr(app_, app_.strtab(kMsgAllRunsCompleted), true, 2);
}

void RunControl::PauzaVseSmena() {
    app_.run.PauzaVse = !app_.run.PauzaVse;
    emit pauseChanged(app_.run.PauzaVse);
    ZvukSignal(app_);
}

void RunControl::PrervatVse() {
    PrervatVseKoman(app_);
}

QString RunControl::PauseText() const {
    return Q(app_.strtab(app_.run.PauzaVse ? 159 : 160));
}

}  // namespace zd
