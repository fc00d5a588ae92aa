// The common part of the task list's and the history's models. Like a virtual list view, the
// model holds no rows, only a count that the page sets after every change of the list; row
// texts are read from the list on demand, and a row the list no longer has answers nothing.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <optional>
#include <vector>

namespace zd {

struct Stolbec {
    QString caption;
    Qt::Alignment align;
    int width;
    int minWidth;
    int maxWidth;
};

class VirtualTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    VirtualTableModel(std::vector<Stolbec> columns, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // The language code sets the captions this way.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const Stolbec& Column(int column) const { return columns_[static_cast<std::size_t>(column)]; }

    // Sets the item count to the list's size: rows come and go at the end, the rest repaint.
    void SetCount(int count);
    // Every visible cell asks again.
    void Repaint();
    // Removes one row whose record is taken out of the list by remove().
    template <class Fn>
    void RemoveRow(int row, Fn remove) {
        beginRemoveRows({}, row, row);
        remove();
        --count_;
        endRemoveRows();
    }

  protected:
    // A row colour as the view takes it; nothing leaves the view's own colour.
    static QVariant Cvet(const std::optional<QColor>& cvet) {
        return cvet ? QVariant(*cvet) : QVariant();
    }
    // The list's own size, for the bound check of data().
    virtual int ListSize() const = 0;
    // The row exists in the list and in the view.
    bool Valid(const QModelIndex& index) const;
    // Wraps a reorder of the list: rows keep their positions, their contents change.
    template <class Fn>
    void Reorder(Fn reorder) {
        emit layoutAboutToBeChanged();
        reorder();
        emit layoutChanged();
    }
    QVariant Alignment(int column) const;

  private:
    std::vector<Stolbec> columns_;
    int count_ = 0;
};

}  // namespace zd
