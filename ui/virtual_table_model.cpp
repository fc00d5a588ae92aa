/*
 * Keeps the column descriptions and a row count for a table whose records live elsewhere. SetCount
 * tells the views how many rows there are, and Valid checks an index against both that count and
 * the list's real size from ListSize.
 */
#include "ui/virtual_table_model.h"

namespace zd {

VirtualTableModel::VirtualTableModel(std::vector<Stolbec> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {}

int VirtualTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : count_;
}

int VirtualTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant VirtualTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    if (role == Qt::DisplayRole) return Column(section).caption;
    if (role == Qt::TextAlignmentRole) return Alignment(section);
    return {};
}

bool VirtualTableModel::setHeaderData(int section, Qt::Orientation orientation,
                                      const QVariant& value, int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return false;
    if (role != Qt::DisplayRole && role != Qt::EditRole) return false;
    columns_[static_cast<std::size_t>(section)].caption = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags VirtualTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

// Rows come and go at the end, with inclusive bounds: going from 3 to 5 inserts rows 3 to 4. The
// repaint follows even for an equal count, since the records behind the rows may have changed.
void VirtualTableModel::SetCount(int count) {
    if (count > count_) {
        beginInsertRows({}, count_, count - 1);
        count_ = count;
        endInsertRows();
    } else if (count < count_) {
        beginRemoveRows({}, count, count_ - 1);
        count_ = count;
        endRemoveRows();
    }
    Repaint();
}

void VirtualTableModel::Repaint() {
    // An empty table has no cell to name as a corner of the range.
    if (count_ > 0) emit dataChanged(index(0, 0), index(count_ - 1, columnCount() - 1));
}

bool VirtualTableModel::Valid(const QModelIndex& index) const {
    // The list can shrink before SetCount is called; until then the views may still ask for rows
    // it no longer has.
    return index.isValid() && index.row() < count_ && index.row() < ListSize();
}

QVariant VirtualTableModel::Alignment(int column) const {
    return QVariant::fromValue(Column(column).align | Qt::AlignVCenter);
}

}  // namespace zd
