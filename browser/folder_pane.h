// One folder pane: a tree of the volumes and their folders, listed when a node expands and
// watched by the change monitor while it stays expanded. The page has two of them.
#pragma once

#include <QPersistentModelIndex>
#include <QTimer>
#include <QTreeWidget>
#include <deque>
#include <functional>
#include <set>
#include <string>

#include "browser/monitor/file_system_monitor.h"
#include "browser/monitor/volume_roots.h"

class QLineEdit;

namespace zd {

class FolderPane final : public QTreeWidget {
    Q_OBJECT
  public:
    struct Setup {
        IFileSystemMonitor* monitor = nullptr;
        TMonitorChangeHandler handler;     // the page's HandleChange
        std::function<bool()> showHidden;  // PokCopySkrytiPap
        QLineEdit* edit = nullptr;         // the pane's own path edit
    };
    FolderPane(Setup setup, QWidget* parent = nullptr);

    // The root nodes, in order.
    void ZapolnitDiski(const std::vector<PaneRoot>& roots);
    void AddRoot(const PaneRoot& root);
    void RemoveRoot(const std::string& path);
    // Mount points are never opened just to find out whether they hold a folder.
    void SetMountPoints(std::set<std::string> mountPoints) {
        mountPoints_ = std::move(mountPoints);
    }

    QTreeWidgetItem* DobavUzel(QTreeWidgetItem* parent, bool expandParent, bool checkChildren,
                               const std::string& name);
    void PokazatPapku(const std::string& path);
    void RazvernutUzel(QTreeWidgetItem* node);
    void SvernutUzel(QTreeWidgetItem* node);
    // One monitor notification; `staryPut` is this pane's pending old path of a rename.
    void ObnovitDerevo(const std::string& path, TFileChangeType change, std::string& staryPut);
    // Nodes still waiting for their has-a-subfolder test (a large folder is tested in slices).
    bool Checking() const { return !toCheck_.empty(); }

    // What the folder commands change: a node goes with its watches, gets a new name, or
    // follows its folder after the folder was emptied.
    void DeleteNode(QTreeWidgetItem* node);
    void Rename(QTreeWidgetItem* node, const std::string& name);
    void Emptied(QTreeWidgetItem* node);
    QLineEdit* Edit() const { return setup_.edit; }

  signals:
    void checked();  // the last pending has-a-subfolder test is done
    // Folders of the other pane were dropped at pos (in viewport coordinates).
    void dropped(FolderPane* from, const QPoint& pos);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    // Drops come only from the other pane and only as copies: a move would make the other
    // pane remove the dragged nodes, and the base drop would insert nodes here.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }

  private:
    bool MayHaveChildren(const std::string& path) const;
    void CheckSlice();
    void KeepSiblingsSelected();
    void Forget(QTreeWidgetItem* node);
    void Resync(QTreeWidgetItem* node);
    // The pane a drag comes from when it is the other pane; else null.
    FolderPane* OtherSource(const QDropEvent* event) const;

    Setup setup_;
    QIcon folderIcon_;
    std::set<std::string> mountPoints_;
    std::deque<QPersistentModelIndex> toCheck_;
    QTimer checkTimer_;
};

}  // namespace zd
