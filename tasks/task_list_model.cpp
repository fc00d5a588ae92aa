/*
 * Presents the tasks of app.LisZadan as table rows for a Qt view without keeping a copy: a cell is
 * formatted from the task when the view asks for it. data() picks text, colour or alignment by
 * role and leaves the wording to Text() and the task_texts functions. Sort() and Move() reorder
 * the list itself, so a row number is also the task's index there, and such changes must go
 * through the model for the view to follow.
 */
#include "tasks/task_list_model.h"

#include "core/formatting.h"
#include "tasks/task_texts.h"
#include "ui/qstr.h"

namespace zd {

namespace {

// The entries stand in the order of the enum Column, because the other methods address a column by
// its enum value.
std::vector<Stolbec> Stolbcy(const App& app) {
    const QString razmer = Q(app.strtab(kStrSize) + " (" + app.strtab(kStrMb) + ")");
    return {
        {Q(app.strtab(kStrDateTime)), Qt::AlignLeft, 190, 10, 300},
        {Q(app.strtab(kStrTimeLeft)), Qt::AlignHCenter, 100, 10, 200},
        {razmer, Qt::AlignRight, 75, 10, 200},
        {razmer, Qt::AlignRight, 75, 10, 200},
        {Q(app.strtab(kStrPaths)), Qt::AlignLeft, 400, 50, 2000},
        {Q(app.strtab(kStrNote)), Qt::AlignLeft, 180, 50, 1000},
    };
}

QString Puti(const AListZadan& t) {
    return Q(TekstPuti(t.Otkuda, t.Kuda, true));
}

// A negative size yields an empty cell, whereas a size of 0 is shown as 0.
QString Razmer(std::int64_t bytes) {
    return bytes < 0 ? QString() : TekstRazmerMb(bytes, QLocale());
}

// Paths are compared as the text the cell shows, sizes and times as raw numbers. A column without
// a case of its own, the note, falls to the default.
int Sravnit(const AListZadan& a, const AListZadan& b, int column) {
    switch (column) {
        case TaskListModel::kDataVremya:
            return SravnitChisla(a.Time, b.Time);
        case TaskListModel::kOstalos:
            return SravnitChisla(a.Ostal, b.Ostal);
        case TaskListModel::kRazmerO:
            return SravnitChisla(a.SizeO, b.SizeO);
        case TaskListModel::kRazmerK:
            return SravnitChisla(a.SizeK, b.SizeK);
        case TaskListModel::kPuti:
            return SravnitTeksty(Puti(a), Puti(b));
        default:
            return SravnitTeksty(Q(a.Prim), Q(b.Prim));
    }
}

}  // namespace

TaskListModel::TaskListModel(App& app, QObject* parent)
    : VirtualTableModel(Stolbcy(app), parent), app_(app) {}

QVariant TaskListModel::data(const QModelIndex& index, int role) const {
    if (!Valid(index)) return {};
    const AListZadan& t = *app_.LisZadan[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return Text(t, index.column());
        case Qt::ToolTipRole:
            return index.column() == kPuti ? TekstKopii(app_, t) : QVariant();
        case Qt::TextAlignmentRole:
            return Alignment(index.column());
        case Qt::BackgroundRole:
            return Cvet(CvetZadan(t));
        // Derived from the background, so a row without a colour of its own also keeps the view's
        // text colour.
        case Qt::ForegroundRole:
            return Cvet(CvetTekstaNa(CvetZadan(t)));
        default:
            return {};
    }
}

QVariant TaskListModel::Text(const AListZadan& t, int column) const {
    switch (column) {
        case kDataVremya:
            return TekstDataVremya(app_, t, QLocale());
        case kOstalos:
            return t.NaPause ? QString() : TekstOstalos(app_, t.Ostal);
        case kRazmerO:
            return Razmer(t.SizeO);
        case kRazmerK:
            return Razmer(t.SizeK);
        case kPuti:
            return Puti(t);
        default:
            return Q(t.Prim);
    }
}

QVariant TaskListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::ToolTipRole || orientation != Qt::Horizontal ||
        (section != kRazmerO && section != kRazmerK))
        return VirtualTableModel::headerData(section, orientation, role);
    const QString caption = VirtualTableModel::headerData(section, orientation).toString();
    return caption + QStringLiteral("  -  ") + Q(app_.strtab(section == kRazmerO ? 78 : 79));
}

Qt::ItemFlags TaskListModel::flags(const QModelIndex& index) const {
    const Qt::ItemFlags f = VirtualTableModel::flags(index);
    return index.isValid() ? f | Qt::ItemIsDragEnabled : f;
}

bool TaskListModel::Sort(int column) {
    if (app_.LisZadan.empty()) return false;
    sort_.Klik(column);
    Reorder([&] { SortirovatSpisok(app_.LisZadan, sort_, Sravnit); });
    return true;
}

void TaskListModel::Move(int from, int to) {
    if (from == to) return;
    // Qt wants the row before which the task lands, counted before the removal, so a move down
    // needs one more. Moving row 1 to 3 in A B C D E announces 4; erasing B and inserting it at 3
    // gives A C D B E.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    auto& list = app_.LisZadan;
    auto task = std::move(list[static_cast<std::size_t>(from)]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(task));
    endMoveRows();
}

}  // namespace zd
