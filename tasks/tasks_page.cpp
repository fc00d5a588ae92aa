/*
 * Joins the task editor, the task list, the history and the run buttons into one page and carries
 * out the user's commands on app.LisZadan. A command takes its rows from Vybrannye(), works on
 * those tasks and has the model show the result. Questions and folder measurements can let the
 * scheduler alter the list, so methods that wait hold tasks by handle and may look their rows up
 * again with StrokaZadachi(). The enabled state of zapusk_ doubles as the page's permission to
 * run, which double-clicks and the history panel consult too. Signals of QtBridge bring in changes
 * from outside the page.
 */
#include "tasks/tasks_page.h"

#include <algorithm>

#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/app_state.h"
#include "core/formatting.h"
#include "core/schedule.h"
#include "sync/queue.h"
#include "sync/runqueue.h"
#include "sync/scheduler.h"
#include "sync/taskrun.h"
#include "tasks/history_panel.h"
#include "tasks/page_actions.h"
#include "tasks/run_control.h"
#include "tasks/run_rows.h"
#include "tasks/task_editor.h"
#include "tasks/task_list_model.h"
#include "ui/desktop_bridge.h"
#include "ui/list_view.h"
#include "ui/qstr.h"
#include "ui/select_row.h"

namespace zd {

namespace {

// The row must be a valid index, since nothing is checked here. The reference does not keep the
// task alive; code that waits for the user or for a measurement takes a PZadacha instead.
AListZadan& Zadacha(App& app, int row) {
    return *app.LisZadan[static_cast<std::size_t>(row)];
}

}  // namespace

TasksPage::TasksPage(App& app, RunControl& run, QWidget* parent)
    : QWidget(parent),
      app_(app),
      editor_(new TaskEditor(app, this)),
      model_(new TaskListModel(app, this)),
      view_(new ListView(QStringLiteral("ListView_Zadan"), model_, this)) {
    // The order matters: the history panel gets a callback that reads zapusk_, so the buttons are
    // made first, and BuildLayout() places history_, so it comes after the panel.
    BuildButtons(run);
    history_ = new HistoryPanel(
        app, run, [this] { return zapusk_->isEnabled(); }, this);
    connect(history_, &HistoryPanel::historyCleared, this, &TasksPage::historyCleared);
    BuildMenu(run);
    BuildLayout();
    view_->EnableReorder();
    connect(view_, &QAbstractItemView::clicked, this, &TasksPage::ListView_ZadanClick);
    connect(view_, &QAbstractItemView::doubleClicked, this, &TasksPage::Button_ZapuskZadanClick);
    connect(view_, &ListView::rowDropped, this, &TasksPage::ListView_ZadanDragDrop);
    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TasksPage::ListView_ZadanColumnClick);
}

void TasksPage::BuildButtons(RunControl& run) {
    dobav_ =
        NewButton(this, "Button_DobavZadan", QStyle::SP_FileDialogNewFolder, app_.strtab(kStrAdd));
    redakt_ = NewButton(this, "Button_RedaktZadan", QStyle::SP_FileDialogDetailedView,
                        app_.strtab(kStrEdit));
    udal_ = NewButton(this, "Button_UdalZadan", QStyle::SP_TrashIcon, app_.strtab(kStrDelete));
    razmerVse_ = NewButton(this, "Button_RazmerPapokVse", QStyle::SP_DriveHDIcon,
                           app_.strtab(kStrMeasureAll));
    zapusk_ = NewButton(this, "Button_ZapuskZadan", QStyle::SP_BrowserReload,
                        app_.strtab(kStrSynchronise));
    zapuskVse_ = NewButton(this, "Button_ZapuskZadanVse", QStyle::SP_MediaSeekForward,
                           app_.strtab(kStrSynchroniseAll));
    pause_ = NewButton(this, "Button_PauseZadan", QStyle::SP_MediaPlay, S(run.PauseText()));
    pause_->setIcon(PauseIcon(app_.run.PauzaVse));
    prerv_ =
        NewButton(this, "Button_PrervZadanVse", QStyle::SP_MediaStop, app_.strtab(kStrAbortAll));
    primZSyn_ = new QPushButton(Q("  " + app_.strtab(kStrApplySave)), this);
    primZSyn_->setObjectName(QStringLiteral("Button_PrimZSyn"));

    connect(dobav_, &QToolButton::clicked, this, &TasksPage::Button_DobavZadanClick);
    connect(redakt_, &QToolButton::clicked, this, &TasksPage::Button_RedaktZadanClick);
    connect(udal_, &QToolButton::clicked, this, &TasksPage::Button_UdalZadanClick);
    connect(razmerVse_, &QToolButton::clicked, this, &TasksPage::Button_RazmerPapokVseClick);
    connect(zapusk_, &QToolButton::clicked, this, &TasksPage::Button_ZapuskZadanClick);
    connect(zapuskVse_, &QToolButton::clicked, &run, &RunControl::RunAll);
    connect(pause_, &QToolButton::clicked, &run, &RunControl::PauzaVseSmena);
    connect(prerv_, &QToolButton::clicked, &run, &RunControl::PrervatVse);
    connect(primZSyn_, &QPushButton::clicked, this, &TasksPage::applyRequested);
    // The button and the menu both toggle through RunControl, and the button's look follows its
    // signal rather than the click. So icon and hint stay right when the change came from
    // elsewhere.
    connect(&run, &RunControl::pauseChanged, pause_, [this, &run](bool paused) {
        pause_->setIcon(PauseIcon(paused));
        pause_->setToolTip(" " + run.PauseText() + " ");
    });
}

void TasksPage::BuildMenu(RunControl& run) {
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("PopupMenu_LisZadan"));
    zapuskItem_ = NewAction(menu_, "PML_ZapuskZadan", app_.strtab(kStrSynchronise), Qt::Key_F2);
    QAction* pause = NewAction(menu_, "PML_PauseZadanVse", {}, Qt::Key_Home);
    QAction* prerv = NewAction(menu_, "PML_PrervZadanVse", app_.strtab(kStrAbortAll), Qt::Key_End);
    menu_->addSeparator();
    QAction* razmer = NewAction(menu_, "PML_RazmerPapok", app_.strtab(kStrFolderSizes));
    QAction* naPause = NewAction(menu_, "PML_PostSnytPause", app_.strtab(kStrPauseResume));
    QAction* redaktKak = NewAction(menu_, "PML_RedaktTimeZadan", app_.strtab(kStrEditTaskAs));
    QAction* redakt = NewAction(menu_, "PML_RedaktZadan", app_.strtab(kStrEdit));
    QAction* udal = NewAction(menu_, "PML_UdalZadan", app_.strtab(kStrDelete), Qt::Key_Delete);
    menu_->addSeparator();
    for (auto [name, text] :
         {std::pair{"PML_CopyOnlyFiles", 146}, {"PML_CopyRandonFiles", 145}, {"PML_NeUdal", 52}})
        NewAction(menu_, name, app_.strtab(text))->setCheckable(true);
    FollowPause(pause, run, app_.run.PauzaVse);
    // A shortcut works only while its action belongs to a widget the user can reach, and a closed
    // popup menu is none. Adding the four actions that have a key to the view keeps F2, Home, End
    // and Delete working without the menu.
    view_->addActions({zapuskItem_, pause, prerv, udal});

    connect(zapuskItem_, &QAction::triggered, this, &TasksPage::Button_ZapuskZadanClick);
    connect(pause, &QAction::triggered, &run, &RunControl::PauzaVseSmena);
    connect(prerv, &QAction::triggered, &run, &RunControl::PrervatVse);
    connect(razmer, &QAction::triggered, this, &TasksPage::PML_RazmerPapokClick);
    connect(naPause, &QAction::triggered, this, &TasksPage::PML_PostSnytPauseClick);
    connect(redaktKak, &QAction::triggered, this, &TasksPage::PML_RedaktTimeZadanClick);
    connect(redakt, &QAction::triggered, this, &TasksPage::Button_RedaktZadanClick);
    connect(udal, &QAction::triggered, this, &TasksPage::Button_UdalZadanClick);
    connect(view_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { menu_->popup(view_->viewport()->mapToGlobal(pos)); });
}

void TasksPage::BuildLayout() {
    auto* buttons = new QGridLayout;
    int column = 0;
    for (QToolButton* b : {dobav_, redakt_, udal_, razmerVse_})
        buttons->addWidget(b, 0, column++);
    column = 0;
    for (QToolButton* b : {zapusk_, zapuskVse_, pause_, prerv_})
        buttons->addWidget(b, 1, column++);
    buttons->addWidget(primZSyn_, 2, 0, 1, 4);
    auto* top = new QHBoxLayout;
    top->addWidget(editor_, 1);
    top->addLayout(buttons);
    auto* tasks = new QWidget(this);
    auto* tasksLayout = new QVBoxLayout(tasks);
    tasksLayout->setContentsMargins(0, 0, 0, 0);
    tasksLayout->addLayout(top);
    tasksLayout->addWidget(view_, 1);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(tasks);
    splitter->addWidget(history_);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
}

void TasksPage::HistoryAdded(const PLisZadany& entry, bool fromHistory) {
    history_->HistoryAdded(entry.get(), fromHistory);
}

void TasksPage::HistoryChanged(const PLisZadany& entry) {
    history_->HistoryChanged(entry.get());
}

void TasksPage::TaskMeasured(AListZadan* configured, qint64 sizeO, qint64 sizeK) {
    const auto held = [configured](const SpisokZadan& list) {
        return std::any_of(list.begin(), list.end(),
                           [configured](const auto& t) { return t.get() == configured; });
    };
    // The report may arrive after its task is gone, so the pointer is merely compared until one of
    // the lists proves to hold it, and dereferenced after that. Tasks in Udalennye still exist and
    // take their sizes too.
    if (!held(app_.LisZadan) && !held(app_.Udalennye)) return;
    TakeSizes(*configured, sizeO, sizeK);
    model_->Repaint();
}

void TasksPage::TasksReset() {
    model_->Reset();
}

void TasksPage::FollowTasks(const std::function<void()>& change) {
    // The change may add, drop or reorder tasks, so the selection is remembered as tasks and not
    // as rows. With A, B, C and B selected, dropping A brings B from row 1 to row 0, and that row
    // is selected again. The handles also keep dropped tasks alive until the lookup below, so no
    // new task can have taken their address.
    const std::vector<PZadacha> selected = Zadachi(Vybrannye());
    change();
    PereschetOstal(app_);
    model_->Reset();
    QItemSelectionModel* sel = view_->selectionModel();
    sel->clearSelection();
    for (const PZadacha& t : selected) {
        const int row = StrokaZadachi(t.get());
        if (row >= 0)
            sel->select(model_->index(row, 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    model_->Repaint();
}

void TasksPage::EnableRunControls(bool enable) {
    for (QWidget* w : std::initializer_list<QWidget*>{zapusk_, zapuskVse_, razmerVse_})
        w->setEnabled(enable);
    zapuskItem_->setEnabled(enable);
}

void TasksPage::NormVremya() {
    editor_->NormVremya();
}

void TasksPage::Connect(QtBridge& bridge) {
    connect(&bridge, &QtBridge::historyAdded, this, &TasksPage::HistoryAdded);
    connect(&bridge, &QtBridge::historyChanged, this, &TasksPage::HistoryChanged);
    connect(&bridge, &QtBridge::taskListRepaint, this, &TasksPage::TasksReset);
    connect(&bridge, &QtBridge::taskMeasured, this, &TasksPage::TaskMeasured);
    connect(&bridge, &QtBridge::enableRunControls, this, &TasksPage::EnableRunControls);
}

// Nothing is returned unless the current row lies in the list, even if rows are marked. Callers
// that handle one task take the first entry.
std::vector<int> TasksPage::Vybrannye() const {
    const int i = TekushStroka(view_);
    if (i < 0 || i >= static_cast<int>(app_.LisZadan.size())) return {};
    return VybrannyeStroki(view_);
}

void TasksPage::ListView_ZadanClick() {
    const std::vector<int> rows = Vybrannye();
    // An ordinary click just fills the form and ends here. ZagruzRedaktor() answers true when an
    // edit-as begun by PML_RedaktTimeZadanClick() was completed, and then the changed tasks need a
    // repaint.
    if (rows.empty() || !editor_->ZagruzRedaktor(Zadacha(app_, rows.front()))) return;
    model_->Repaint();
    ZvukSignal(app_);
}

void TasksPage::ListView_ZadanColumnClick(int column) {
    if (model_->Sort(column)) ZvukSignal(app_);
}

void TasksPage::ListView_ZadanDragDrop(const QPoint& pos) {
    const int from = TekushStroka(view_);
    const int n = static_cast<int>(app_.LisZadan.size());
    if (from < 0 || from >= n) return;
    int to = view_->indexAt(pos).row();
    // A drop below the last row hits no item and gives row -1; it means the end of the list. With
    // four rows the target becomes 3.
    if (to < 0 || to >= n) to = n - 1;
    model_->Move(from, to);
    VybratStroku(to, view_, false);
    OtmetitIzmen(app_);
}

void TasksPage::Button_DobavZadanClick() {
    if (!editor_->ProverkaVvoda(-1)) return;
    auto task = std::make_unique<AListZadan>();
    InitZadan(*task, Weekdays::None);
    // Filled before it joins the list, so a scheduler pass during the measurement cannot meet a
    // half-set task.
    editor_->ZapolnitZadan(*task);
    app_.LisZadan.push_back(std::move(task));
    model_->Reset();
    VybratStroku(model_->rowCount() - 1, view_, true);
    // The recomputation inside ZapolnitZadan() ran while the task was not yet in the list.
    PereschetOstal(app_);
    OtmetitIzmen(app_);
    ZvukSignal(app_);
}

void TasksPage::Button_RedaktZadanClick() {
    const std::vector<int> rows = Vybrannye();
    if (rows.empty() || !editor_->ProverkaVvoda(rows.front())) return;
    const PZadacha task = app_.LisZadan[static_cast<std::size_t>(rows.front())];
    editor_->ZapolnitZadan(*task);  // measures the folders: the list may change meanwhile
    task->BilZadan = false;
    if (const int row = StrokaZadachi(task.get()); row >= 0) VybratStroku(row, view_, true);
    PereschetOstal(app_);
    model_->Repaint();
    OtmetitIzmen(app_);
    ZvukSignal(app_);
}

std::vector<PZadacha> TasksPage::Zadachi(const std::vector<int>& rows) const {
    std::vector<PZadacha> tasks;
    for (const int row : rows)
        tasks.push_back(app_.LisZadan[static_cast<std::size_t>(row)]);
    return tasks;
}

// Compares addresses without touching the task, and answers -1 when the list does not hold it. The
// callers keep a handle, so the address cannot have been reused by another task.
int TasksPage::StrokaZadachi(const AListZadan* task) const {
    const auto& list = app_.LisZadan;
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const PZadacha& p) { return p.get() == task; });
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// The rows must not be empty. Several tasks are named by their number, a single one by its paths.
std::string TasksPage::VoprosUdalit(const std::vector<int>& rows) const {
    if (rows.size() > 1) {
        return app_.strtab(kMsgDeleteTasks) + ": " + std::to_string(rows.size()) + " " +
               app_.strtab(kStrPieces) + " ?";
    }
    const AListZadan& t = Zadacha(app_, rows.front());
    return app_.strtab(kMsgDeleteTask) + ": " + TekstPuti(t.Otkuda, t.Kuda, true) + " ?";
}

void TasksPage::Button_UdalZadanClick() {
    const std::vector<int> rows = Vybrannye();
    if (rows.empty()) return;
    const std::vector<PZadacha> tasks = Zadachi(rows);
    if (!OknoVopros(app_, VoprosUdalit(rows))) return;
    // The question let the scheduler run: the tasks are looked up again, the last row first.
    std::vector<int> now;
    for (const PZadacha& t : tasks)
        if (const int row = StrokaZadachi(t.get()); row >= 0) now.push_back(row);
    if (now.empty()) return;
    // Removal from the highest row down leaves the lower numbers valid: with rows 1 and 3,
    // removing 1 first would turn 3 into 2. The sort is needed because a list reordered during the
    // question can yield the rows in another order.
    std::sort(now.begin(), now.end());
    for (auto it = now.rbegin(); it != now.rend(); ++it) {
        const int index = *it;
        model_->RemoveRow(index, [&] { UdalitZadan(app_, static_cast<std::size_t>(index)); });
    }
    OsvoboditUdalennye(app_);
    VybratStroku(now.back(), view_, true);
    OtmetitIzmen(app_);
    ZvukSignal(app_);
}

void TasksPage::PML_PostSnytPauseClick() {
    const std::vector<int> rows = Vybrannye();
    if (rows.empty()) return;
    // Each task is flipped on its own, so a mixed selection swaps: paused and running become
    // running and paused.
    for (const int row : rows)
        Zadacha(app_, row).NaPause = !Zadacha(app_, row).NaPause;
    editor_->ShowPause(Zadacha(app_, rows.front()).NaPause);  // the task the form shows
    model_->Repaint();
    OtmetitIzmen(app_);
    ZvukSignal(app_);
}

void TasksPage::PML_RedaktTimeZadanClick() {
    const std::vector<int> rows = Vybrannye();
    if (rows.empty()) return;
    // Nothing is copied yet. The marks name the receivers and RedaktKak records that an edit-as is
    // pending; the next click in the list picks the task whose schedule they take, through
    // ZagruzRedaktor().
    for (const int row : rows)
        Zadacha(app_, row).RedTimZ = true;
    app_.run.RedaktKak = true;
    OtmetitIzmen(app_);
    ZvukSignal(app_);
}

// The tasks come by value, so passing app_.LisZadan hands over a copy of its handles and the loop
// is untouched by removals from the list. The view is disabled meanwhile, which keeps clicks on it
// from starting a command halfway. Unless always is set, a single task ends with the sound and
// without the window of sizes.
void TasksPage::Razmery(std::vector<PZadacha> tasks, bool always) {
    std::int64_t source = 0, dest = 0;
    view_->setEnabled(false);
    // Held by handle: the measurement lets a scheduler pass remove tasks from the list.
    for (const PZadacha& t : tasks)
        ObnovRazmery(app_, *t, source, dest);
    model_->Repaint();
    view_->setEnabled(true);
    if (!always && tasks.size() < 2) {
        ZvukSignal(app_);
        return;
    }
    OknoPredupr(app_,
                app_.strtab(kStrFolderSizes) + "\n\n" + kPad15 + FormatRazmer(app_, source) +
                    "  ->  " + FormatRazmer(app_, dest),
                Warning::Always, 0);
}

void TasksPage::PML_RazmerPapokClick() {
    const std::vector<int> rows = Vybrannye();
    if (!rows.empty()) Razmery(Zadachi(rows), false);
}

void TasksPage::Button_RazmerPapokVseClick() {
    Razmery(app_.LisZadan, true);
}

// The permission is read again for each task, so a change partway through a selection is
// respected. False means that this call queued nothing.
bool TasksPage::Vochered(AListZadan& task) {
    return zapusk_->isEnabled() && VOchered(app_, task, RunOrigin::TaskList, &task);
}

void TasksPage::Button_ZapuskZadanClick() {
    const std::vector<int> rows = Vybrannye();
    if (rows.empty()) return;
    app_.run.PrervatVse = false;
    bool queued = false;
    if (rows.size() == 1) {
        const PZadacha task = app_.LisZadan[static_cast<std::size_t>(rows.front())];
        const std::string pair = TekstPuti(task->Otkuda, task->Kuda, true);
        // A double-click arrives here even when the button is disabled, so the button's state is
        // checked. The test stands before the question, so the user is not asked about a run that
        // cannot start.
        if (!zapusk_->isEnabled() || app_.run.OcheredIdet ||
            !OknoVopros(app_, VoprosZapuska(app_, pair)))
            return;
        // A task the scheduler removed during the question is not run.
        if (StrokaZadachi(task.get()) < 0) return;
        queued = Vochered(*task);
    } else {
        queued = ZapuskStrok(
            app_, view_, [this] { return zapusk_->isEnabled(); },
            [this](int row) { return Vochered(Zadacha(app_, row)); });
    }
    // The pass starts once, after the whole selection has been offered to the queue, and not at
    // all when nothing was queued.
    if (queued) ZapuskOcheredi(app_, PassStart::ByUser, {});
}

}  // namespace zd
