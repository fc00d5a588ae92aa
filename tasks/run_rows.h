// What the run commands of the task list and of the history have in common.
#pragma once

#include <functional>

#include "core/app.h"

class QAbstractItemView;

namespace zd {

// Several selected rows, no question: walks them from the first to the last and stops when
// PrervatVse becomes set. Every visited row is scrolled into view; while allowed() holds, the
// row is deselected and handed to queue. True when queue made an entry for any row.
bool ZapuskStrok(App& app, QAbstractItemView* view, const std::function<bool()>& allowed,
                 const std::function<bool(int row)>& queue);

}  // namespace zd
