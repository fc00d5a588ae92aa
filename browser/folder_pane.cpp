#include "browser/folder_pane.h"

#include <sys/stat.h>

#include <QDropEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>

#include "browser/monitor/folder_entries.h"
#include "browser/node_path.h"
#include "browser/path_edit.h"
#include "ui/qstr.h"

namespace zd {
namespace {

// The filters of an expanded node's watch: names, size, last write, creation.
constexpr TMonitorFilters kPaneFilters = 0x5B;
// How long one slice of has-a-subfolder tests may hold the event loop.
constexpr qint64 kSliceMs = 15;

QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback, const QStyle* style) {
    return QIcon::fromTheme(QLatin1String(name), style->standardIcon(fallback));
}

QIcon RootIcon(PaneRoot::Kind kind, const QStyle* style) {
    switch (kind) {
        case PaneRoot::Kind::Home:
            return ThemeIcon("user-home", QStyle::SP_DirHomeIcon, style);
        case PaneRoot::Kind::Removable:
            return ThemeIcon("drive-removable-media", QStyle::SP_DriveFDIcon, style);
        default:
            return ThemeIcon("drive-harddisk", QStyle::SP_DriveHDIcon, style);
    }
}

QTreeWidgetItem* ChildNamed(QTreeWidgetItem* parent, const std::string& name) {
    for (int i = 0; i < parent->childCount(); ++i)
        if (NodeBytes(parent->child(i)) == name) return parent->child(i);
    return nullptr;
}

// A folder node without an expand button. Its caption shows the name readably (bytes that
// are not UTF-8 as replacement characters); the node keeps the bytes themselves.
QTreeWidgetItem* FolderNode(const std::string& name, const QIcon& icon) {
    auto* node = new QTreeWidgetItem;
    node->setText(0, Q(name));
    node->setIcon(0, icon);
    SetNodeBytes(node, name);
    node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    return node;
}

bool IsRealFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string WithoutTrailingSlash(std::string path) {
    if (path.size() > 1 && path.ends_with('/')) path.pop_back();
    return path;
}

}  // namespace

FolderPane::FolderPane(Setup setup, QWidget* parent)
    : QTreeWidget(parent),
      setup_(std::move(setup)),
      folderIcon_(ThemeIcon("folder", QStyle::SP_DirIcon, style())) {
    setHeaderHidden(true);
    setColumnCount(1);
    setIndentation(19);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);  // keeps a folder of many thousand nodes quick to lay out
    setContextMenuPolicy(Qt::CustomContextMenu);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    connect(this, &QTreeWidget::itemExpanded, this, &FolderPane::RazvernutUzel);
    connect(this, &QTreeWidget::itemCollapsed, this, &FolderPane::SvernutUzel);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &FolderPane::KeepSiblingsSelected);
    checkTimer_.setInterval(0);
    connect(&checkTimer_, &QTimer::timeout, this, &FolderPane::CheckSlice);
}

void FolderPane::ZapolnitDiski(const std::vector<PaneRoot>& roots) {
    while (topLevelItemCount() > 0)
        DeleteNode(topLevelItem(0));
    for (const PaneRoot& root : roots)
        AddRoot(root);
}

void FolderPane::AddRoot(const PaneRoot& root) {
    auto* node = new QTreeWidgetItem(this);
    node->setText(0, Q(root.caption));
    node->setIcon(0, RootIcon(root.kind, style()));
    SetNodeBytes(node, root.path);
    // Listed lazily: the expand button shows until the first expansion says otherwise.
    node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

void FolderPane::RemoveRoot(const std::string& path) {
    for (int i = topLevelItemCount() - 1; i >= 0; --i)
        if (NodeBytes(topLevelItem(i)) == path) DeleteNode(topLevelItem(i));
}

bool FolderPane::MayHaveChildren(const std::string& path) const {
    // A dead network server must never freeze the window for a decoration.
    return mountPoints_.contains(path) || HasSubfolder(path);
}

QTreeWidgetItem* FolderPane::DobavUzel(QTreeWidgetItem* parent, bool expandParent,
                                       bool checkChildren, const std::string& name) {
    QTreeWidgetItem* node = FolderNode(name, folderIcon_);
    parent->addChild(node);
    if (checkChildren && MayHaveChildren(PutUzla(node)))
        node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    if (expandParent && !parent->isExpanded()) {
        parent->setExpanded(true);  // lists the parent anew: the fresh node replaces this one
        return ChildNamed(parent, name);
    }
    return node;
}

void FolderPane::PokazatPapku(const std::string& path) {
    const std::string folder = WithoutTrailingSlash(path);
    const auto slash = folder.rfind('/');
    if (slash == std::string::npos || slash + 1 == folder.size()) return;
    const std::string name = folder.substr(slash + 1);
    if (name.starts_with('.') && !setup_.showHidden()) return;
    for (QTreeWidgetItem* parent : NaitiUzel(this, slash == 0 ? "/" : folder.substr(0, slash)))
        if (!ChildNamed(parent, name)) DobavUzel(parent, false, true, name);
}

void FolderPane::RazvernutUzel(QTreeWidgetItem* node) {
    setUpdatesEnabled(false);
    for (int i = 0; i < node->childCount(); ++i)
        Forget(node->child(i));
    qDeleteAll(node->takeChildren());
    setup_.monitor->AddDirectory(WatchedPath(node), false, setup_.handler, kPaneFilters);
    const FolderListing listing = ListFolders(PutUzla(node), setup_.showHidden());
    // Nothing to show: the button goes, and comes back with a folder that appears later.
    if (!listing.anyShown)
        node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    // All nodes at once, without expand buttons; their has-a-subfolder tests run in slices
    // so that a folder of many thousand subfolders never freezes the window.
    QList<QTreeWidgetItem*> children;
    children.reserve(static_cast<qsizetype>(listing.folders.size()));
    for (const std::string& name : listing.folders)
        children.append(FolderNode(name, folderIcon_));
    node->addChildren(children);
    for (QTreeWidgetItem* child : children)
        toCheck_.emplace_back(indexFromItem(child));
    setUpdatesEnabled(true);
    if (!toCheck_.empty()) checkTimer_.start();
}

void FolderPane::CheckSlice() {
    QElapsedTimer slice;
    slice.start();
    while (!toCheck_.empty() && slice.elapsed() < kSliceMs) {
        const QPersistentModelIndex index = toCheck_.front();
        toCheck_.pop_front();
        if (!index.isValid()) continue;  // its node went meanwhile
        QTreeWidgetItem* node = itemFromIndex(index);
        if (MayHaveChildren(PutUzla(node)))
            node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    if (!toCheck_.empty()) return;
    checkTimer_.stop();
    emit checked();
}

void FolderPane::SvernutUzel(QTreeWidgetItem* node) {
    setup_.monitor->RemoveDirectory(WatchedPath(node), setup_.handler);
}

void FolderPane::ObnovitDerevo(const std::string& path, TFileChangeType change,
                               std::string& staryPut) {
    switch (change) {
        case TFileChangeType::fcAdded:
            if (IsRealFolder(path)) PokazatPapku(path);
            break;
        case TFileChangeType::fcRemoved:
            for (QTreeWidgetItem* node : NaitiUzel(this, path))
                DeleteNode(node);
            break;
        case TFileChangeType::fcRenamedOld:
            if (!NaitiUzel(this, path).empty()) staryPut = path;
            break;
        case TFileChangeType::fcRenamedNew:
            if (staryPut.size() > 2) {
                const std::string folder = WithoutTrailingSlash(path);
                for (QTreeWidgetItem* node : NaitiUzel(this, staryPut))
                    Rename(node, folder.substr(folder.rfind('/') + 1));
            }
            staryPut.clear();
            break;
        case TFileChangeType::fcRescan:
            for (QTreeWidgetItem* node : NaitiUzel(this, path))
                if (node->isExpanded()) Resync(node);
            break;
        case TFileChangeType::fcModified:
            break;
    }
}

// Watches belong to expanded nodes: a node that goes takes its watches and its
// descendants' with it.
void FolderPane::Forget(QTreeWidgetItem* node) {
    if (node->isExpanded()) setup_.monitor->RemoveDirectory(WatchedPath(node), setup_.handler);
    for (int i = 0; i < node->childCount(); ++i)
        Forget(node->child(i));
}

void FolderPane::DeleteNode(QTreeWidgetItem* node) {
    Forget(node);
    delete node;
}

// A new name keeps the node's place and children; its watches and its expanded
// descendants' follow the new path.
void FolderPane::Rename(QTreeWidgetItem* node, const std::string& name) {
    Forget(node);
    node->setText(0, Q(name));
    SetNodeBytes(node, name);
    std::vector<QTreeWidgetItem*> stack{node};
    while (!stack.empty()) {
        QTreeWidgetItem* n = stack.back();
        stack.pop_back();
        if (n->isExpanded())
            setup_.monitor->AddDirectory(WatchedPath(n), false, setup_.handler, kPaneFilters);
        for (int i = 0; i < n->childCount(); ++i)
            stack.push_back(n->child(i));
    }
}

// After lost notifications: the node's children follow a fresh listing, keeping the nodes
// (and what is open below them) that still exist.
void FolderPane::Resync(QTreeWidgetItem* node) {
    const FolderListing listing = ListFolders(PutUzla(node), setup_.showHidden());
    const std::set<std::string> names(listing.folders.begin(), listing.folders.end());
    for (int i = node->childCount() - 1; i >= 0; --i)
        if (!names.contains(NodeBytes(node->child(i)))) DeleteNode(node->child(i));
    for (const std::string& name : listing.folders)
        if (!ChildNamed(node, name)) DobavUzel(node, false, true, name);
}

// The folder was emptied by a command: a node left without subfolders collapses and loses its
// button; an expanded one follows a fresh listing.
void FolderPane::Emptied(QTreeWidgetItem* node) {
    if (HasSubfolder(PutUzla(node))) {
        if (node->isExpanded()) Resync(node);
        node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        return;
    }
    node->setExpanded(false);  // ends the watch
    for (int i = node->childCount() - 1; i >= 0; --i)
        DeleteNode(node->child(i));
    node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void FolderPane::mousePressEvent(QMouseEvent* event) {
    QTreeWidgetItem* node = itemAt(event->position().toPoint());
    if (node && event->button() == Qt::LeftButton && setup_.edit)
        SetPathText(setup_.edit, PutUzla(node));
    QTreeWidget::mousePressEvent(event);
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
