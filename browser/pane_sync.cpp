/*
 * Turns what the user picks in the panes into queued runs. The synchronise button and a drop of
 * one folder take the same path: the pair is refused if its copy would nest, then confirmed,
 * queued and started. A drop of several folders skips the question and the refusal window and
 * queues the pairs that pass its checks. The path edits are updated along the way, and a queued
 * drop may also be stored as a task.
 */
#include "browser/pane_sync.h"

#include <QAction>
#include <QLineEdit>
#include <cmath>

#include "browser/path_edit.h"
#include "core/app_state.h"
#include "core/formatting.h"
#include "core/schedule.h"
#include "platform/folder_guards.h"
#include "platform/folder_move.h"
#include "sync/queue.h"
#include "sync/runqueue.h"
#include "sync/taskrun.h"
#include "ui/desktop_bridge.h"
#include "ui/qstr.h"

namespace zd {

namespace {

// The name of the destination copy: the last component of the source.
std::string CopyName(const std::string& source) {
    // A path with no "/" is kept whole, as npos + 1 wraps to 0; "/home/a/docs" gives "docs".
    const std::string path = NormalPath(source);
    return path.substr(path.rfind('/') + 1);
}

}  // namespace

bool PodtverditZapusk(App& app, const std::string& source, const std::string& dest,
                      const std::string& text) {
    // The question comes first, so a No leaves the queue as it was.
    if (!OknoVopros(app, VoprosZapuska(app, text))) return false;
    return VOchered(app, PairTask(source, dest), RunOrigin::Panes);
}

bool ZapretnayaPara(const std::string& source, const std::string& dest) {
    return CopyNests(RealnyePuti(PairTask(source, dest)));
}

PaneSync::PaneSync(App& app, DialogService& dialogs, FolderPanes& panes, QAction* zapomnSync,
                   QObject* parent)
    : QObject(parent), app_(app), dialogs_(dialogs), panes_(panes), zapomnSync_(zapomnSync) {}

bool PaneSync::MozhnoZapuskat() const {
    return runsEnabled_ && !app_.run.OcheredIdet;
}

bool PaneSync::Refused(const std::string& source, const std::string& dest,
                       const std::string& text) {
    if (!ZapretnayaPara(source, dest)) return false;
    ZvukSignal(app_);
    // No check has run here; the result is filled in by hand so that TekstProverki can word the
    // refusal.
    CheckResult nests;
    nests.failure = CheckFailure::CopyNests;
    OknoPredupr(app_, TekstProverki(app_, nests) + ": " + "\n\n" + kPad15 + text,
                Warning::Suppressible, 0);
    return true;
}

void PaneSync::VibratPapku(QLineEdit* edit) {
    const auto folder = dialogs_.ChooseFolder(edit->window(), Q(app_.strtab(kStrChooseFolder)));
    if (!folder) return;
    SetPathText(edit, *folder);
    OtmetitIzmen(app_);
    ZvukSignal(app_);
}

void PaneSync::SyncPaneley(QLineEdit* source, QLineEdit* dest) {
    const std::string s = PathText(source), d = PathText(dest);
    if (!MozhnoZapuskat() || !RealFolder(s) || !RealFolder(d)) return;
    // The direction is announced before the refusal and the question, so listeners hear of it even
    // when nothing is queued.
    emit directionChosen(dest == panes_.TreeView2->Edit());
    // The left pane's path comes first: TekstPuti turns the arrow for a run to the left.
    const std::string text = TekstPuti(s, d, dest == panes_.TreeView2->Edit());
    if (Refused(s, d, text)) return;
    app_.run.PrervatVse = false;
    if (PodtverditZapusk(app_, s, d, text)) ZapuskOcheredi(app_, PassStart::ByUser, text);
}

void PaneSync::BrositPapki(FolderPane* source, const QPoint& pos, FolderPane* target) {
    if (!MozhnoZapuskat()) return;
    const QModelIndex targetNode = target->indexAt(pos);
    const std::vector<QModelIndex> selected = source->SelectedNodes();
    if (!targetNode.isValid() || selected.empty()) return;
    emit directionChosen(target == panes_.TreeView2);
    const std::string dest = target->PutUzla(targetNode);
    SetPathText(target->Edit(), dest);
    std::vector<std::string> sources;
    // Paths are taken as strings up front, because a QModelIndex is only good until its model
    // changes.
    for (const QModelIndex& node : selected)
        sources.push_back(source->PutUzla(node));
    app_.run.PrervatVse = false;
    bool queued = false;
    std::string text;
    if (sources.size() == 1) {
        const std::string& s = sources.front();
        SetPathText(source->Edit(), s);
        text = TekstPuti(s, dest, target == panes_.TreeView2);
        if (Refused(s, dest, text)) return;
        queued = PodtverditZapusk(app_, s, dest, text);
        if (queued) ZapomnitSync(s, dest);
    } else {
        for (const std::string& s : sources) {
            SetPathText(source->Edit(), s);
            // One bad pair is passed over without a window and the rest still go in; text stays
            // empty for such a drop.
            if (ZapretnayaPara(s, dest) || !RealFolder(s) || !RealFolder(dest)) continue;
            if (!VOchered(app_, PairTask(s, dest), RunOrigin::Panes)) continue;
            queued = true;
            ZapomnitSync(s, dest);
        }
        ZvukSignal(app_);
    }
    if (queued) ZapuskOcheredi(app_, PassStart::ByUser, text);
    // With CopyOnlyFiles the files go straight into dest, so there is no copy folder to show;
    // otherwise "/home/a" dropped on "/mnt/b" shows "/mnt/b/a".
    if (app_.opt.CopyOnlyFiles || sources.size() != 1 || !queued) return;
    // The copy the run made shows where its parent is.
    panes_.PokazatPapku(DobavSlash(dest) + CopyName(sources.front()));
}

void PaneSync::ZapomnitSync(const std::string& source, const std::string& dest) {
    if (!zapomnSync_->isChecked()) return;
    auto task = std::make_shared<AListZadan>();
    InitZadan(*task, Weekdays::Every);
    task->BilZadan = true;
    task->Otkuda = source;
    task->Kuda = dest;
    const TDateTime earlier = app_.clock.Now() - 0.000695;
    // 0.000695 of a day is about 60 seconds, and the subtraction keeps just the time of day:
    // 0.0003 past midnight becomes 0.999605, shortly before midnight of the day before.
    task->Time = earlier - std::floor(earlier);
    app_.LisZadan.push_back(std::move(task));
    emit taskAdded();
    PereschetOstal(app_);
    OtmetitIzmen(app_);
}

}  // namespace zd
