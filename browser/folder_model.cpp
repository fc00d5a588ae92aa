#include "browser/folder_model.h"

#include <QCollator>
#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>
#include <string_view>
#include <utility>

#include "browser/node_path.h"
#include "ui/qstr.h"

namespace zd {
namespace {

// One collator per thread: a collator is not safe to share between threads.
const QCollator& ThreadCollator() {
    thread_local const QCollator collator = [] {
        // The C locale compares code points alone; names still sort as a reader expects.
        const QLocale locale = QLocale().language() == QLocale::C
                                   ? QLocale(QLocale::English, QLocale::UnitedStates)
                                   : QLocale();
        QCollator c(locale);
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

}  // namespace

NameOrder LocaleNameOrder() {
    NameOrder order;
    order.less = [](const std::string& a, const std::string& b) {
        return ThreadCollator().compare(Q(a), Q(b)) < 0;
    };
    // A sort key per name, made once: a listing of many thousand names sorts in a fraction of
    // the time pairwise comparisons take.
    order.rank = [](const std::vector<std::string>& names) {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(names.size());
        for (const std::string& name : names)
            keys.push_back(ThreadCollator().sortKey(Q(name)));
        std::vector<std::size_t> ranks(names.size());
        std::iota(ranks.begin(), ranks.end(), std::size_t{0});
        std::sort(ranks.begin(), ranks.end(), [&](std::size_t a, std::size_t b) {
            const int c = keys[a].compare(keys[b]);
            return c != 0 ? c < 0 : names[a] < names[b];
        });
        return ranks;
    };
    return order;
}

struct FolderModel::Node {
    ListedEntry entry;  // a root's name is its full path
    Node* parent = nullptr;
    int row = 0;
    bool fetched = false;  // expanded: its folder is open in the lister
    std::vector<std::unique_ptr<Node>> children;
};

FolderModel::FolderModel(FolderLister& lister, Icons icons, QObject* parent)
    : QAbstractItemModel(parent),
      lister_(lister),
      icons_(std::move(icons)),
      top_(std::make_unique<Node>()) {
    top_->fetched = true;
    open_.emplace("", top_.get());
    for (const ListedEntry& root : lister_.Find("")->entries)
        top_->children.push_back(NewNode(top_.get(), root));
    Renumber(top_.get(), 0);
}

FolderModel::~FolderModel() {
    // Closing may tell of folders gone: this model hears of them no more.
    const auto open = std::exchange(open_, {});
    for (const auto& [folder, node] : open)
        if (!folder.empty()) lister_.Close(folder);
}

std::unique_ptr<FolderModel::Node> FolderModel::NewNode(Node* parent,
                                                        const ListedEntry& entry) const {
    auto node = std::make_unique<Node>();
    node->entry = entry;
    node->parent = parent;
    return node;
}

void FolderModel::Renumber(Node* node, int from) {
    for (std::size_t i = static_cast<std::size_t>(from); i < node->children.size(); ++i)
        node->children[i]->row = static_cast<int>(i);
}

void FolderModel::SetRoots(const std::vector<PaneRoot>& roots) {
    std::vector<std::string> paths;
    for (const PaneRoot& root : roots) {
        roots_[root.path] = root;
        paths.push_back(root.path);
    }
    lister_.SetRoots(paths);
}

FolderModel::Node* FolderModel::NodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : top_.get();
}

QModelIndex FolderModel::IndexOf(const Node* node) const {
    if (node == top_.get()) return {};
    return createIndex(node->row, 0, const_cast<Node*>(node));
}

std::string FolderModel::FolderOf(const Node* node) const {
    if (node == top_.get()) return std::string();
    return FolderLister::ChildPath(FolderOf(node->parent), node->entry.name);
}

std::string FolderModel::FolderOf(const QModelIndex& index) const {
    return FolderOf(NodeOf(index));
}

std::string FolderModel::PutUzla(const QModelIndex& index) const {
    const Node* node = NodeOf(index);
    const std::string folder = FolderOf(node);
    return node->parent == top_.get() && folder != "/" ? folder + "/" : folder;
}

std::vector<QModelIndex> FolderModel::NaitiUzel(const std::string& path) const {
    std::vector<QModelIndex> found;
    std::string_view wanted = path;
    if (wanted.size() > 1 && wanted.ends_with('/')) wanted.remove_suffix(1);
    if (wanted.empty()) return found;
    for (const auto& root : top_->children) {
        const auto rest = BelowRoot(wanted, root->entry.name);
        if (!rest) continue;
        const Node* node = root.get();
        std::string_view parts = *rest;
        while (node && !parts.empty()) {
            const auto slash = parts.find('/');
            const std::string_view part = parts.substr(0, slash);
            const auto& kids = node->children;
            const auto it = std::find_if(kids.begin(), kids.end(),
                                         [&](const auto& k) { return k->entry.name == part; });
            node = it == kids.end() ? nullptr : it->get();
            parts = slash == std::string_view::npos ? std::string_view() : parts.substr(slash + 1);
            if (slash != std::string_view::npos && parts.empty()) node = nullptr;  // trailing "//"
        }
        if (node) found.push_back(IndexOf(node));
    }
    return found;
}

int FolderModel::ListingError(const QModelIndex& index) const {
    const Node* node = NodeOf(index);
    const CachedFolder* folder = node->fetched ? lister_.Find(FolderOf(node)) : nullptr;
    return folder ? folder->error : 0;
}

QModelIndex FolderModel::index(int row, int column, const QModelIndex& parent) const {
    const Node* node = NodeOf(parent);
    if (column != 0 || row < 0 || row >= static_cast<int>(node->children.size())) return {};
    return createIndex(row, 0, node->children[static_cast<std::size_t>(row)].get());
}

QModelIndex FolderModel::parent(const QModelIndex& child) const {
    return child.isValid() ? IndexOf(NodeOf(child)->parent) : QModelIndex();
}

int FolderModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    return static_cast<int>(NodeOf(parent)->children.size());
}

int FolderModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant FolderModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const Node* node = NodeOf(index);
    const ListedEntry& entry = node->entry;
    const bool isRoot = node->parent == top_.get();
    const auto root = isRoot ? roots_.find(entry.name) : roots_.end();
    switch (role) {
        case Qt::DisplayRole:
            // A name that is not UTF-8 shows with replacement characters; kBytesRole keeps it.
            return root != roots_.end() ? Q(root->second.caption) : Q(entry.name);
        case Qt::DecorationRole:
            if (root == roots_.end()) return entry.link ? icons_.link : icons_.folder;
            switch (root->second.kind) {
                case PaneRoot::Kind::Home:
                    return icons_.home;
                case PaneRoot::Kind::Removable:
                    return icons_.removable;
                default:
                    return icons_.drive;
            }
        case Qt::ForegroundRole:
            if (entry.error == 0) return {};
            return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        case Qt::ToolTipRole:
            if (entry.error == 0) return {};
            return QString::fromLocal8Bit(std::strerror(entry.error));
        case kBytesRole:
            return QByteArray::fromStdString(entry.name);
        case kLinkRole:
            return entry.link;
        default:
            return {};
    }
}

Qt::ItemFlags FolderModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

bool FolderModel::hasChildren(const QModelIndex& parent) const {
    const Node* node = NodeOf(parent);
    if (!node->children.empty()) return true;
    if (node->fetched) {
        const CachedFolder* folder = node == top_.get() ? nullptr : lister_.Find(FolderOf(node));
        return folder && !folder->listed;  // the button stays while the listing runs
    }
    // One that cannot be opened keeps its button: expanding it says why.
    return node->entry.error != 0 || node->entry.MayExpand(lister_.ShowHidden());
}

bool FolderModel::canFetchMore(const QModelIndex& parent) const {
    return parent.isValid() && !NodeOf(parent)->fetched;
}

void FolderModel::fetchMore(const QModelIndex& parent) {
    Node* node = NodeOf(parent);
    if (node->fetched) return;
    node->fetched = true;
    const std::string folder = FolderOf(node);
    open_.emplace(folder, node);
    lister_.Open(folder);
    Fill(node);  // already listed for another node or pane
}

void FolderModel::Fill(Node* node) {
    const CachedFolder* folder = lister_.Find(FolderOf(node));
    if (!folder || !folder->listed || !node->children.empty() || folder->entries.empty()) {
        const QModelIndex index = IndexOf(node);
        emit dataChanged(index, index);
        emit buttonChanged();  // it may go
        return;
    }
    FillSlice(node, *folder);
}

// The next rows of a node being filled: a big folder arrives a slice per event-loop turn, so
// its first rows show at once and the window never waits for the rest. The rows shown are
// always the first ones of the lister's folder.
void FolderModel::FillSlice(Node* node, const CachedFolder& folder) {
    const std::size_t from = node->children.size();
    const std::size_t to = std::min(folder.entries.size(), from + kFillSlice);
    if (from < to) {
        beginInsertRows(IndexOf(node), static_cast<int>(from), static_cast<int>(to) - 1);
        node->children.reserve(folder.entries.size());
        for (std::size_t i = from; i < to; ++i)
            node->children.push_back(NewNode(node, folder.entries[i]));
        Renumber(node, static_cast<int>(from));
        endInsertRows();
    }
    const bool more = to < folder.entries.size();
    const auto pending = std::find(filling_.begin(), filling_.end(), node);
    if (more && pending == filling_.end()) filling_.push_back(node);
    if (!more && pending != filling_.end()) filling_.erase(pending);
    if (!filling_.empty() && !fillQueued_) {
        fillQueued_ = true;
        QMetaObject::invokeMethod(this, &FolderModel::FillMore, Qt::QueuedConnection);
    }
}

void FolderModel::FillMore() {
    fillQueued_ = false;
    for (Node* node : std::vector<Node*>(filling_)) {
        const CachedFolder* folder = lister_.Find(FolderOf(node));
        if (folder) FillSlice(node, *folder);
    }
}

// Whether the lister's row is one the node shows yet.
bool FolderModel::Shown(const Node* node, int row) {
    return row < static_cast<int>(node->children.size());
}

void FolderModel::Apply(const ListerEvent& event) {
    std::vector<Node*> nodes;
    const auto [from, to] = open_.equal_range(event.folder);
    for (auto it = from; it != to; ++it)
        nodes.push_back(it->second);
    for (Node* node : nodes) {
        switch (event.kind) {
            case ListerEventKind::Listed:
                Fill(node);
                break;
            case ListerEventKind::Added:
                // A row past those shown comes with the rest of the filling.
                if (Shown(node, event.row) || !Filling(node)) Insert(node, event.row);
                break;
            case ListerEventKind::Removed:
                if (Shown(node, event.row)) Remove(node, event.row);
                break;
            case ListerEventKind::Renamed:
                if (Shown(node, event.row) && Shown(node, event.newRow))
                    Move(node, event.row, event.newRow);
                else if (Shown(node, event.row))
                    Remove(node, event.row);
                else if (Shown(node, event.newRow))
                    Insert(node, event.newRow);
                break;
            case ListerEventKind::Subfolders: {
                if (!Shown(node, event.row)) break;
                Node* child = node->children.at(static_cast<std::size_t>(event.row)).get();
                const QModelIndex index = IndexOf(child);
                const bool button = hasChildren(index);
                child->entry =
                    lister_.Find(event.folder)->entries.at(static_cast<std::size_t>(event.row));
                emit dataChanged(index, index);
                if (hasChildren(index) != button) emit buttonChanged();
                break;
            }
            case ListerEventKind::Gone:
                Forget(node);
                Empty(node);
                if (node != top_.get()) emit closed(IndexOf(node));
                break;
        }
    }
}

void FolderModel::Insert(Node* node, int row) {
    const ListedEntry& entry =
        lister_.Find(FolderOf(node))->entries.at(static_cast<std::size_t>(row));
    beginInsertRows(IndexOf(node), row, row);
    node->children.insert(node->children.begin() + row, NewNode(node, entry));
    Renumber(node, row);
    endInsertRows();
}

void FolderModel::Remove(Node* node, int row) {
    Node* child = node->children.at(static_cast<std::size_t>(row)).get();
    beginRemoveRows(IndexOf(node), row, row);
    Forget(child);
    node->children.erase(node->children.begin() + row);
    Renumber(node, row);
    endRemoveRows();
}

void FolderModel::Move(Node* node, int row, int newRow) {
    Node* child = node->children.at(static_cast<std::size_t>(row)).get();
    child->entry.name =
        lister_.Find(FolderOf(node))->entries.at(static_cast<std::size_t>(newRow)).name;
    const QModelIndex parent = IndexOf(node);
    // Qt counts the destination with the moved row still in place.
    const int destination = newRow > row ? newRow + 1 : newRow;
    if (destination != row && destination != row + 1) {
        beginMoveRows(parent, row, row, parent, destination);
        auto moved = std::move(node->children[static_cast<std::size_t>(row)]);
        node->children.erase(node->children.begin() + row);
        node->children.insert(node->children.begin() + newRow, std::move(moved));
        Renumber(node, std::min(row, newRow));
        endMoveRows();
    }
    const QModelIndex index = IndexOf(child);
    emit dataChanged(index, index);
}

bool FolderModel::Filling(const Node* node) const {
    return std::find(filling_.begin(), filling_.end(), node) != filling_.end();
}

// The node's rows go; it is no longer expanded.
void FolderModel::Empty(Node* node) {
    if (!node->children.empty()) {
        beginRemoveRows(IndexOf(node), 0, static_cast<int>(node->children.size()) - 1);
        node->children.clear();
        endRemoveRows();
    }
    if (node != top_.get()) node->fetched = false;
}

// The node and everything expanded below it leave the open list; the lister has closed them.
void FolderModel::Forget(Node* node) {
    std::erase(filling_, node);
    if (node->fetched && node != top_.get()) {
        const auto [from, to] = open_.equal_range(FolderOf(node));
        for (auto it = from; it != to; ++it)
            if (it->second == node) {
                open_.erase(it);
                break;
            }
    }
    for (const auto& child : node->children)
        Forget(child.get());
}

void FolderModel::Collapse(const QModelIndex& index) {
    Node* node = NodeOf(index);
    if (!index.isValid() || !node->fetched) return;
    // What is expanded below closes first, the deepest first, then the node itself.
    std::vector<Node*> fetched;
    std::vector<Node*> stack{node};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (n->fetched) fetched.push_back(n);
        for (const auto& child : n->children)
            stack.push_back(child.get());
    }
    std::vector<std::string> folders;
    for (Node* n : fetched)
        folders.push_back(FolderOf(n));
    Forget(node);
    Empty(node);
    std::sort(folders.rbegin(), folders.rend());
    for (const std::string& folder : folders)
        lister_.Close(folder);
}

}  // namespace zd
