#include "tasks/run_control.h"

#include <QDateTime>
#include <QLocale>

#include "core/notifications.h"
#include "sync/scheduler.h"
#include "sync/taskrun.h"
#include "tasks/task_texts.h"
#include "ui/qstr.h"

namespace zd {

void RunControl::RunAll() {
    if (!ZapuskVse(app_) || !app_.opt.OsnPotok) return;
    const QLocale loc = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    const QString when = loc.toString(now.date(), QLocale::ShortFormat) + " " +
                         loc.toString(now.time(), DlinnyiFormatVremeni(loc));
    OtchetSync(app_, nullptr, app_.strtab(138), S(when), 0, 0, 0, false);
    if (app_.run.MainWindowShown) OknoPredupr(app_, app_.strtab(138), true, 2);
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
