/*
 * Walks the selected rows of a view, passes them to the caller's callbacks and folds the answers
 * into one result.
 */
#include "tasks/run_rows.h"

#include <QAbstractItemView>

#include "core/formatting.h"
#include "ui/select_row.h"

namespace zd {

bool ZapuskStrok(App& app, QAbstractItemView* view, const std::function<bool()>& allowed,
                 const std::function<bool(int row)>& queue) {
    bool queued = false;
    QAbstractItemModel* model = view->model();
    for (const int row : VybrannyeStroki(view)) {
        if (app.run.PrervatVse) break;
        const QModelIndex index = model->index(row, 0);
        view->scrollTo(index);
        if (!allowed()) continue;
        view->selectionModel()->select(index,
                                       QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        // queue(row) stands first so that it runs for each row reaching this line; the other way
        // round, the first success would skip the rest.
        queued = queue(row) || queued;
    }
    return queued;
}

}  // namespace zd
