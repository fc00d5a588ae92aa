// The rows of ListView_Zadan, read from app.LisZadan (UI thread only).
#pragma once

#include "core/app.h"
#include "ui/list_sort.h"
#include "ui/virtual_table_model.h"

namespace zd {

class TaskListModel final : public VirtualTableModel {
    Q_OBJECT
  public:
    enum Column { kDataVremya, kOstalos, kRazmerO, kRazmerK, kPuti, kPrim, kColumns };

    TaskListModel(App& app, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The two size columns share their title: their hints say which folder each measures
    // (the caption, " - " and "Откуда" or "Куда").
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Sets the count to the list's length and repaints: after loading, adding, or a removal
    // by the scheduler. Repaint() alone serves the remaining times of every second.
    void Reset() { SetCount(ListSize()); }

    // Column click: sorts LisZadan itself; false when the list is empty.
    bool Sort(int column);
    // Moves the task at from to position to (the others shift).
    void Move(int from, int to);

    const SortState& Sorting() const { return sort_; }

  protected:
    int ListSize() const override { return static_cast<int>(app_.LisZadan.size()); }

  private:
    QVariant Text(const AListZadan& t, int column) const;

    App& app_;
    SortState sort_;
};

}  // namespace zd
