#include "ui/list_view.h"

#include <QDragEnterEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

#include "ui/virtual_table_model.h"

namespace zd {

ListView::ListView(const QString& name, VirtualTableModel* model, QWidget* parent)
    : QTableView(parent), model_(model) {
    setObjectName(name);
    setModel(model);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setMinimumSectionSize(10);
    for (int c = 0; c < model->columnCount(); ++c)
        setColumnWidth(c, Scaled(model->Column(c).width));
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { KeepWidthInRange(column, width); });
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    horizontalScrollBar()->installEventFilter(this);
}

// The horizontal scroll bar pages by its own width minus 5 pixels, set as the mouse goes down
// on it (the view's own layout resets the page step whenever it resizes).
bool ListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == horizontalScrollBar() && event->type() == QEvent::MouseButtonPress)
        horizontalScrollBar()->setPageStep(std::max(1, horizontalScrollBar()->width() - 5));
    return QTableView::eventFilter(watched, event);
}

// The widths are given for a font whose characters average five pixels; a larger font
// widens the columns in proportion.
int ListView::Scaled(int width) const {
    const double k = std::max(1.0, fontMetrics().averageCharWidth() / 5.0);
    return static_cast<int>(width * k);
}

void ListView::KeepWidthInRange(int column, int width) {
    const Stolbec& c = model_->Column(column);
    const int w = std::clamp(width, Scaled(c.minWidth), Scaled(c.maxWidth));
    if (w != width) setColumnWidth(column, w);
}

void ListView::EnableReorder() {
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setDropIndicatorShown(true);
}

void ListView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->source() == this) {
        QTableView::dragEnterEvent(event);
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void ListView::dragMoveEvent(QDragMoveEvent* event) {
    if (event->source() == this) {
        QTableView::dragMoveEvent(event);  // scrolling and the drop indicator
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// The drop moves the task itself; the view's own item moving is not used.
void ListView::dropEvent(QDropEvent* event) {
    if (event->source() != this) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    stopAutoScroll();
    setState(NoState);
    emit rowDropped(event->position().toPoint());
}

}  // namespace zd
