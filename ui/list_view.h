// The report-style list views of the task page: whole rows, several selectable, grid lines,
// read-only, column widths within their limits. The task list also reorders by drag and drop.
#pragma once

#include <QTableView>

namespace zd {

class VirtualTableModel;

class ListView final : public QTableView {
    Q_OBJECT
  public:
    ListView(const QString& name, VirtualTableModel* model, QWidget* parent = nullptr);

    // Rows may be dragged within this view; a drop emits rowDropped.
    void EnableReorder();

  signals:
    // A row of this view was dropped at pos (viewport coordinates).
    void rowDropped(const QPoint& pos);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    int Scaled(int width) const;
    void KeepWidthInRange(int column, int width);

    VirtualTableModel* model_;
};

}  // namespace zd
