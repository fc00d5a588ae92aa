/*
 * Drives one pass over the run queue: Pass analyses the queued tasks, drops those with nothing to
 * do, asks about the rest unless the scheduler started it, and then starts them one by one.
 * ZapuskOcheredi holds OcheredIdet for the whole pass, which makes VOchered refuse new runs while
 * raw pointers and positions into the queue are in use. The OsnPotok option decides whether a task
 * is synchronised in the calling thread or handed to a worker that owns it. PrervatVse is looked
 * at before each analysis and each start, and empties the queue when set.
 */
#include "sync/runqueue.h"

#include <algorithm>
#include <mutex>

#include "core/app_state.h"
#include "core/filesystem.h"
#include "core/formatting.h"
#include "core/history.h"
#include "core/schedule.h"
#include "platform/folder_guards.h"
#include "sync/drive_check.h"
#include "sync/fileops.h"
#include "sync/queue.h"
#include "sync/scan.h"
#include "sync/taskrun.h"

namespace zd {

namespace {

// One queued task synchronised in a thread of its own, which frees the task when done.
void TThread_CAF(App& app, std::unique_ptr<QueuedRun> task, PassStart start) {
    // The shared_ptr keeps the lambda copyable, which a captured unique_ptr would not allow. app
    // is held by reference and must outlive the worker.
    app.workers.Start(InRun(app, [&app, t = std::shared_ptr<QueuedRun>(std::move(task)), start] {
        SyncZadan(app, *t, start);
    }));
}

// The queue still owns the task, so the pointer is good only while the task stays queued.
QueuedRun* FirstQueued(App& app) {
    std::lock_guard lock(app.listMutex);
    return app.LisZapusk.empty() ? nullptr : app.LisZapusk.front().get();
}

// The queued tasks; the pass keeps them queued while it asks about them.
std::vector<const QueuedRun*> Queued(App& app) {
    std::lock_guard lock(app.listMutex);
    std::vector<const QueuedRun*> out;
    for (const auto& t : app.LisZapusk)
        out.push_back(t.get());
    return out;
}

std::size_t QueueLength(App& app) {
    std::lock_guard lock(app.listMutex);
    return app.LisZapusk.size();
}

struct Sums {
    std::int64_t kud = 0, kei = 0, kzm = 0, kudRzm = 0, keiRzm = 0, kzmRzm = 0;
    bool pshl = false;

    void Add(const QueuedRun& t) {
        kud += t.kud, kei += t.kei, kzm += t.kzm;
        kudRzm += t.kudRzm, keiRzm += t.keiRzm, kzmRzm += t.kzmRzm;
        // One task with pshl set marks the whole pass.
        pshl = pshl || t.pshl;
    }
};

// Records and drops a queued task that needs nothing (or failed its pre-checks: passed false).
void NothingToDo(App& app, QueuedRun* t, const std::string& d, const std::string& result,
                 bool passed, PassStart start, std::size_t n0, TDateTime passStart) {
    if (passed) {
        SozdatPapku(app, DobavSlash(t->Puti.kopiya), true, {});
        if (t->Zamok) t->Zamok->Keep();
    }
    // Holding the run here keeps t valid after it leaves the queue; the history entry and the
    // report still read it.
    const auto owned = UbratIzOcheredi(app, t);
    // The duration counts from the start of the pass, not of this task's analysis.
    const PLisZadany h = DobavZadany(app, d + "  -  " + result, t->Otkuda, t->Kuda, 0,
                                     app.clock.Now() - passStart, passStart);
    {
        std::lock_guard lock(app.listMutex);
        h->Sboi = t->Sboi;  // folders that could not be listed
    }
    ZapisatZadany(app, h);
    app.bridge.RunEnded(app,
                        {.run = *t,
                         .entry = h,
                         .display = d,
                         .result = result,
                         .report = OtchetSync(app, t, passStart, d, result, 0, -1, -1.0, false),
                         .analysedOnly = true,
                         .start = start,
                         .onlyTask = n0 == 1});
    app.bridge.ProcessMessages();
}

std::string RunQuestion(const App& app, const Sums& s) {
    auto line = [&](std::int64_t n, int msg, std::int64_t bytes) {
        return std::to_string(n) + "  -  " + app.strtab(msg) + FormatRazmerSkob(app, bytes) +
               kPad15;
    };
    return app.strtab(kStrFound) + ": " + "\n\n" + kPad15 + line(s.kud, 134, s.kudRzm) + "\n" +
           kPad15 + line(s.kei, 135, s.keiRzm) + "\n" + kPad15 + line(s.kzm, 136, s.kzmRzm);
}

// Analyses every queued task; false when the pass ends here.
bool Analyse(App& app, PassStart start, std::string& d, Sums& sums, std::size_t n0,
             TDateTime passStart) {
    std::size_t i = 0;
    while (true) {
        QueuedRun* t = nullptr;
        {
            std::lock_guard lock(app.listMutex);
            if (i >= app.LisZapusk.size()) return true;
            t = app.LisZapusk[i].get();
        }
        if (t->OsnZadan) t->OsnZadan->BilZadan = true;
        if (app.run.PrervatVse) {
            OchistOchered(app);
            return false;
        }
        // The caller's text names the task of a one-task pass only.
        if (n0 > 1 || d.empty()) d = TekstPuti(t->Otkuda, t->Kuda, true);
        std::string result;
        bool passed = AnalizZadan(app, *t, d, result);
        // A failed analysis is tried once more if AcceptNewDrive agrees, which a scheduled pass
        // does not ask. The sums are added afterwards, so they hold the last analysis only.
        if (!passed && start != PassStart::Scheduled && AcceptNewDrive(app, *t, result))
            passed = AnalizZadan(app, *t, d, result);
        sums.Add(*t);
        // i moves on only past tasks that stay. When A of A, B, C has nothing to do it is removed,
        // B slides to position 0 and i stays 0.
        if (t->kud + t->kei + t->kzm == 0) {
            NothingToDo(app, t, d, result, passed, start, n0, passStart);
        } else {
            ++i;
        }
    }
}

// False only when the user declined the run.
bool Pass(App& app, PassStart start, const std::string& text) {
    const TDateTime passStart = app.clock.Now();
    // A stop belongs to the runs it stopped: this pass starts unstopped.
    app.run.PrervatVse = false;
    app.run.SyncOstanovlena = false;
    PereschetOstal(app);
    // Taken before the analysis shortens the queue, so a pass that began with several tasks is not
    // treated as a one-task pass later.
    const std::size_t n0 = QueueLength(app);
    std::string d = text;
    app.run.SetPutiZapuska({});
    if (!app.run.ProgressShown()) app.run.RazmerVsego = 0;
    Sums sums;
    // An interrupted analysis also returns true, because false is kept for a declined question.
    if (!Analyse(app, start, d, sums, n0, passStart)) return true;
    if (QueueLength(app) == 0) return true;
    if (start != PassStart::Scheduled) {
        if (sums.kud + sums.kei + sums.kzm <= 0) {
            OchistOchered(app);
            return true;
        }
        const std::vector<const QueuedRun*> queued = Queued(app);
        if (!app.bridge.Ask(app, Question::Run, RunQuestion(app, sums), queued)) {
            OchistOchered(app);
            return false;
        }
    }
    app.run.SyncIdet = true;
    if (app.run.MainWindowShown && sums.pshl) PokazProgress(app);
    // The loop ends only on an empty queue or a stop, so a started task has to leave LisZapusk, or
    // it would be picked again.
    while (QueuedRun* t = FirstQueued(app)) {
        if (app.run.PrervatVse) {
            OchistOchered(app);
            break;
        }
        if (QueueLength(app) > 1) d = TekstPuti(t->Otkuda, t->Kuda, true);
        ZapuskZadan(app, t, start);
        if (!app.Opt().OsnPotok) ZhdatMs(app, 200);
    }
    app.run.ZapuskVseNaStarte = false;
    app.bridge.PassEnded(app, {.start = start,
                               .display = d,
                               .stopped = app.run.SyncOstanovlena,
                               .runsGoOn = !app.Opt().OsnPotok});
    return true;
}

}  // namespace

void ZapuskOcheredi(App& app, PassStart start, const std::string& text) {
    const RunOptions run(app.opt);
    app.run.OcheredIdet = true;
    VklElementy(app, false);
    // However the pass ends, the start-up run is over, unless the user declined it.
    if (Pass(app, start, text)) app.run.ZapuskVseNaStarte = false;
    VklElementy(app, true);
    app.run.OcheredIdet = false;
}

void VklElementy(App& app, bool enable) {
    // Worker mode leaves the controls as they are when a pass begins, but enabling is always
    // passed on.
    if (!enable && !app.Opt().OsnPotok) return;
    app.bridge.EnableRunControls(enable);
}

void ZapuskZadan(App& app, QueuedRun* task, PassStart start) {
    if (app.Opt().OsnPotok) {
        SyncZadan(app, *task, start);
        return;
    }
    // The thread owns its task from here on, so the run loop never offers it twice.
    TThread_CAF(app, UbratIzOcheredi(app, task), start);
    ZhdatMs(app, 50);
}

void PokazProgress(App& app) {
    app.run.SyncOstanovlena = false;
    // Progress already shown keeps its running totals; only a fresh display starts from zero.
    if (!app.run.ProgressShown()) {
        app.run.RazmerSdelano = 0;
        app.run.ProcentSdelano = 0;
    }
    app.bridge.Progress({.open = true});
}

bool ProgonyZakoncheny(const App& app) {
    // In worker mode OcheredIdet falls while tasks may still run, so the workers are counted as
    // well.
    return !app.run.OcheredIdet && app.workers.Running() == 0;
}

}  // namespace zd
