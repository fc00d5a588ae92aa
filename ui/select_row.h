// Row selection in the list views of the task page (and of the folder panes' drops).
#pragma once

#include <vector>

class QAbstractItemView;

namespace zd {

// Makes one row the current one: the index is lowered to the last row, the selection is
// cleared first when asked, the row is scrolled into view and selected, the view takes the
// focus. An empty list is ignored.
void VybratStroku(int index, QAbstractItemView* view, bool clearFirst);

// The selected rows in ascending order.
std::vector<int> VybrannyeStroki(const QAbstractItemView* view);
// The item index of the list: its first selected row, or -1.
int TekushStroka(const QAbstractItemView* view);

}  // namespace zd
