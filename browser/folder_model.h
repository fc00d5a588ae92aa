// One pane's folder tree as a Qt item model over the shared folder lister. The model keeps a
// node per row it shows; a node is listed when a view expands it (fetchMore) and follows the
// lister's row changes from then on. Each pane has its own model, so that collapsing in one
// pane leaves the other alone; the listing and the watches behind them are shared.
#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "browser/monitor/folder_lister.h"
#include "browser/monitor/volume_roots.h"

namespace zd {

// Names as a Linux file manager orders them: by the locale, numbers by value, letter case
// aside (the locale's collation keys). Safe to call from several threads at once.
NameOrder LocaleNameOrder();

class FolderModel final : public QAbstractItemModel {
    Q_OBJECT
  public:
    struct Icons {
        QIcon folder, link, home, drive, removable;
    };
    // The bytes a node stands for: a root's full path, any other node's folder name.
    static constexpr int kBytesRole = Qt::UserRole;
    // Whether the node is a symlink to a folder.
    static constexpr int kLinkRole = Qt::UserRole + 1;

    FolderModel(FolderLister& lister, Icons icons, QObject* parent = nullptr);
    ~FolderModel() override;

    // The roots in order, with their captions and kinds; the lister's top level follows.
    void SetRoots(const std::vector<PaneRoot>& roots);
    // One row change of the lister, once its cache holds it.
    void Apply(const ListerEvent& event);
    // The node's rows go and its folder is closed; it is listed again when next expanded.
    void Collapse(const QModelIndex& index);

    // The node's folder: a root's path with a trailing "/" ("/" for the root itself), any
    // deeper path without one.
    std::string PutUzla(const QModelIndex& index) const;
    // The node's folder as the lister names it: never a trailing "/" (but "/" itself).
    std::string FolderOf(const QModelIndex& index) const;
    // Every node that shows the folder (a folder may be shown under two roots). Compared byte
    // for byte; one trailing "/" is ignored; a doubled "/" or an empty path finds nothing.
    std::vector<QModelIndex> NaitiUzel(const std::string& path) const;
    const FolderLister& Lister() const { return lister_; }
    // The listing error of an expanded node's folder (0: none).
    int ListingError(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

  signals:
    // The node's folder went or was renamed: its rows are gone and it is no longer expanded.
    void closed(const QModelIndex& index);
    // Some node got or lost its expand button (views keep what they were told at their last
    // layout).
    void buttonChanged();

  private:
    struct Node;
    Node* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(const Node* node) const;
    std::string FolderOf(const Node* node) const;
    std::unique_ptr<Node> NewNode(Node* parent, const ListedEntry& entry) const;
    void Fill(Node* node);
    void FillSlice(Node* node, const CachedFolder& folder);
    void FillMore();
    static bool Shown(const Node* node, int row);
    bool Filling(const Node* node) const;
    void Merge(Node* node, const std::vector<int>& rows);
    void Refresh(Node* node, const std::vector<int>& rows);
    void Insert(Node* node, int row);
    void Remove(Node* node, int row);
    void Move(Node* node, int row, int newRow);
    void Empty(Node* node);
    void Forget(Node* node);
    static void Renumber(Node* node, int from);

    FolderLister& lister_;
    Icons icons_;
    std::unique_ptr<Node> top_;
    std::map<std::string, PaneRoot> roots_;
    // The expanded nodes by their folders.
    std::multimap<std::string, Node*> open_;
    // Nodes whose rows are still being added, a slice per event-loop turn.
    static constexpr std::size_t kFillSlice = 2000;
    std::vector<Node*> filling_;
    bool fillQueued_ = false;
};

}  // namespace zd
