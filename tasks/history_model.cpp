/*
 * Turns app.LisZadany into table cells on demand: data() takes the list lock, finds the entry and
 * lets Value() pick the text, colour, icon or hint for the role. No rows are stored here, so
 * sorting and clearing change the shared list itself. The count the views know is set separately
 * from the list.
 */
#include "tasks/history_model.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

#include "core/formatting.h"
#include "tasks/failures_dialog.h"
#include "tasks/task_texts.h"
#include "ui/qstr.h"

namespace zd {

namespace {

// The order must be that of HistoryModel::Column, whose values index these columns.
std::vector<Stolbec> Stolbcy(const App& app) {
    return {
        {Q(app.strtab(kStrDateTime)), Qt::AlignLeft, 125, 50, 300},
        {Q(app.strtab(kStrTime)), Qt::AlignHCenter, 60, 10, 200},
        {Q(app.strtab(kStrSize) + " (" + app.strtab(kStrMb) + ")"), Qt::AlignRight, 75, 10, 200},
        {Q(app.strtab(kStrPaths)), Qt::AlignLeft, 755, 100, 2000},
    };
}

// Compares stored numbers rather than shown texts, so that 10 does not sort before 9; paths are
// compared as text.
int Sravnit(const AListZadany& a, const AListZadany& b, int column) {
    switch (column) {
        case HistoryModel::kDataVremya:
            return SravnitChisla(a.DT, b.DT);
        case HistoryModel::kVremya:
            return SravnitChisla(a.Vrem, b.Vrem);
        case HistoryModel::kRazmer:
            return SravnitChisla(a.Size, b.Size);
        default:
            return SravnitTeksty(Q(a.Puti), Q(b.Puti));
    }
}

}  // namespace

HistoryModel::HistoryModel(App& app, QObject* parent)
    : VirtualTableModel(Stolbcy(app), parent), app_(app) {}

int HistoryModel::ListSize() const {
    std::lock_guard lock(app_.listMutex);
    return static_cast<int>(app_.LisZadany.size());
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
    if (!Valid(index)) return {};
    if (role == Qt::TextAlignmentRole) return Alignment(index.column());
    std::lock_guard lock(app_.listMutex);
    const auto row = static_cast<std::size_t>(index.row());
    // The list may have changed since the views were told its length, so a valid index can lack an
    // entry.
    if (row >= app_.LisZadany.size()) return {};
    return Value(*app_.LisZadany[row], index.column(), role);
}

// Called by data() with listMutex held, so nothing here may lock it again.
QVariant HistoryModel::Value(const AListZadany& e, int column, int role) const {
    const bool sboi = column == kPuti && !e.Sboi.empty();
    switch (role) {
        case Qt::DisplayRole:
            if (column == kDataVremya) return Q(TekstDataVremyaPolnyi(app_, e.DT));
            if (column == kVremya) return TekstDlitelnosti(e.Vrem, e.Size, QLocale());
            // A negative size means unknown and shows as "?"; 0 is formatted as a size.
            if (column == kRazmer)
                return e.Size < 0 ? QStringLiteral("?") : TekstRazmerMb(e.Size, QLocale());
            return Q(e.Puti);
        case Qt::BackgroundRole:
            return Cvet(CvetZadany(e, app_.strtab(kMsgFoldersIdentical)));
        case Qt::ForegroundRole:
            // Derived from the row's background, so the two must be computed from the same
            // arguments.
            return Cvet(CvetTekstaNa(CvetZadany(e, app_.strtab(kMsgFoldersIdentical))));
        case Qt::DecorationRole:
            if (!sboi) return {};
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
        case Qt::ToolTipRole:
            return sboi ? TekstSboev(app_, e.Sboi.size()) : QVariant();
        default:
            return {};
    }
}

bool HistoryModel::Sort(int column) {
    // An empty list leaves the sort state as it was: the click does not count.
    if (ListSize() == 0) return false;
    sort_.Klik(column);
    // The views read rows while the layout changes: hold the lock for the sort alone.
    Reorder([&] {
        std::lock_guard lock(app_.listMutex);
        SortirovatSpisok(app_.LisZadany, sort_, Sravnit);
    });
    return true;
}

void HistoryModel::Clear() {
    {
        // The block releases the lock before SetCount, because views that react to it may read
        // rows through data(), which locks again.
        std::lock_guard lock(app_.listMutex);
        app_.LisZadany.clear();
    }
    SetCount(0);
}

// The copy stays usable after the lock is released, even if the list is then cleared. A row of -1
// or one past the end gives nullopt.
std::optional<AListZadany> HistoryModel::Entry(int row) const {
    std::lock_guard lock(app_.listMutex);
    if (row < 0 || static_cast<std::size_t>(row) >= app_.LisZadany.size()) return std::nullopt;
    return *app_.LisZadany[static_cast<std::size_t>(row)];
}

}  // namespace zd
