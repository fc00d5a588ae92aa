/*
 * Connects the history list with its popup menu and the run queue. An action takes its row from
 * the view and copies the entry out of the model, so the list may change while a dialog is open.
 * Repeating runs in two steps: pairs are queued first, then the queue is started once. Both the
 * click handler and Povtor check that a run is allowed.
 */
#include "tasks/history_panel.h"

#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

#include "core/formatting.h"
#include "core/notifications.h"
#include "sync/queue.h"
#include "sync/runqueue.h"
#include "tasks/failures_dialog.h"
#include "tasks/history_model.h"
#include "tasks/page_actions.h"
#include "tasks/run_control.h"
#include "tasks/run_rows.h"
#include "ui/list_view.h"
#include "ui/qstr.h"
#include "ui/select_row.h"

namespace zd {

HistoryPanel::HistoryPanel(App& app, RunControl& run, std::function<bool()> runAllowed,
                           QWidget* parent)
    : QGroupBox(Q(app.strtab(kStrSynchronisations)), parent),
      app_(app),
      runAllowed_(std::move(runAllowed)),
      model_(new HistoryModel(app, this)),
      view_(new ListView(QStringLiteral("ListView_Zadany"), model_, this)),
      menu_(new QMenu(this)) {
    setObjectName(QStringLiteral("GroupBox_Zadany"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_);
    // Needs view_ to exist, as the shortcuts are added to it.
    BuildMenu(run);
    connect(view_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { menu_->popup(view_->viewport()->mapToGlobal(pos)); });
    connect(view_, &QAbstractItemView::doubleClicked, this, &HistoryPanel::PMLy_PovtorZadanyClick);
    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &HistoryPanel::ListView_ZadanyColumnClick);
}

void HistoryPanel::BuildMenu(RunControl& run) {
    menu_->setObjectName(QStringLiteral("PopupMenu_LisZadany"));
    QAction* povtor = NewAction(menu_, "PMLy_PovtorZadany", app_.strtab(kMsgRepeatRun));
    // The caption is left empty because FollowPause sets it, along with the icon, and keeps both
    // current.
    QAction* pause = NewAction(menu_, "PMLy_PauseZadanVse", {}, Qt::Key_Home);
    QAction* prerv = NewAction(menu_, "PMLy_PrervZadanVse", app_.strtab(kStrAbortAll), Qt::Key_End);
    QAction* ochist = NewAction(menu_, "PMLy_OchistLisZadany", app_.strtab(kStrClear));
    menu_->addSeparator();
    sboi_ = NewAction(menu_, "PMLy_Sboi", S(TekstMenuSboi(app_)));
    FollowPause(pause, run, app_.run.PauzaVse);
    // The shortcuts act only within a widget that carries the action, so the list gets these two
    // as well; Home and End then work without opening the menu.
    view_->addActions({pause, prerv});
    connect(povtor, &QAction::triggered, this, &HistoryPanel::PMLy_PovtorZadanyClick);
    connect(pause, &QAction::triggered, &run, &RunControl::PauzaVseSmena);
    connect(prerv, &QAction::triggered, &run, &RunControl::PrervatVse);
    connect(ochist, &QAction::triggered, this, &HistoryPanel::PMLy_OchistLisZadanyClick);
    connect(sboi_, &QAction::triggered, this, &HistoryPanel::PMLy_SboiClick);
    connect(menu_, &QMenu::aboutToShow, this, &HistoryPanel::UpdateMenu);
}

// The failures item is offered only for a row that has failures, in the language in force.
void HistoryPanel::UpdateMenu() {
    const auto e = model_->Entry(TekushStroka(view_));
    sboi_->setText(TekstMenuSboi(app_));
    sboi_->setEnabled(e && !e->Sboi.empty());
}

void HistoryPanel::HistoryAdded(AListZadany*, bool fromHistory) {
    model_->Reset();
    // An added run is expected at the end of the list, hence the last row.
    if (!fromHistory) VybratStroku(model_->rowCount() - 1, view_, true);
}

void HistoryPanel::HistoryChanged(AListZadany*) {
    // Repaints everything: the entry's row is not known here, since a sort may have moved it.
    model_->Repaint();
}

bool HistoryPanel::MozhnoZapuskat() const {
    return runAllowed_() && !app_.run.OcheredIdet;
}

// Checks permission again at the moment of queueing, as a queue may have started while the
// question was open. False means nothing was queued.
bool HistoryPanel::Povtor(int row) {
    const auto e = model_->Entry(row);
    if (!e || !MozhnoZapuskat()) return false;
    return VOchered(app_, PairTask(e->Otkuda, e->Kuda), RunOrigin::History);
}

void HistoryPanel::PMLy_PovtorZadanyClick() {
    const int i = TekushStroka(view_);
    const auto e = model_->Entry(i);
    if (!e || !MozhnoZapuskat()) return;
    // Lowered before anything is queued, so that an earlier abort of all runs does not carry over.
    // It stays lowered if the user then declines.
    app_.run.PrervatVse = false;
    bool queued = false;
    // A single selected row is confirmed by a question naming its pair, and Povtor runs only after
    // a yes. Any other selection goes to ZapuskStrok, which gets the same check and the same
    // queueing step as callbacks.
    if (VybrannyeStroki(view_).size() == 1) {
        const std::string pair = TekstPuti(e->Otkuda, e->Kuda, true);
        queued = OknoVopros(app_, VoprosZapuska(app_, pair), true) && Povtor(i);
    } else {
        queued = ZapuskStrok(
            app_, view_, [this] { return MozhnoZapuskat(); },
            [this](int row) { return Povtor(row); });
    }
    // Started once for the whole selection, and not at all when nothing was queued.
    if (queued) ZapuskOcheredi(app_, PassStart::FromHistory, {});
}

void HistoryPanel::PMLy_OchistLisZadanyClick() {
    model_->Clear();
    emit historyCleared();
    ZvukSignal(app_);
}

void HistoryPanel::PMLy_SboiClick() {
    const auto e = model_->Entry(TekushStroka(view_));
    if (!e || e->Sboi.empty()) return;
    auto* dialog = new FailuresDialog(app_, Q(TekstPuti(e->Otkuda, e->Kuda, true)), e->Sboi, this);
    // open() returns at once, so the dialog has to delete itself on closing. It has already copied
    // the failures, so the local entry may go.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void HistoryPanel::ListView_ZadanyColumnClick(int column) {
    if (model_->Sort(column)) ZvukSignal(app_);
}

}  // namespace zd
