// The page "Задания синхронизаций": the task editor, the task list with its buttons and popup
// menu, and the history below.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "core/app.h"
#include "ui/qt_bridge.h"

class QAction;
class QMenu;
class QToolButton;
class QPushButton;

namespace zd {

class HistoryPanel;
class ListView;
class RunControl;
class TaskEditor;
class TaskListModel;

class TasksPage final : public QWidget {
    Q_OBJECT
  public:
    TasksPage(App& app, RunControl& run, QWidget* parent = nullptr);

    // Reactions to the engine, connected to the bridge's signals by Connect.
    void HistoryAdded(const PLisZadany& entry, bool fromHistory);
    void HistoryChanged(const PLisZadany& entry);
    // Sizes measured after a run for a configured task, unless it is gone meanwhile.
    void TaskMeasured(AListZadan* configured, qint64 sizeO, qint64 sizeK);
    // The list shown anew: after the data file was read, or after the scheduler took tasks out.
    void TasksReset();
    // Wraps a change of the list that did not come from this page (the data file was saved by
    // another program): the selection stays on the same tasks, and a task that is gone leaves
    // it; the editor keeps what it shows.
    void FollowTasks(const std::function<void()>& change);
    // The run controls of this page; the main window adds the folder panes' items.
    void EnableRunControls(bool enable);
    void NormVremya();
    // Connects the reactions above and the run controls to the bridge's signals.
    void Connect(QtBridge& bridge);

    // Handlers of the controls.
    void Button_DobavZadanClick();
    void Button_RedaktZadanClick();
    void Button_UdalZadanClick();
    void Button_ZapuskZadanClick();
    void Button_RazmerPapokVseClick();
    void PML_RazmerPapokClick();
    void PML_PostSnytPauseClick();
    void PML_RedaktTimeZadanClick();
    void ListView_ZadanClick();
    void ListView_ZadanColumnClick(int column);
    void ListView_ZadanDragDrop(const QPoint& pos);

    TaskEditor* Editor() const { return editor_; }
    TaskListModel* TaskModel() const { return model_; }
    ListView* TaskView() const { return view_; }
    HistoryPanel* History() const { return history_; }

  signals:
    // Button_PrimZSyn: the settings code applies and saves.
    void applyRequested();
    void historyCleared();

  private:
    void BuildButtons(RunControl& run);
    void BuildMenu(RunControl& run);
    void BuildLayout();
    // The selected rows when the list has a current row within it, else nothing.
    std::vector<int> Vybrannye() const;
    // Queues a run of the task unless the run controls are off or a pass is in progress.
    bool Vochered(AListZadan& task);
    // The tasks of rows, held by their handles across waits.
    std::vector<PZadacha> Zadachi(const std::vector<int>& rows) const;
    // Where a held task is in the list now; -1 when a scheduler pass removed it.
    int StrokaZadachi(const AListZadan* task) const;
    // Measures the tasks; shows the totals for several tasks or when always is set. The
    // handles are a copy: the list itself may change during the measurement.
    void Razmery(std::vector<PZadacha> tasks, bool always);
    std::string VoprosUdalit(const std::vector<int>& rows) const;

    App& app_;
    TaskEditor* editor_;
    TaskListModel* model_;
    ListView* view_;
    HistoryPanel* history_;
    QMenu* menu_ = nullptr;
    QAction* zapuskItem_ = nullptr;
    QToolButton *dobav_ = nullptr, *redakt_ = nullptr, *udal_ = nullptr, *razmerVse_ = nullptr;
    QToolButton *zapusk_ = nullptr, *zapuskVse_ = nullptr, *pause_ = nullptr, *prerv_ = nullptr;
    QPushButton* primZSyn_ = nullptr;
};

}  // namespace zd
