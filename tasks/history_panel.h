// The group "Синхронизации" of the task page: the history list with its popup menu, repeating
// and clearing.
#pragma once

#include <QGroupBox>
#include <functional>

#include "core/app.h"

class QAction;
class QMenu;

namespace zd {

class HistoryModel;
class ListView;
class RunControl;

class HistoryPanel final : public QGroupBox {
    Q_OBJECT
  public:
    // runAllowed tells whether the run controls are enabled.
    HistoryPanel(App& app, RunControl& run, std::function<bool()> runAllowed,
                 QWidget* parent = nullptr);

    // The engine added an entry: the count follows, and the new row becomes current unless
    // the run was started from this list.
    void HistoryAdded(AListZadany* entry, bool fromHistory);
    void HistoryChanged(AListZadany* entry);

    void PMLy_PovtorZadanyClick();
    void PMLy_OchistLisZadanyClick();
    void PMLy_SboiClick();
    void ListView_ZadanyColumnClick(int column);

    HistoryModel* Model() const { return model_; }
    ListView* View() const { return view_; }

  signals:
    // The history was cleared: the popup window drops its messages too.
    void historyCleared();

  private:
    void BuildMenu(RunControl& run);
    // A run-queue entry for the pair of the history row.
    bool Povtor(int row);
    bool MozhnoZapuskat() const;
    void UpdateMenu();

    App& app_;
    std::function<bool()> runAllowed_;
    HistoryModel* model_;
    ListView* view_;
    QMenu* menu_;
    QAction* sboi_ = nullptr;
};

}  // namespace zd
