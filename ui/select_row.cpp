/*
 * Selects rows through the view's selection model and reads the selection back as sorted row
 * numbers, with TekushStroka built on VybrannyeStroki.
 */
#include "ui/select_row.h"

#include <QAbstractItemView>
#include <algorithm>

namespace zd {

void VybratStroku(int index, QAbstractItemView* view, bool clearFirst) {
    QAbstractItemModel* model = view->model();
    const int count = model ? model->rowCount() : 0;
    if (count == 0 || index < 0) return;
    // Index 7 in a list of 5 rows becomes row 4.
    const QModelIndex row = model->index(std::min(index, count - 1), 0);
    QItemSelectionModel* sel = view->selectionModel();
    if (clearFirst) sel->clearSelection();
    view->scrollTo(row);
    sel->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->setFocus();
    // NoUpdate moves only the current index and leaves the selection made above as it is.
    sel->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
    view->viewport()->update();
}

std::vector<int> VybrannyeStroki(const QAbstractItemView* view) {
    std::vector<int> rows;
    if (!view->selectionModel()) return rows;
    for (const QModelIndex& i : view->selectionModel()->selectedRows())
        rows.push_back(i.row());
    // selectedRows promises no order, and TekushStroka relies on the first entry being the lowest.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int TekushStroka(const QAbstractItemView* view) {
    const std::vector<int> rows = VybrannyeStroki(view);
    return rows.empty() ? -1 : rows.front();
}

}  // namespace zd
