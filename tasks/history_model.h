// The rows of ListView_Zadany, read from app.LisZadany. Task runs add and complete entries
// from other threads under app.listMutex; every read here takes the lock.
#pragma once

#include <optional>

#include "core/app.h"
#include "ui/list_sort.h"
#include "ui/virtual_table_model.h"

namespace zd {

class HistoryModel final : public VirtualTableModel {
    Q_OBJECT
  public:
    enum Column { kDataVremya, kVremya, kRazmer, kPuti, kColumns };

    HistoryModel(App& app, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Sets the count to the history's length.
    void Reset() { SetCount(ListSize()); }
    // Column click: sorts LisZadany itself; false when it is empty.
    bool Sort(int column);
    // Empties the history; entries a run still holds stay alive with that run.
    void Clear();
    // A copy of the entry at row, taken under the lock.
    std::optional<AListZadany> Entry(int row) const;

    const SortState& Sorting() const { return sort_; }

  protected:
    int ListSize() const override;

  private:
    QVariant Value(const AListZadany& e, int column, int role) const;

    App& app_;
    SortState sort_;
};

}  // namespace zd
