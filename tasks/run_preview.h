// What a run will do, shown from the run question: per task its source, its destination copy
// and the entries the run deletes, adds and replaces. The preview makes the plan of the task it
// shows (the run keeps none); the model reads it where it is and copies nothing but a row order.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <cstdint>
#include <vector>

#include "core/app.h"
#include "ui/dialogs.h"

class QLabel;
class QTableView;

namespace zd {

class PlanModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { kDeistvie, kPut, kRazmer, kVremya, kColumns };

    PlanModel(const App& app, QObject* parent);

    // Shows this plan in its own order: deletions first.
    void SetPlan(const PlanZadan* plan);
    const PunktPlana& Punkt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Sorts by the column within each kind of action, so deletions stay first; a column
    // of -1 brings back the plan's order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  private:
    QVariant Text(const PunktPlana& p, int column) const;

    const App& app_;
    const PlanZadan* plan_ = nullptr;
    std::vector<std::int32_t> order_;  // row -> index into the plan
};

// The preview window over the tasks a run question asks about, made with the options of the run
// that asks (which the settings page may have changed since it started).
class RunPreview final : public QDialog {
    Q_OBJECT
  public:
    RunPreview(App& app, std::vector<const QueuedRun*> tasks, const Options& options,
               QWidget* parent);

    PlanModel* model() const { return model_; }
    const PlanZadan& plan() const { return plan_; }
    // Shows task i of the list.
    void ShowTask(int i);

  private:
    App& app_;
    std::vector<const QueuedRun*> tasks_;
    const Options options_;
    PlanZadan plan_;  // of the task shown
    PlanModel* model_;
    QTableView* view_;
    QLabel *otkuda_, *kopiya_;
};

// The run question with a button that opens the preview; true on Yes.
bool SprositZapusk(App& app, DialogService& dialogs, QWidget* parent, const QString& text,
                   const QString& caption, const std::vector<const QueuedRun*>& tasks,
                   const Options& options);

}  // namespace zd
