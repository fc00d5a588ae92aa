#include "browser/folder_pane.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QToolTip>
#include <algorithm>
#include <utility>

#include "browser/path_edit.h"

namespace zd {
namespace {

QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback, const QStyle* style) {
    return QIcon::fromTheme(QLatin1String(name), style->standardIcon(fallback));
}

FolderModel::Icons PaneIcons(const QStyle* style) {
    return {.folder = ThemeIcon("folder", QStyle::SP_DirIcon, style),
            .link = ThemeIcon("folder-remote", QStyle::SP_DirLinkIcon, style),
            .home = ThemeIcon("user-home", QStyle::SP_DirHomeIcon, style),
            .drive = ThemeIcon("drive-harddisk", QStyle::SP_DriveHDIcon, style),
            .removable = ThemeIcon("drive-removable-media", QStyle::SP_DriveFDIcon, style)};
}

}  // namespace

FolderPane::FolderPane(Setup setup, QWidget* parent)
    : QTreeView(parent),
      setup_(std::move(setup)),
      model_(new FolderModel(*setup_.lister, PaneIcons(style()), this)) {
    setModel(model_);
    setHeaderHidden(true);
    setIndentation(19);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);  // keeps a folder of many thousand nodes quick to lay out
    setContextMenuPolicy(Qt::CustomContextMenu);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    connect(this, &QTreeView::expanded, this, &FolderPane::Expanded);
    connect(this, &QTreeView::collapsed, model_, &FolderModel::Collapse);
    // A folder that went, or was renamed, is listed again only when expanded again.
    connect(model_, &FolderModel::closed, this, &FolderPane::collapse);
    // Laid out once per event-loop turn, however many buttons changed in it.
    connect(model_, &FolderModel::buttonChanged, this, &FolderPane::scheduleDelayedItemsLayout);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FolderPane::KeepSiblingsSelected);
}

FolderPane::~FolderPane() {
    // The model lets go of its folders before the lister it borrows goes.
    setModel(nullptr);
    delete std::exchange(model_, nullptr);
}

void FolderPane::Expanded(const QModelIndex& index) {
    // The hidden rule is the option's at the moment a folder is listed.
    setup_.lister->SetShowHidden(setup_.showHidden());
    if (model_->canFetchMore(index)) model_->fetchMore(index);
    // A folder that cannot be opened says why where it is.
    if (const QString why = index.data(Qt::ToolTipRole).toString(); !why.isEmpty())
        QToolTip::showText(viewport()->mapToGlobal(visualRect(index).bottomLeft()), why, this);
}

std::vector<QModelIndex> FolderPane::SelectedNodes() const {
    std::vector<QModelIndex> nodes;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        nodes.push_back(index);
    return nodes;
}

QModelIndex FolderPane::NodeAgain(const std::string& folder) const {
    const std::vector<QModelIndex> nodes = NaitiUzel(folder);
    const auto selected = std::find_if(nodes.begin(), nodes.end(), [this](const QModelIndex& i) {
        return selectionModel()->isSelected(i);
    });
    if (selected != nodes.end()) return *selected;
    return nodes.empty() ? QModelIndex() : nodes.front();
}

void FolderPane::WriteEdit(const QModelIndex& index) {
    if (index.isValid() && setup_.edit) SetPathText(setup_.edit, PutUzla(index));
}

void FolderPane::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) WriteEdit(indexAt(event->position().toPoint()));
    QTreeView::mousePressEvent(event);
}

void FolderPane::keyPressEvent(QKeyEvent* event) {
    const QModelIndex before = currentIndex();
    QTreeView::keyPressEvent(event);
    if (currentIndex() != before) WriteEdit(currentIndex());
}

FolderPane* FolderPane::OtherSource(const QDropEvent* event) const {
    auto* from = qobject_cast<FolderPane*>(event->source());
    return from != this ? from : nullptr;
}

void FolderPane::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

void FolderPane::dragMoveEvent(QDragMoveEvent* event) {
    if (!OtherSource(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void FolderPane::dropEvent(QDropEvent* event) {
    FolderPane* from = OtherSource(event);
    if (!from) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Handled once the drag has ended: the drop asks a question and may run the copy.
    const QPoint at = event->position().toPoint();
    QMetaObject::invokeMethod(
        this,
        [this, source = QPointer<FolderPane>(from), at] {
            if (source) emit dropped(source, at);
        },
        Qt::QueuedConnection);
}

// Several nodes may be selected, but only among siblings: a node clicked with control or
// shift under another parent starts a new selection.
void FolderPane::KeepSiblingsSelected() {
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        if (index.parent() != current.parent())
            selectionModel()->select(index,
                                     QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

}  // namespace zd
